/*
 * Paints and lays out the top bar and makes the pieces placed on it. The bar has no layout of its
 * own: arrange positions the left group, the right group and the centre widget by hand from their
 * size hints, and runs on resize, on show and when a child asks for a new layout. The two menu
 * buttons take a callback to fill their menu before it opens, and the account button's picture
 * refreshes on each notification of the hub.
 */
#include "shell/top_bar.h"

#include "shell/studio_hub.h"
#include "ui/kit/icon_buttons.h"
#include "ui/kit/media.h"
#include "ui/kit/paint.h"
#include "ui/theme/fonts.h"
#include "ui/theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zo {

namespace {

// "Zolvo" and, in a lighter weight, " Studio".
class ShellWordmark : public ui::Control {
public:
    explicit ShellWordmark(QWidget* parent)
        : ui::Control(QAccessible::StaticText, parent) {
        setAccessibleName(QStringLiteral("Zolvo Studio"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        // Text widths are fractional, so the sum is rounded up, with 2 pixels to spare so that the
        // last letter is not cut.
        return QSize(int(std::ceil(ui::textWidth(strong(), QStringLiteral("Zolvo")) +
                                   ui::textWidth(light(), QStringLiteral(" Studio")))) +
                         2,
                     32);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        const ui::Theme& t = theme();
        const QFontMetricsF fm(strong());
        // Centres the line of the heavier font and uses its baseline for both words, so they sit
        // level. In a height of 32, a font 24 high with an ascent of 19 gives (32 - 24) / 2 + 19 =
        // 23.
        const qreal baseline = (height() - fm.height()) / 2 + fm.ascent();
        p.setFont(strong());
        p.setPen(t.colors.text);
        p.drawText(QPointF(0, baseline), QStringLiteral("Zolvo"));
        p.setFont(light());
        p.setPen(t.colors.mutedText);
        p.drawText(QPointF(ui::textWidth(strong(), QStringLiteral("Zolvo")), baseline),
                   QStringLiteral(" Studio"));
    }

private:
    static QFont strong() { return ui::titleFont(20, 800, -0.6); }
    static QFont light() { return ui::titleFont(20, 400, -0.3); }
};

// A thin vertical line between groups of the top bar.
class VLine : public QWidget {
public:
    explicit VLine(QWidget* parent)
        : QWidget(parent) {
        setFixedSize(1, 24);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), ui::Theme::of(this).colors.line);
    }
};

// The account's picture: the store's logo when it has one, else its initials on violet.
class AccountPicture : public QWidget {
public:
    AccountPicture(StudioHub& hub, QWidget* parent)
        : QWidget(parent)
        , m_hub(&hub) {
        setFixedSize(38, 38);
        // Clicks pass through to the button that holds the picture; the avatar gets the same
        // setting.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* slot = new QHBoxLayout(this);
        slot->setContentsMargins(0, 0, 0, 0);
        refresh();
    }
    void refresh() {
        const QString url = m_hub->brandUrl().value_or(QString());
        // Hub notifications that leave the logo's address alone stop here and keep the avatar.
        // m_shown lets the first call through even when the address is empty, which equals the
        // initial m_url.
        if (url == m_url && m_shown)
            return;
        m_url = url;
        m_shown = true;
        delete m_avatar;
        m_avatar = url.isEmpty() ? nullptr : new ui::SAvatar(m_hub->storeName(), url, 38, this);
        if (m_avatar) {
            m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
            layout()->addWidget(m_avatar);
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (m_avatar)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ui::Theme& t = ui::Theme::of(this);
        p.setPen(Qt::NoPen);
        p.setBrush(t.colors.primary);
        p.drawEllipse(QRectF(rect()));
        ui::drawLine(p, QRectF(rect()), m_hub->storeInitials(), ui::bodyFont(14, 800),
                     t.colors.onPrimary, Qt::AlignCenter);
    }

private:
    StudioHub* m_hub;
    QPointer<ui::SAvatar> m_avatar;
    QString m_url;
    bool m_shown = false;
};

} // namespace

TopBar::TopBar(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("TopBar"));
    setFixedHeight(height);
    left = new QWidget(this);
    right = new QWidget(this);
    leftRow = new QHBoxLayout(left);
    rightRow = new QHBoxLayout(right);
    for (QHBoxLayout* row : {leftRow, rightRow}) {
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
    }
}

// Does not place the widget; that waits for the next resize, show or layout request.
void TopBar::setCentre(QWidget* widget) {
    m_centre = widget;
    m_centre->setParent(this);
}

void TopBar::resizeEvent(QResizeEvent*) {
    arrange();
}

void TopBar::showEvent(QShowEvent*) {
    arrange();
}

bool TopBar::event(QEvent* e) {
    // Qt posts this to a parent without a layout when a visible child's size hint changes, for
    // example when a group gains a wider label.
    if (e->type() == QEvent::LayoutRequest)
        arrange();
    return QWidget::event(e);
}

void TopBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const ui::Theme& t = ui::Theme::of(this);
    p.fillRect(rect(), t.colors.chrome);
    // The bottom row of pixels is the dividing line. QWidget::height() is qualified because the
    // constant TopBar::height hides it.
    p.fillRect(QRect(0, QWidget::height() - 1, width(), 1), t.colors.line);
}

void TopBar::arrange() {
    const int pad = 18;
    const int h = QWidget::height();
    const QSize l = left->sizeHint();
    const QSize r = right->sizeHint();
    // The 1 taken off the height is the bottom line: a group 38 pixels high in a bar of 64 starts
    // at (64 - 1 - 38) / 2 = 12.
    left->setGeometry(pad, (h - 1 - l.height()) / 2, l.width(), l.height());
    right->setGeometry(width() - pad - r.width(), (h - 1 - r.height()) / 2, r.width(), r.height());
    if (m_centre) {
        const QSize c = m_centre->sizeHint();
        const int lo = pad + l.width() + 16;
        const int hi = width() - pad - r.width() - 16 - c.width();
        // With groups 300 and 250 wide and a centre of 200, a bar of 1200 gives lo 334, hi 716 and
        // x 500. At 800, hi is 316, below lo; std::clamp needs ordered bounds, so std::max raises
        // hi to 334 and x becomes 334, keeping the gap to the left group.
        const int x = std::clamp((width() - c.width()) / 2, lo, std::max(lo, hi));
        m_centre->setGeometry(x, (h - 1 - c.height()) / 2, c.width(), c.height());
    }
}

QWidget* shellWordmark(QWidget* parent) {
    return new ShellWordmark(parent);
}

QWidget* barDivider(QWidget* parent) {
    return new VLine(parent);
}

ui::MenuButton* storeMenuButton(const QString& storeName, QMenu* menu,
                                std::function<void()> beforeOpen, QWidget* parent) {
    const QString name =
        storeName.trimmed().isEmpty() ? QObject::tr("Mi tienda") : storeName.trimmed();
    auto* button = new ui::MenuButton(
        menu, {.label = name, .maxLabelWidth = 220, .beforeOpen = std::move(beforeOpen)}, parent);
    button->setObjectName(QStringLiteral("StoreMenuButton"));
    button->setAccessibleDescription(QObject::tr("Menú de la tienda"));
    return button;
}

ui::MenuButton* accountMenuButton(StudioHub& hub, QMenu* menu, std::function<void()> beforeOpen,
                                  QWidget* parent) {
    auto* button =
        new ui::MenuButton(menu, {.alignRight = true, .beforeOpen = std::move(beforeOpen)}, parent);
    button->setObjectName(QStringLiteral("AccountMenuButton"));
    button->setAccessibleName(QObject::tr("Cuenta"));
    button->setToolTip(QObject::tr("Cuenta"));
    auto* picture = new AccountPicture(hub, button);
    button->contentLayout()->addWidget(picture);
    // The picture is the context object, so the connection ends with it and the lambda does not
    // run on a deleted picture.
    QObject::connect(&hub, &StudioHub::changed, picture, [picture] { picture->refresh(); });
    return button;
}

} // namespace zo
