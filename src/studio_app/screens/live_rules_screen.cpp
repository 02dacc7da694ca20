/*
 * Shows the live rules as a page laid over a host widget and turns what the seller does there into
 * a single bool. The form holds the checked, busy and error state; its changed signal runs
 * updateState, which copies that state into the controls. Accepting, going back and destruction
 * all end in m_result. showLiveRules opens the page and awaits that result, and
 * ensureLiveRulesAccepted hands it on as the callback that opens the page.
 */
#include "screens/live_rules_screen.h"

#include "live/live_api.h"
#include "live/live_rules.h"
#include "ui/kit/buttons.h"
#include "ui/kit/layout.h"
#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme_scope.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>

namespace zo {

namespace {

constexpr int kColumnMaxWidth = 760;
constexpr int kBarHeight = 56;

QString acceptLabel() {
    return LiveRulesScreen::tr("Aceptar y continuar");
}

// The acceptance box: a check box first, then its label. It cannot change while busy.
class CheckRow : public ui::Control {
public:
    CheckRow(const QString& label, std::function<void()> toggle, QWidget* parent = nullptr)
        : ui::Control(QAccessible::CheckBox, parent)
        , m_label(label)
        , m_toggle(std::move(toggle)) {
        setAccessibleName(label);
        setInteractive(true);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // Does not call m_toggle, so updateState can push the form's value in without starting another
    // toggle. Screen readers are told only of a real change.
    void setChecked(bool checked) {
        if (checked != m_checked) {
            m_checked = checked;
            QAccessible::State changed;
            changed.checked = true;
            QAccessibleStateChangeEvent event(this, changed);
            QAccessible::updateAccessibility(&event);
            update();
        }
    }
    bool isCheckable() const override { return true; }
    bool isChecked() const override { return m_checked; }
    QSize sizeHint() const override { return QSize(320, 44); }

protected:
    // Leaves m_checked alone; the new value comes back through setChecked. The callback is called
    // untested, so the constructor must be given one that is not empty.
    void onActivate() override { m_toggle(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ui::Theme& t = theme();
        // At the hinted height of 44 the box starts at (44 - 22) / 2 = 11, and it stays centred if
        // the row is taller.
        const QRectF box(4, (height() - 22) / 2.0, 22, 22);
        if (m_checked) {
            p.setPen(Qt::NoPen);
            p.setBrush(isEnabled() ? t.colors.primary : ui::alpha(t.colors.primary, 0.5));
            p.drawRoundedRect(box, 6, 6);
            ui::paintIcon(p, box, ui::icon::check, t.colors.onPrimary, 18);
        } else {
            p.setPen(QPen(hovered() ? t.colors.lineSelected : t.colors.mutedText, 1.6));
            p.setBrush(Qt::NoBrush);
            // A 1.6 wide pen reaches 0.8 to each side of its path, so this inset keeps the outline
            // within the same 22 by 22 square that the checked state fills.
            p.drawRoundedRect(box.adjusted(0.8, 0.8, -0.8, -0.8), 6, 6);
        }
        p.setFont(t.body(15, 600));
        p.setPen(isEnabled() ? t.colors.text : t.colors.mutedText);
        p.drawText(QRectF(38, 0, width() - 38, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   m_label);
        paintFocusRing(p, box.adjusted(-3, -3, 3, 3), 8);
    }

private:
    QString m_label;
    std::function<void()> m_toggle;
    bool m_checked = false;
};

// A small round dot before each item of a section.
class Dot : public QWidget {
public:
    Dot(QColor color, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_color(color) {
        setFixedSize(14, 22);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        // The centre is at half of the fixed height of 22. As the row aligns the dot to the top,
        // it stays near the first line when the item's text wraps.
        p.drawEllipse(QPointF(5, 11), 3.5, 3.5);
    }

private:
    QColor m_color;
};

class ToneIcon : public QWidget {
public:
    ToneIcon(LiveRulesScreen::ToneLook look, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_look(look) {
        setFixedSize(24, 24);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        ui::paintIcon(p, QRectF(rect()), m_look.icon, m_look.color, 22);
    }

private:
    LiveRulesScreen::ToneLook m_look;
};

// The card and the widgets in it are created without a parent; they get one when their layouts are
// placed in a widget, so the caller must add the returned card to a layout or own it.
QWidget* sectionCard(const RulesSection& section) {
    const LiveRulesScreen::ToneLook look = LiveRulesScreen::toneLook(section.tone);
    auto* panel = new ui::SPanel(nullptr, {.padding = 18});
    panel->setAccessibleName(section.title);
    QVBoxLayout* body = panel->body();
    body->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new ToneIcon(look));
    auto* title = new ui::SText({.text = section.title, .size = 16, .weight = 700, .wrap = true});
    title->setAccessibleName(section.title);
    head->addWidget(title, 1);
    body->addLayout(head);
    for (const QString& item : section.items) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(new Dot(look.color), 0, Qt::AlignTop);
        auto* text = new ui::SText({.text = item,
                                    .size = 14.5,
                                    .color = &ui::Tokens::mutedText,
                                    .wrap = true,
                                    .lineHeight = 1.35});
        text->setAccessibleName(item);
        row->addWidget(text, 1);
        body->addLayout(row);
    }
    return panel;
}

} // namespace

// The match is exact and respects case: "warn" gives the warning look, while "Warn" or an empty
// tone falls through to info.
LiveRulesScreen::ToneLook LiveRulesScreen::toneLook(const QString& tone) {
    if (tone == QLatin1String("ok")) {
        return {QColor::fromRgba(ui::brand::toneOk), ui::icon::check_circle};
    }
    if (tone == QLatin1String("warn")) {
        return {QColor::fromRgba(ui::brand::toneWarn), ui::icon::warning};
    }
    if (tone == QLatin1String("stop")) {
        return {QColor::fromRgba(ui::brand::toneStop), ui::icon::block};
    }
    return {QColor::fromRgba(ui::brand::toneInfo), ui::icon::info};
}

LiveRulesScreen::LiveRulesScreen(LiveApi& api, LiveRules rules, QWidget* parent)
    : QWidget(parent)
    , m_form(new LiveRulesForm(api, std::move(rules), this)) {
    setObjectName(QStringLiteral("LiveRulesScreen"));
    setAttribute(Qt::WA_StyledBackground, false);
    // Lets the page itself hold the focus that showLiveRules gives it, so that Esc reaches
    // keyPressEvent before any control is clicked.
    setFocusPolicy(Qt::StrongFocus);
    // A light page whatever the screen below it looks like: the sections' tones are dark
    // shades made for it.
    ui::ThemeScope::attach(this, ui::ZoTheme::light());
    // The parameter was moved into the form above and must not be read from here on; the page
    // takes its texts from the form's copy.
    const LiveRules& r = m_form->rules();

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* bar = new QWidget(this);
    bar->setFixedHeight(kBarHeight);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(10, 8, 10, 8);
    // On the app bar's colour, as the primary kind draws white on violet.
    auto* backButton = new ui::SquareButton(
        ui::icon::arrow_back, tr("Volver"), [this]() { back(); }, ui::SButton::Kind::primary, 40);
    barLayout->addWidget(backButton);
    barLayout->addStretch(1);
    root->addWidget(bar);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The page paints its own background; nothing of the toolkit's default window colour.
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* centre = new QHBoxLayout(content);
    centre->setContentsMargins(24, 20, 24, 32);
    auto* column = new QWidget(content);
    column->setMaximumWidth(kColumnMaxWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto* title =
        new ui::SText({.text = r.title, .size = 28, .weight = 800, .title = true, .wrap = true});
    title->setAccessibleName(r.title);
    layout->addWidget(title);
    const QString line =
        r.accepted ? tr("Aceptaste estas reglas. Rigen en todos tus vivos.")
                   : tr("Leelas antes de tu primer vivo. Cuando Zolvo las cambie, te las vamos a "
                        "mostrar de nuevo.");
    auto* lineText = new ui::SText({.text = line,
                                    .size = 15,
                                    .color = &ui::Tokens::mutedText,
                                    .wrap = true,
                                    .lineHeight = 1.35});
    lineText->setAccessibleName(line);
    layout->addWidget(lineText);
    layout->addSpacing(6);
    for (const RulesSection& section : r.sections) {
        layout->addWidget(sectionCard(section));
        layout->addSpacing(4);
    }
    // For rules already accepted, m_box, m_error and m_accept stay null. They are created
    // together, so updateState needs to test only m_accept.
    if (!r.accepted) {
        // A click asks the form for the opposite value; the box follows once the form signals
        // changed.
        auto* box = new CheckRow(tr("Leí las reglas y las acepto"),
                                 [this]() { m_form->setChecked(!m_form->checked()); });
        m_box = box;
        layout->addWidget(box);
        m_error =
            new ui::SText({.size = 14, .weight = 600, .color = &ui::Tokens::error, .wrap = true});
        layout->addWidget(m_error);
        // The tooltip keeps the wording while the label is blank for the spinner. The action is
        // left out here because updateState sets and removes it.
        m_accept = new ui::SButton(
            {.label = acceptLabel(), .height = 52, .fullWidth = true, .tooltip = acceptLabel()},
            nullptr);
        m_accept->setObjectName(QStringLiteral("accept"));
        layout->addWidget(m_accept);
    }
    layout->addSpacing(8);
    auto* version = new ui::SText({.text = tr("Versión ") + r.version,
                                   .size = 12.5,
                                   .color = &ui::Tokens::mutedText,
                                   .align = Qt::AlignHCenter});
    version->setAccessibleName(version->text());
    layout->addWidget(version);
    layout->addStretch(1);

    centre->addStretch(1);
    // A stretch of 100 against 1 on either side gives the column nearly all the width until it
    // reaches its maximum of 760; after that the outer stretches share the rest and keep it
    // centred.
    centre->addWidget(column, 100);
    centre->addStretch(1);
    scroll->setWidget(content);
    root->addWidget(scroll, 1);

    connect(m_form, &LiveRulesForm::changed, this, &LiveRulesScreen::updateState);
    // No signal has come yet, so this first call hides the empty error line and gives the button
    // its starting action.
    updateState();
    // The filter reports only later resizes, so the present size is taken by hand. Without a
    // parent the page is a window of its own and has nothing to follow.
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
}

// Answers for a page that goes down with its parent, so that a coroutine waiting in showLiveRules
// is not left suspended. It also runs after finish(true), so it relies on the result keeping its
// first answer.
LiveRulesScreen::~LiveRulesScreen() {
    m_result.finish(false);
}

void LiveRulesScreen::updateState() {
    if (!m_accept) {
        return;
    }
    // m_box is held as a plain QWidget because CheckRow exists only in this file; the cast holds
    // as the constructor stores nothing else there.
    static_cast<CheckRow*>(m_box)->setChecked(m_form->checked());
    m_box->setEnabled(!m_form->busy());
    m_error->setText(m_form->error().value_or(QString()));
    m_error->setAccessibleName(m_error->text());
    m_error->setVisible(m_form->error().has_value());
    m_accept->setBusy(m_form->busy());
    // While busy the spinner stands in place of the label.
    m_accept->setLabel(m_form->busy() ? QString() : acceptLabel());
    // The button has an action only while canAccept holds, so a press in any other state has
    // nothing to run.
    m_accept->setAction(m_form->canAccept() ? ui::SButton::Action([this]() { pressAccept(); })
                                            : ui::SButton::Action());
}

void LiveRulesScreen::pressAccept() {
    // The lambda captures nothing and takes its values as parameters, which are copied into the
    // coroutine. The lambda object is gone by the time the coroutine resumes, so captures would
    // dangle.
    [](QPointer<LiveRulesScreen> self, LiveRulesForm* form) -> QCoro::Task<> {
        const bool accepted = co_await form->accept();
        // The page may have been closed and deleted during the wait, hence the QPointer. A refusal
        // leaves the page open, and updateState shows the error the form holds.
        if (self && accepted) {
            self->finish(true);
        }
    }(this, m_form);
}

void LiveRulesScreen::back() {
    finish(false);
}

void LiveRulesScreen::finish(bool accepted) {
    // The first answer wins: a second Esc, or an acceptance that completes after back(), stops
    // here and closed is emitted once.
    if (m_result.isFinished()) {
        return;
    }
    // The answer is stored before the signal, so a slot that reads result() finds it. Deletion
    // waits for the event loop because this can run inside the click handler of one of the page's
    // own buttons.
    m_result.finish(accepted);
    Q_EMIT closed(accepted);
    hide();
    deleteLater();
}

void LiveRulesScreen::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        // Returning without the base call leaves the event accepted, so Esc does not travel on to
        // the covered screen.
        back();
        return;
    }
    QWidget::keyPressEvent(e);
}

void LiveRulesScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const ui::Theme& t = ui::Theme::of(this);
    p.fillRect(rect(), t.colors.background);
    // The bar widget draws no background of its own; this strip has its height, so both must keep
    // using kBarHeight.
    p.fillRect(QRect(0, 0, width(), kBarHeight), t.colors.chrome);
}

bool LiveRulesScreen::eventFilter(QObject* watched, QEvent* event) {
    // A full page: it follows the size of the window it covers.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        // The page's geometry is relative to its parent, so the parent's rect(), which starts at
        // 0,0, is the right value and not its geometry().
        setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* LiveRulesScreen::hostFor(QWidget* context) {
    // The screen that asked is the nearest widget with a look of its own (the studio shell);
    // a widget without one stands for itself.
    if (const ui::ThemeScope* scope = ui::ThemeScope::find(context)) {
        return scope->root();
    }
    return context;
}

QCoro::Task<bool> showLiveRules(QPointer<QWidget> context, LiveApi& api, LiveRules rules) {
    if (!context) {
        co_return false;
    }
    // The host owns the page. It is deleted by finish or together with the host, so nothing here
    // deletes it.
    auto* screen = new LiveRulesScreen(api, std::move(rules), LiveRulesScreen::hostFor(context));
    // Taken before the wait, as the page may already be gone when the answer arrives; screen must
    // not be used after the co_await.
    const hosted::SharedResult<bool> result = screen->result();
    screen->show();
    screen->raise();
    screen->setFocus(Qt::OtherFocusReason);
    const bool accepted = co_await result.wait();
    co_return accepted;
}

QCoro::Task<bool> ensureLiveRulesAccepted(QWidget* context, LiveApi& api) {
    // The callback can run after a wait, when the widget or the api may no longer exist, so it
    // holds guarded pointers in place of raw ones.
    QPointer<QWidget> guard(context);
    QPointer<LiveApi> apiGuard(&api);
    // Built before the co_await: g++ 12 may destroy a lambda or other braced temporary
    // of a co_await expression twice.
    ShowLiveRules show = [guard, apiGuard](const LiveRules& rules) {
        // Without the api the answer is false and no page opens. A vanished context needs no test
        // here, because showLiveRules answers false for it.
        if (!apiGuard) {
            return []() -> QCoro::Task<bool> { co_return false; }();
        }
        return showLiveRules(guard, *apiGuard, rules);
    };
    QPointer<QObject> owner(context);
    // This is the overload with three arguments, not a call to itself; it receives show as its
    // means of opening the page.
    const bool accepted = co_await ensureLiveRulesAccepted(owner, api, std::move(show));
    co_return accepted;
}

} // namespace zo
