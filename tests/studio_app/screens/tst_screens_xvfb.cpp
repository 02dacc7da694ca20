// The screens a new seller sees, in real windows: a virtual X display (xvfb_run.sh), the
// toolkit's X11 platform, the real widgets on the local backend with the virtual devices.
// Each screen is grabbed from the display as a person would see it, at 1280, 1600 and 1920
// pixels wide, saved for people to look at (ZOLVO_SHOTS_DIR, else build/screenshots/xvfb)
// and checked: every screen paints its own background, texts stand out from it, labels are
// shown whole, fields and emoji use the studio's fonts.
#include "../pages/live/live_page_support.h"
#include "painted_text.h"

#include "pages/analytics/analytics_page.h"
#include "pages/chat/chat_page.h"
#include "pages/live/live_column.h"
#include "pages/live/live_page.h"
#include "pages/live/stage_controls.h"
#include "pages/live/stage_panel.h"
#include "pages/offers/offers_page.h"
#include "pages/orders/live_orders_tab.h"
#include "pages/orders/orders_page.h"
#include "pages/products/products_page.h"
#include "pages/settings/settings_page.h"
#include "root/gate_screen.h"
#include "root/studio_app.h"
#include "screens/live_rules_screen.h"
#include "shell/studio_hub.h"
#include "shell/studio_shell.h"
#include "ui/a11y/accessible.h"
#include "ui/kit/buttons.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/icon_buttons.h"
#include "ui/kit/indicators.h"
#include "ui/kit/layout.h"
#include "ui/theme/fonts.h"

#include <QApplication>
#include <QGlyphRun>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRawFont>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QtTest>

#include <cmath>

using namespace zo;
using zo::test::await;

namespace {

const QString kEmojiFamily = QStringLiteral("Noto Color Emoji");

// ZOLVO_SHOTS_DIR is used as it stands; the xvfb subfolder is added to the default alone.
QString shotsDir() {
    QString dir = qEnvironmentVariable("ZOLVO_SHOTS_DIR");
    if (dir.isEmpty())
        dir = test::screenshotDir() + QStringLiteral("/xvfb");
    QDir().mkpath(dir);
    return dir;
}

// Picks the largest known size not above the width, with 1280 by 800 as the floor: 1600 gives 1600
// by 900, and so would 1700.
QSize windowSize(int width) {
    return width >= 1920 ? QSize(1920, 1080) : width >= 1600 ? QSize(1600, 900) : QSize(1280, 800);
}

// What the display shows where the top-level window is: painted, flushed and read back
// from the X server.
QImage grabTopLevel(QWidget* window) {
    // repaint() paints at once, and processing events lets the result reach the server. Without
    // both, the grab could still show the previous size or page.
    window->repaint();
    QCoreApplication::processEvents();
    const QRect g = window->geometry();
    // Window 0 is the whole screen, so the rectangle also contains whatever lies on top of the
    // window, such as a dialog. The coordinates fit because the tests place the window at 0,0.
    return window->screen()
        ->grabWindow(0, g.x(), g.y(), g.width(), g.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Turns one 8-bit sRGB channel into linear light. Dark values use the straight part of the curve:
// 10 gives about 0.0392, still under the limit, and becomes 0.0392 / 12.92, about 0.003.
double channel(int v) {
    const double c = v / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white gives 1.
double luminance(QRgb c) {
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

// The lighter colour goes on top, so the order of the arguments does not matter. Equal colours
// give 1, black on white gives 1.05 / 0.05 = 21. The tests ask for 4.5, the usual WCAG minimum for
// normal text.
double contrast(QRgb a, QRgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct TextColours {
    QRgb background = 0;
    QRgb ink = 0;
    // Stays 0 when no pixel was looked at, which fails the 4.5 check instead of passing unnoticed.
    double ratio = 0;
};

// In the box of a text: the background is the colour most pixels have, the ink the pixel
// that stands out most from it.
TextColours textColours(const QImage& shot, const QRect& box) {
    QHash<QRgb, int> counts;
    // A box partly outside the shot is clipped to it, and one fully outside leaves nothing to
    // count.
    const QRect r = box.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[shot.pixel(x, y) | 0xFF000000];
    TextColours out;
    int best = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > best) {
            best = it.value();
            out.background = it.key();
        }
    }
    // The edges of letters are blended with the background, so many shades lie between the two
    // colours. Taking the highest contrast finds the solid part of a stroke. A box with one colour
    // ends with a ratio of 1.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double ratio = contrast(it.key(), out.background);
        if (ratio > out.ratio) {
            out.ratio = ratio;
            out.ink = it.key();
        }
    }
    return out;
}

// mapTo() needs window to be an ancestor of widget. The result matches the pixels of
// grabTopLevel(), whose origin is the window's corner.
QRect boxIn(QWidget* window, QWidget* widget) {
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// Share of the shot in one colour.
double share(const QImage& shot, QRgb colour) {
    // Both sides get full alpha, so colours are compared by red, green and blue alone.
    const QRgb opaque = colour | 0xFF000000;
    qint64 n = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            n += (shot.pixel(x, y) | 0xFF000000) == opaque;
    return double(n) / (qint64(shot.width()) * shot.height());
}

// Share of the shot in the toolkit's own window colour: a screen that paints its own
// background leaves none of it.
double shareOfToolkitGrey(const QImage& shot) {
    return share(shot, QApplication::palette().color(QPalette::Window).rgb());
}

// Matches the whole text and skips hidden widgets, so an equal text on a page that is not showing
// is not taken. Returns null if there is none, which the callers check.
ui::SText* textWidget(QWidget* root, const QString& text) {
    for (ui::SText* t : root->findChildren<ui::SText*>()) {
        if (t->text() == text && t->isVisible())
            return t;
    }
    return nullptr;
}

// The label of a control (a button, a tile, a switch's caption): it must always be shown
// whole. Other texts (names, details, descriptions) may end in an ellipsis when long.
std::optional<QString> controlLabel(QWidget* w) {
    if (auto* b = qobject_cast<ui::RoundButton*>(w))
        return b->look().label;
    if (auto* t = qobject_cast<ToolTile*>(w))
        return t->label();
    if (auto* b = qobject_cast<ui::SButton*>(w))
        return b->options().label;
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* b = qobject_cast<ui::TextButton*>(w))
        return b->label();
    if (auto* t = qobject_cast<ui::SText*>(w)) {
        // A field's label.
        if (qobject_cast<ui::FieldLabel*>(t))
            return t->text();
        // A figure's label, under its tile (the tile reads "label: value").
        auto* tile = qobject_cast<ui::KpiTile*>(t->parentWidget());
        if (tile && tile->accessibleText().startsWith(t->text() + QStringLiteral(": ")))
            return t->text();
        // A switch's caption beside it.
        if (t->parentWidget()) {
            for (ui::SSwitch* s : t->parentWidget()->findChildren<ui::SSwitch*>()) {
                if (s->accessibleName() == t->text())
                    return t->text();
            }
        }
    }
    // A tab or a segment of a choice.
    if (auto* c = qobject_cast<ui::Control*>(w)) {
        if (qobject_cast<ui::STabs*>(c->parentWidget()) ||
            qobject_cast<ui::SSegmented*>(c->parentWidget()))
            return c->accessibleName();
    }
    return std::nullopt;
}

// The blank columns before the last mark of a word ("," or ".") and the widest blank
// between its letters, as the kit paints the word in a title font.
struct MarkGap {
    int beforeMark = 0;
    int widestInside = 0;
};
// Paints the word alone and looks at its pixel columns. Neighbouring inked columns form a span,
// and the blanks between spans are the gaps. With spans 2-5, 7-10 and 13-13 the first gap is 7 - 5
// - 1 = 1, inside the word, and the last is 13 - 10 - 1 = 2, before the mark.
MarkGap punctuationGap(const QString& word, qreal size, int weight) {
    ui::SText text({.text = word,
                    .size = size,
                    .weight = weight,
                    .color = ui::Ink(Qt::white),
                    .title = true,
                    .wrap = true});
    text.resize(text.sizeHint() + QSize(8, 0));
    QImage image(text.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The empty flags leave out the window background. Otherwise opaque pixels could fill every
    // column and no gap would be found.
    text.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    QList<QPair<int, int>> spans;
    for (int x = 0; x < image.width(); ++x) {
        bool inked = false;
        // One pixel with alpha above 60 marks the column as inked; fainter ones are the soft edges
        // of letters and count as blank.
        for (int y = 0; y < image.height() && !inked; ++y)
            inked = qAlpha(image.pixel(x, y)) > 60;
        // Opens a new span unless the previous column was inked too. Letters that touch or overlap
        // share a span, which is harmless, as they have no blank between them.
        if (inked && (spans.isEmpty() || spans.last().second != x - 1))
            spans.append({x, x});
        else if (inked)
            spans.last().second = x;
    }
    MarkGap gap;
    for (qsizetype i = 1; i < spans.size(); ++i) {
        const int blank = spans[i].first - spans[i - 1].second - 1;
        // The last span is taken to be the mark, so the word passed in must end with one. With a
        // single span the loop does not run and both gaps stay 0.
        if (i == spans.size() - 1)
            gap.beforeMark = blank;
        else
            gap.widestInside = std::max(gap.widestInside, blank);
    }
    return gap;
}

// Puts a painted text and its source into the same form: line separators become spaces, runs of
// white space shrink to one and the ends are trimmed.
QString words(QString text) {
    return text.replace(QChar::LineSeparator, QLatin1Char(' ')).simplified();
}

// What is wrong with the texts a widget paints: run together over a line break, cut by its
// box without an ellipsis; for a control's label, elided or not the whole label.
QStringList labelFaults(QWidget* w) {
    QStringList faults;
    const QString name = QString::fromLatin1(w->metaObject()->className());
    const QList<test::PaintedRun> runs = test::paintedRuns(w);
    const std::optional<QString> full = controlLabel(w);
    QStringList painted;
    for (const test::PaintedRun& run : runs) {
        if (run.font.family() == ui::fontFamilies().icons)
            continue; // an icon, not text
        painted << run.text;
        const QString where = name + QStringLiteral(" \"") + run.text + QLatin1Char('"');
        if (full && run.text.contains(QChar(0x2026)) && !full->contains(QChar(0x2026)))
            faults << where + QStringLiteral(" is elided");
        if (run.text.contains(QLatin1Char('\n')) || run.text.contains(QChar::LineSeparator))
            faults << where + QStringLiteral(" runs its lines together");
        if (run.box.left() < -0.5 || run.box.right() > w->width() + 0.5)
            faults << where + QStringLiteral(" is cut by its box (%1 to %2 in %3)")
                                  .arg(run.box.left())
                                  .arg(run.box.right())
                                  .arg(w->width());
    }
    // A wrapped text breaks its lines between words (or after a slash or a hyphen): runs on
    // one line join as they are, lines with a space.
    auto* text = qobject_cast<ui::SText*>(w);
    if (text && text->hasHeightForWidth()) {
        QString joined;
        QStringList lines;
        qreal top = 0;
        for (const test::PaintedRun& run : runs) {
            if (lines.isEmpty() || std::abs(run.box.top() - top) > 1)
                lines << QString();
            lines.last() += run.text;
            top = run.box.top();
        }
        for (const QString& line : std::as_const(lines)) {
            // After a slash or a hyphen a line may break inside a word.
            const bool glued =
                joined.endsWith(QLatin1Char('/')) || joined.endsWith(QLatin1Char('-'));
            joined += (joined.isEmpty() || glued ? QString() : QStringLiteral(" ")) + line;
        }
        if (!joined.contains(QChar(0x2026)) && words(joined) != words(text->text()))
            faults << name + QStringLiteral(" breaks \"") + text->text() +
                          QStringLiteral("\" inside a word: \"") + lines.join(QLatin1Char('|')) +
                          QLatin1Char('"');
    }
    if (full && !full->isEmpty() && words(painted.join(QLatin1Char(' '))) != words(*full))
        faults << name + QStringLiteral(" shows \"") + painted.join(QLatin1Char('|')) +
                      QStringLiteral("\" for \"") + *full + QLatin1Char('"');
    return faults;
}

// What is wrong with the colours of the texts under `root` as the display shows them: every
// run a visible, enabled widget paints wholly on screen must stand out 4.5:1 from its
// background (large text 3:1).
QStringList contrastFaults(const QImage& shot, QWidget* window, QWidget* root) {
    QStringList faults;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisible() || !w->isEnabled())
            continue;
        const QRegion visible = w->visibleRegion();
        if (visible.isEmpty())
            continue;
        const QPoint origin = w->mapTo(window, QPoint(0, 0));
        for (const test::PaintedRun& run : test::paintedRuns(w)) {
            // Icons, blanks and the faded labels of disabled controls are not read as text.
            if (run.font.family() == ui::fontFamilies().icons || run.text.trimmed().isEmpty() ||
                run.opacity < 0.9)
                continue;
            // Only runs wholly in view: a list's row half scrolled away is not judged.
            const QRect box = run.box.toAlignedRect();
            if (!w->rect().adjusted(-1, -1, 1, 1).contains(box))
                continue;
            if (visible.intersected(box & w->rect()) != QRegion(box & w->rect()))
                continue;
            // Large text (24 px, or 18.66 px bold) reads at 3:1.
            const qreal px = QFontInfo(run.font).pixelSize();
            const bool large = px >= 24 || (px >= 18.66 && run.font.weight() >= QFont::Bold);
            const TextColours c = textColours(shot, box.translated(origin));
            if (c.ratio < (large ? 3.0 : 4.5))
                faults << QStringLiteral("%1 \"%2\" has contrast %3 (%4 on %5)")
                              .arg(QString::fromLatin1(w->metaObject()->className()), run.text)
                              .arg(c.ratio, 0, 'f', 2)
                              .arg(QColor(c.ink).name(), QColor(c.background).name());
        }
    }
    return faults;
}

// Still on its first load: a spinner shows, or the page says so.
bool stillLoading(QWidget* page) {
    if (!page)
        return true;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if ((qobject_cast<ui::Loading*>(w) || qobject_cast<ui::Spinner*>(w)) && w->isVisible())
            return true;
    }
    if (auto* p = qobject_cast<ProductsPage*>(page))
        return p->loading();
    if (auto* p = qobject_cast<ChatPage*>(page))
        return !p->feed().loaded();
    if (auto* p = qobject_cast<AnalyticsPage*>(page))
        return !p->loadedId();
    if (auto* p = qobject_cast<LiveOrdersTab*>(page))
        return p->state() == QLatin1String("none") || p->state() == QLatin1String("loading");
    return false;
}

// Draws what the page gathered for the next turn of the event loop, now.
void syncPage(QWidget* page) {
    if (auto* p = qobject_cast<LivePage*>(page))
        p->syncNow();
    else if (auto* p = qobject_cast<ProductsPage*>(page))
        p->syncNow();
    else if (auto* p = qobject_cast<ChatPage*>(page))
        p->syncNow();
    else if (auto* p = qobject_cast<SettingsPage*>(page))
        p->syncNow();
    else if (auto* p = qobject_cast<OffersPage*>(page))
        p->syncNow();
    else if (auto* p = qobject_cast<OrdersPage*>(page))
        p->syncNow();
    QCoreApplication::processEvents();
}

QString liveTabKey(LiveTab tab) {
    switch (tab) {
    case LiveTab::chat:
        return QStringLiteral("chat");
    case LiveTab::products:
        return QStringLiteral("products");
    case LiveTab::offers:
        return QStringLiteral("offers");
    case LiveTab::orders:
        return QStringLiteral("orders");
    }
    return {};
}

// Faults the screens of sections still being built have today: each one an expected failure
// of its own, so that the rest stays strict and a fixed one shows (as an unexpected pass).
// Screen: the section's key (and "-end" scrolled to its end), or "live-" and the live tab's;
// width 0: at every width; check:
// "layout", "grey", "labels" or "contrast"; fault: a part of the fault's line.
struct KnownFault {
    const char* screen;
    int width;
    const char* check;
    const char* fault;
    const char* why;
    // Over the moving camera picture: how it reads changes from frame to frame, so its
    // absence in one picture is not taken for a fix.
    bool overPicture = false;
};
const KnownFault kKnownFaults[] = {
    {"live", 0, "contrast", "LiveBadge \"LIVE\"",
     "the stage's LIVE badge: white on the see-through pill over the picture, 2:1 to 3:1", true},
    {"live-chat", 0, "contrast", "LiveBadge \"LIVE\"", "the stage's LIVE badge over the picture",
     true},
    {"live-products", 0, "contrast", "LiveBadge \"LIVE\"",
     "the stage's LIVE badge over the picture", true},
    {"live-offers", 0, "contrast", "LiveBadge \"LIVE\"", "the stage's LIVE badge over the picture",
     true},
    {"live-orders", 0, "contrast", "LiveBadge \"LIVE\"", "the stage's LIVE badge over the picture",
     true},
    {"live-end", 0, "contrast", "LiveBadge \"LIVE\"", "the stage's LIVE badge over the picture",
     true},
};

} // namespace

class TestScreensXvfb : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void signInScreen();
    void gateScreens();
    void sectionScreens_data();
    void sectionScreens();
    void liveTabs_data();
    void liveTabs();
    void rulesPage();
    void titleDialog();
    void confirmDialog();
    void emojiFromTheColourFont();

private:
    void showAt(int width);
    void save(const QImage& shot, const QString& name);
    GateScreen* gate() const;
    StudioShell* shell() const;
    LivePage* livePage() const;
    QWidget* openSection(StudioSection section);
    void judge(const QString& screen, int width, const QImage& shot, QWidget* root);
    void check(const QString& screen, int width, const QString& check, QStringList faults);

    std::unique_ptr<test::StudioFixture> m_fx;
    test::FakeNotifier m_notifier;
    test::FakeLauncher m_launcher;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window through its parent, so it must not be used after cleanupTestCase() resets
    // the window.
    StudioApp* m_app = nullptr;
};

void TestScreensXvfb::initTestCase() {
    // Reading back the display needs a real X window; on another platform plugin the grabs would
    // prove nothing, so the run stops here.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(ui::loadFonts().ok());
    m_fx = std::make_unique<test::StudioFixture>(test::StudioFixture::Options{});
    QVERIFY2(m_fx->start(), qPrintable(m_fx->failure));
    // Writes pending values to disk, as openPreferences below opens the same file by its path.
    m_fx->settings->sync();

    StudioApp::Options options;
    options.services.controller = m_fx->platform();
    options.services.timing = m_fx->timing();
    options.services.notifier = &m_notifier;
    options.services.launcher = &m_launcher;
    options.services.speedTestUrl = m_fx->server->siteUrl();
    // A new ManualTicker for whichever job asks, in place of a real timer.
    options.services.ticker = [](StudioJob) { return std::make_unique<ManualTicker>(); };
    // The path is copied into the callback, which returns a separate QSettings object on each call
    // and hands its ownership to the caller.
    options.services.openPreferences = [path = m_fx->settings->fileName()](ZolvoSession&) {
        return std::make_unique<QSettings>(path, QSettings::IniFormat);
    };
    // The host's window: one top-level widget whose layout holds the application.
    m_window = std::make_unique<QWidget>();
    m_window->setWindowTitle(QStringLiteral("Zolvo Studio"));
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Before the app is built, so that it comes up with the sign-in screen the first two tests
    // use.
    await(m_fx->session->signOut());
    m_app = new StudioApp(*m_fx->session, options, m_window.get());
    layout->addWidget(m_app);
    // The corner at 0,0 keeps even the 1920 wide window on a display of that size, and lets window
    // positions serve as screen positions.
    m_window->setGeometry(QRect(QPoint(0, 0), windowSize(1280)));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestScreensXvfb::cleanupTestCase() {
    // The window takes the app with it, and the app refers to the fixture's session, so the
    // fixture goes last.
    m_window.reset();
    m_fx.reset();
}

void TestScreensXvfb::showAt(int width) {
    // The pointer out of the way: no row shows its hover tools in a picture.
    QCursor::setPos(m_window->screen()->geometry().bottomRight());
    const QSize size = windowSize(width);
    m_window->setGeometry(QRect(QPoint(0, 0), size));
    QTRY_COMPARE(m_window->size(), size);
    QCoreApplication::processEvents();
    if (LivePage* page = livePage())
        page->syncNow();
    QCoreApplication::processEvents();
}

void TestScreensXvfb::save(const QImage& shot, const QString& name) {
    QVERIFY(shot.save(shotsDir() + QLatin1Char('/') + name + QStringLiteral(".png")));
}

GateScreen* TestScreensXvfb::gate() const {
    return m_app->home() ? m_app->home()->findChild<GateScreen*>() : nullptr;
}

StudioShell* TestScreensXvfb::shell() const {
    return gate() ? gate()->shell() : nullptr;
}

LivePage* TestScreensXvfb::livePage() const {
    return shell() ? qobject_cast<LivePage*>(shell()->page()) : nullptr;
}

void TestScreensXvfb::signInScreen() {
    LoginScreen* login = m_app->loginScreen();
    QVERIFY(login);
    const QString headlineText =
        QStringLiteral("Transmití en vivo con tu cámara, tu luz y tu sonido.");
    for (int width : {1280, 1920}) {
        showAt(width);
        const QImage shot = grabTopLevel(m_window.get());
        save(shot, QStringLiteral("sign-in-%1").arg(width));
        // Less than one percent of the toolkit's grey: a little is allowed for, as a stray pixel
        // may happen to match, but an unpainted area is not.
        QVERIFY(shareOfToolkitGrey(shot) < 0.01);
        ui::SText* headline = textWidget(login, headlineText);
        QVERIFY(headline);
        const TextColours c = textColours(shot, boxIn(m_window.get(), headline));
        QVERIFY2(c.ratio >= 4.5, qPrintable(QString::number(c.ratio)));
        // "," and "." sit as close to their word as its letters sit to each other.
        QCOMPARE(headline->font(), ui::titleFont(36, 800));
        for (const QString& word : {QStringLiteral("cámara,"), QStringLiteral("sonido.")}) {
            QVERIFY(headlineText.contains(word));
            // Measured with the size and weight the headline was just found to have, so the result
            // holds for the text on the screen. The widest gap between letters is the yardstick,
            // which avoids a fixed number of pixels.
            const MarkGap gap = punctuationGap(word, 36, 800);
            QVERIFY2(gap.beforeMark <= gap.widestInside,
                     qPrintable(QStringLiteral("%1: %2 px before the mark, %3 between letters")
                                    .arg(word)
                                    .arg(gap.beforeMark)
                                    .arg(gap.widestInside)));
        }
    }
}

// Goes from sign-in through a failed store lookup to the open studio. The fault is limited to one
// request, so the first lookup gets a 500 and the retry goes through.
void TestScreensXvfb::gateScreens() {
    // The store lookup fails once: the gate says so and offers a retry.
    QVERIFY(
        m_fx->server->injectFault({{QStringLiteral("path"), QStringLiteral("/rest/v1/seller_me")},
                                   {QStringLiteral("kind"), QStringLiteral("status")},
                                   {QStringLiteral("status"), 500},
                                   {QStringLiteral("count"), 1}}) >= 0);
    LoginScreen* login = m_app->loginScreen();
    QVERIFY(login);
    QTest::keyClicks(login->emailField(), m_fx->server->demoEmail());
    QTest::keyClicks(login->passwordField(), m_fx->server->demoPassword());
    QVERIFY(ui::pressAccessible(
        ui::findAccessible(login, QStringLiteral("Entrar"), QAccessible::Button)));
    QTRY_VERIFY_WITH_TIMEOUT(gate(), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(gate()->state(), GateScreen::State::failed, 15000);
    // Looked at here, judged once the studio is open (the later screens need it).
    QStringList faults;
    // Weak contrast or grey is noted in faults and not checked on the spot, since a failed QVERIFY
    // would return before the retry and leave the later tests without a live page.
    for (int width : {1280, 1920}) {
        showAt(width);
        const QImage shot = grabTopLevel(m_window.get());
        save(shot, QStringLiteral("gate-failed-%1").arg(width));
        const double grey = shareOfToolkitGrey(shot);
        if (grey >= 0.01)
            faults << QStringLiteral("%1 px: %2 of the window in the toolkit's grey")
                          .arg(width)
                          .arg(grey);
        ui::SText* title = textWidget(gate(), GateScreen::failedTitle());
        QVERIFY(title);
        const TextColours c = textColours(shot, boxIn(m_window.get(), title));
        if (c.ratio < 4.5)
            faults << QStringLiteral("%1 px: title contrast %2").arg(width).arg(c.ratio);
    }
    QVERIFY(ui::pressAccessible(
        ui::findAccessible(gate(), QStringLiteral("Reintentar"), QAccessible::Button)));
    QTRY_COMPARE_WITH_TIMEOUT(gate()->state(), GateScreen::State::open, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(livePage(), 15000);
    StudioController& studio = shell()->hub().studio();
    // Waits until the camera is running, so later screenshots show the studio at rest and not
    // while it starts. Opening devices may be slow, hence the longer limit.
    QTRY_VERIFY_WITH_TIMEOUT(!studio.starting() && !studio.opening() && studio.cameraTrack(),
                             30000);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// The section's page, opened and past its first load.
QWidget* TestScreensXvfb::openSection(StudioSection section) {
    if (!shell())
        return nullptr;
    const QString name = QStringLiteral("page:") + sectionKey(section);
    if (!shell()->page() || shell()->page()->objectName() != name) {
        shell()->hub().go(section);
        if (!QTest::qWaitFor(
                [&] { return shell()->page() && shell()->page()->objectName() == name; }, 15000))
            return nullptr;
    }
    QWidget* page = shell()->page();
    if (!QTest::qWaitFor([&] { return !page || !stillLoading(page); }, 15000))
        qWarning("%s: still loading after 15 s", qPrintable(name));
    return page;
}

void TestScreensXvfb::judge(const QString& screen, int width, const QImage& shot, QWidget* root) {
    // The window keeps the width asked for: no page needs more than the screen has.
    QStringList layout;
    if (shot.width() != windowSize(width).width())
        layout << QStringLiteral("the window is %1 px wide, not %2: the page needs more")
                      .arg(shot.width())
                      .arg(windowSize(width).width());
    check(screen, width, QStringLiteral("layout"), layout);
    QStringList grey;
    const double share = shareOfToolkitGrey(shot);
    if (share >= 0.01)
        grey << QStringLiteral("%1 of the window in the toolkit's grey").arg(share);
    QStringList labels;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (w->isVisible() && !w->visibleRegion().isEmpty())
            labels << labelFaults(w);
    }
    const QStringList contrast = contrastFaults(shot, m_window.get(), root);
    check(screen, width, QStringLiteral("grey"), grey);
    check(screen, width, QStringLiteral("labels"), labels);
    check(screen, width, QStringLiteral("contrast"), contrast);
}

void TestScreensXvfb::check(const QString& screen, int width, const QString& check,
                            QStringList faults) {
    faults.removeDuplicates();
    for (const QString& fault : std::as_const(faults))
        qWarning("%s %d %s: %s", qPrintable(screen), width, qPrintable(check), qPrintable(fault));
    for (const KnownFault& known : kKnownFaults) {
        if (screen != QString::fromUtf8(known.screen) || (known.width && known.width != width) ||
            check != QString::fromUtf8(known.check))
            continue;
        const qsizetype before = faults.size();
        faults.removeIf(
            [&](const QString& f) { return f.contains(QString::fromUtf8(known.fault)); });
        if (known.overPicture && faults.size() == before)
            continue;
        QEXPECT_FAIL("", known.why, Continue);
        QVERIFY2(faults.size() == before, known.fault);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestScreensXvfb::sectionScreens_data() {
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("width");
    for (StudioSection section : allSections()) {
        for (int width : {1280, 1600, 1920})
            QTest::newRow(
                qPrintable(sectionKey(section) + QLatin1Char('-') + QString::number(width)))
                << int(section) << width;
    }
}

// Every section with the demo store's data, at each width: its own background, every text
// readable, every control's label whole.
void TestScreensXvfb::sectionScreens() {
    QFETCH(int, section);
    QFETCH(int, width);
    const auto s = StudioSection(section);
    QWidget* page = openSection(s);
    QVERIFY(page);
    showAt(width);
    syncPage(page);
    QTest::qWait(150);
    syncPage(page);
    const QImage shot = grabTopLevel(m_window.get());
    save(shot, QStringLiteral("section-%1-%2").arg(sectionKey(s)).arg(width));
    judge(sectionKey(s), width, shot, page);
    // The rest of the page as the seller scrolls down: the largest scrolled area at its end.
    QScrollArea* scroll = nullptr;
    for (QScrollArea* a : page->findChildren<QScrollArea*>()) {
        if (a->isVisible() && a->verticalScrollBar()->maximum() > 0 &&
            (!scroll || a->width() * a->height() > scroll->width() * scroll->height()))
            scroll = a;
    }
    if (!scroll)
        return;
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    syncPage(page);
    QTest::qWait(100);
    const QImage end = grabTopLevel(m_window.get());
    save(end, QStringLiteral("section-%1-%2-end").arg(sectionKey(s)).arg(width));
    judge(sectionKey(s) + QStringLiteral("-end"), width, end, page);
    scroll->verticalScrollBar()->setValue(0);
}

void TestScreensXvfb::liveTabs_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("width");
    for (LiveTab tab : {LiveTab::chat, LiveTab::products, LiveTab::offers, LiveTab::orders}) {
        for (int width : {1280, 1920})
            QTest::newRow(qPrintable(liveTabKey(tab) + QLatin1Char('-') + QString::number(width)))
                << int(tab) << width;
    }
}

// The live page with each of its tabs chosen, past the tab's first load.
void TestScreensXvfb::liveTabs() {
    QFETCH(int, tab);
    QFETCH(int, width);
    QVERIFY(openSection(StudioSection::live));
    LivePage* page = livePage();
    QVERIFY(page);
    page->column()->select(LiveTab(tab));
    if (!QTest::qWaitFor([&] { return !stillLoading(page->column()->currentTab()); }, 15000))
        qWarning("live tab %s: still loading after 15 s", qPrintable(liveTabKey(LiveTab(tab))));
    showAt(width);
    syncPage(page);
    QTest::qWait(150);
    syncPage(page);
    const QImage shot = grabTopLevel(m_window.get());
    const QString key = liveTabKey(LiveTab(tab));
    save(shot, QStringLiteral("live-tab-%1-%2").arg(key).arg(width));
    judge(QStringLiteral("live-") + key, width, shot, page);
}

void TestScreensXvfb::rulesPage() {
    QVERIFY(openSection(StudioSection::live));
    LivePage* page = livePage();
    QVERIFY(page);
    bool answered = false;
    bool answer = true;
    [](QWidget* context, LiveApi* api, bool* done, bool* out) -> QCoro::Task<> {
        *out = co_await ensureLiveRulesAccepted(context, *api);
        *done = true;
    }(page, &shell()->hub().live(), &answered, &answer);
    LiveRulesScreen* screen = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((screen = m_window->findChild<LiveRulesScreen*>()) != nullptr, 15000);
    QTRY_VERIFY(screen->isVisible());
    const LiveRules& rules = screen->form().rules();
    const QString line = QStringLiteral("Leelas antes de tu primer vivo. Cuando Zolvo las cambie, "
                                        "te las vamos a mostrar de nuevo.");
    for (int width : {1280, 1920}) {
        showAt(width);
        const QImage shot = grabTopLevel(m_window.get());
        save(shot, QStringLiteral("live-rules-%1").arg(width));
        QVERIFY(shareOfToolkitGrey(shot) < 0.01);
        QWidget* box = nullptr;
        for (ui::Control* c : screen->findChildren<ui::Control*>()) {
            if (c->accessibleName() == QStringLiteral("Leí las reglas y las acepto"))
                box = c;
        }
        QVERIFY(box);
        for (QWidget* text : {static_cast<QWidget*>(textWidget(screen, rules.title)),
                              static_cast<QWidget*>(textWidget(screen, line)), box}) {
            QVERIFY(text);
            const TextColours c = textColours(shot, boxIn(m_window.get(), text));
            QVERIFY2(c.ratio >= 4.5, qPrintable(text->accessibleName() + QStringLiteral(": ") +
                                                QString::number(c.ratio)));
        }
    }
    // The end of the page: the acceptance box, the button and the version.
    for (int width : {1280, 1920}) {
        showAt(width);
        QScrollArea* scroll = screen->findChild<QScrollArea*>();
        QVERIFY(scroll);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        const QImage shot = grabTopLevel(m_window.get());
        save(shot, QStringLiteral("live-rules-end-%1").arg(width));
        ui::SText* version = textWidget(screen, QStringLiteral("Versión ") + rules.version);
        QVERIFY(version);
        const TextColours c = textColours(shot, boxIn(m_window.get(), version));
        QVERIFY2(c.ratio >= 4.5, qPrintable(QString::number(c.ratio)));
    }
    screen->back();
    QTRY_VERIFY(answered);
    QVERIFY(!answer);
}

void TestScreensXvfb::titleDialog() {
    LivePage* page = livePage();
    QVERIFY(page);
    ChecklistEntry* title = nullptr;
    // Entries are told apart by the name they show; the dialog is then opened as a user would, by
    // activating the entry.
    for (ChecklistEntry* e : page->findChildren<ChecklistEntry*>()) {
        if (e->item().name == QStringLiteral("Título"))
            title = e;
    }
    QVERIFY(title);
    title->activate();
    ui::StudioDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = test::studioDialog(QStringLiteral("Título del vivo"))) != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto* field = dialog->findChild<QLineEdit*>();
    QVERIFY(field);
    field->setText(QStringLiteral("Zapatillas, mochilas y más."));
    for (int width : {1280, 1920}) {
        showAt(width);
        // The dialog is a window of its own and has to follow the main one to its new size and
        // place, which takes a few events.
        QTRY_COMPARE(dialog->geometry(), m_window->geometry());
        save(grabTopLevel(dialog), QStringLiteral("dialog-title-%1").arg(width));
    }
    // QFontInfo tells the font really in use, while font() would repeat the request even if
    // another family had replaced it.
    QCOMPARE(QFontInfo(field->font()).family(), ui::fontFamilies().body);
    dialog->reject();
}

void TestScreensXvfb::confirmDialog() {
    LivePage* page = livePage();
    QVERIFY(page);
    bool answered = false;
    [](QWidget* context, bool* done) -> QCoro::Task<> {
        // The choice itself is ignored; done just tells that the dialog has closed and the
        // coroutine came to its end.
        co_await ui::confirm(context, QStringLiteral("¿Terminar el vivo?"),
                             QStringLiteral("La transmisión se corta para todos."),
                             QStringLiteral("Terminar"), true);
        *done = true;
    }(page, &answered);
    ui::StudioDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = test::studioDialog(QStringLiteral("¿Terminar el vivo?"))) != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    for (int width : {1280, 1920}) {
        showAt(width);
        QTRY_COMPARE(dialog->geometry(), m_window->geometry());
        const QImage shot = grabTopLevel(dialog);
        save(shot, QStringLiteral("dialog-confirm-%1").arg(width));
        // The studio shows, dimmed, around the dialog (no compositor here: a see-through
        // backdrop would come out black).
        QVERIFY2(share(shot, qRgb(0, 0, 0)) < 0.05, qPrintable(QString::number(width)));
    }
    dialog->reject();
    // The coroutine writes to a local variable, so the test must not return before it has done so.
    QTRY_VERIFY(answered);
}

void TestScreensXvfb::emojiFromTheColourFont() {
    const QString text = QStringLiteral("¡Me encanta! 😍🔥");
    QTextLayout layout(text, ui::bodyFont(15));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    // A glyph run has a single font, so mixed text gives several runs, and the emoji family must
    // be among them. This shows the font chosen for the glyphs, where the checks below show how
    // the families are set up.
    for (const QGlyphRun& run : layout.glyphRuns())
        families << run.rawFont().familyName();
    // The studio's own copy of the colour font stands behind its text families, whatever
    // the system has installed.
    QVERIFY(
        QFont::substitutes(ui::fontFamilies().body).contains(kEmojiFamily, Qt::CaseInsensitive));
    QVERIFY(
        QFont::substitutes(ui::fontFamilies().title).contains(kEmojiFamily, Qt::CaseInsensitive));
    QVERIFY2(families.contains(kEmojiFamily), qPrintable(families.join(u',')));

    // Drawn in colour, not as a box or an outline.
    QImage image(160, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(ui::bodyFont(24));
    p.setPen(Qt::black);
    p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("😍"));
    p.end();
    int coloured = 0;
    // Black, white and the greys between them have no saturation, so an outline or an empty box
    // would count as 0. More than 40 of the 6400 pixels must be clearly coloured.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            coloured += QColor(image.pixel(x, y)).hsvSaturation() > 120;
    QVERIFY2(coloured > 40, qPrintable(QString::number(coloured)));
}

// Creates the QApplication that widgets need before any of them is built. The moc file is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestScreensXvfb)
#include "tst_screens_xvfb.moc"
