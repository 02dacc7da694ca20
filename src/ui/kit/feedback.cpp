/*
 * Puts a message card at the bottom of a window and uses it to tell how an action ended. toast()
 * hides the toasts already in the window, then builds and shows a new one; toastFailure(),
 * attempt() and copyText() report through it. A Toast then runs on its own: it follows the
 * window's size through an event filter and deletes itself when its timer fires or its button is
 * pressed. The window's direct children are the only record of what is showing, so a Toast must be
 * parented to the window itself to be found.
 */
#include "ui/kit/feedback.h"

#include "ui/kit/buttons.h"
#include "ui/kit/kit_scope.h"
#include "ui/kit/paint.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme_scope.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace zo::ui {
namespace {

constexpr qreal kWidth = 460;
constexpr qreal kPad = 16;
constexpr qreal kIcon = 22;
constexpr qreal kShadow = 14;
constexpr qreal kActionGap = 12;

QFont toastFont() {
    return bodyFont(14, 500);
}

} // namespace

Toast::Toast(QWidget* window, const QString& message, bool error,
             std::chrono::milliseconds duration, ToastAction action)
    : Control(QAccessible::AlertMessage, window)
    , m_message(message)
    , m_error(error)
    , m_duration(duration) {
    setObjectName(QStringLiteral("zoToast"));
    setAccessibleName(message);
    // With this attribute on, Qt would keep mouse events from the children too, and the action
    // button could not be clicked.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    if (action) {
        // The toast goes first: the action may show another one.
        auto* button = new TextButton(
            {.label = action.label,
             .color = &Tokens::text,
             .fontSize = 14,
             .weight = 700,
             .height = 32,
             .padding = 6},
            [this, run = action.run] {
                // deleteLater() waits for the event loop, so the button whose handler is running
                // still exists while run() executes.
                hide();
                deleteLater();
                run();
            },
            this);
        button->setObjectName(QStringLiteral("zoToastAction"));
        m_actionButton = button;
    }
    // The filter must be on the window, since a child gets no event of its own when its parent is
    // resized. place() comes after the button is made because the text width depends on it.
    window->installEventFilter(this);
    place();
    // The timer is a child of the toast, so a toast that is deleted early takes its pending
    // timeout with it.
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this] {
        hide();
        deleteLater();
    });
    timer->start(m_duration);
}

// Both place() and paintEvent() subtract this, which keeps the measured text and the drawn text
// equally wide.
qreal Toast::actionRoom() const {
    return m_actionButton ? m_actionButton->sizeHint().width() + kActionGap : 0;
}

// The widget is larger than the visible card by kShadow on each side, so the shadow has room to be
// painted. In a window 800 wide the widget is 460 + 28 = 488 and the text gets 488 - 28 - 32 - 22
// - 12 = 394, less the button's room. In one 400 wide the card shrinks to 376, leaving 12 on
// either side.
void Toast::place() {
    QWidget* w = parentWidget();
    const qreal width = std::min(kWidth, w->width() - 24.0) + 2 * kShadow;
    const qreal textW = width - 2 * kShadow - kPad * 2 - kIcon - 12 - actionRoom();
    const qreal textH = wrappedHeight(m_message, toastFont(), textW, 0, 1.15);
    const qreal h = std::max(kIcon, textH) + 2 * 14 + 2 * kShadow;
    // Adding kShadow back to the y position puts the card's bottom edge, not the widget's, 24
    // above the window's bottom.
    setGeometry(int((w->width() - width) / 2), int(w->height() - h - 24 + kShadow), int(width),
                int(std::ceil(h)));
    if (m_actionButton) {
        const QSize hint = m_actionButton->sizeHint();
        m_actionButton->setGeometry(int(width - kShadow - kPad + 6 - hint.width()),
                                    int((h - hint.height()) / 2), hint.width(), hint.height());
    }
    raise();
}

// Only watches: the event is passed on, so the window still handles its own resize.
bool Toast::eventFilter(QObject* o, QEvent* e) {
    if (o == parentWidget() && e->type() == QEvent::Resize)
        place();
    return Control::eventFilter(o, e);
}

void Toast::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& t = theme();
    const QRectF card = QRectF(rect()).adjusted(kShadow, kShadow, -kShadow, -kShadow);
    paintShadow(p, card, 12, t.colors.shadow, kShadow, 3);
    const QColor fill = m_error ? t.colors.dangerFill : t.colors.panelSelected;
    const QColor border = m_error ? alpha(t.colors.danger, 0.5) : t.colors.lineSelected;
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    const QRectF iconBox(card.left() + kPad, card.top(), kIcon, card.height());
    paintIcon(p, iconBox, m_error ? icon::error : icon::check_circle,
              m_error ? t.colors.danger : t.colors.success, kIcon);
    // Has to give the same width as place(), or the text would wrap into a different number of
    // lines than the height was computed for. At 488 wide, x is 64 and the width is 474 - 16 - 64
    // = 394 again.
    const qreal x = iconBox.right() + 12;
    const qreal textW = card.right() - kPad - x - actionRoom();
    const qreal textH = wrappedHeight(m_message, toastFont(), textW, 0, 1.15);
    drawWrapped(&p, QRectF(x, card.center().y() - textH / 2, textW, textH), m_message, toastFont(),
                t.colors.text, Qt::AlignLeft, 0, 1.15);
}

Toast* currentToast(QWidget* context) {
    if (!context)
        return nullptr;
    const auto toasts =
        context->window()->findChildren<Toast*>(QString(), Qt::FindDirectChildrenOnly);
    // A dismissed toast remains a child of the window until its deferred deletion runs, so hidden
    // ones are skipped.
    for (Toast* t : toasts) {
        if (t->isVisible())
            return t;
    }
    return nullptr;
}

void toast(QWidget* context, const QString& message, bool error, ToastAction action) {
    if (!context)
        return;
    QWidget* window = context->window();
    const auto shown = window->findChildren<Toast*>(QString(), Qt::FindDirectChildrenOnly);
    for (Toast* old : shown) {
        // Hiding takes effect at once, while deletion waits for the event loop; without it the old
        // and new toasts would overlap.
        old->hide();
        old->deleteLater();
    }
    auto* t =
        new Toast(window, message, error, KitScope::of(context).toastDuration(), std::move(action));
    // The toast lives in the window but speaks in the look of the screen that showed it (the
    // studio inside a window of the brand look).
    if (ThemeScope::find(context) != ThemeScope::find(window))
        ThemeScope::attach(t, Theme::of(context));
    t->show();
    // Tells assistive technology about the message, which appears without taking the focus.
    QAccessibleEvent alert(t, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void toastFailure(QWidget* context, const std::exception_ptr& failure, ToastAction action) {
    if (!context)
        return;
    toast(context, KitScope::of(context).describe(failure), true, std::move(action));
}

// The operation and the text are taken by value so that they live in the coroutine frame across
// the suspension. The context is a raw pointer and may be destroyed meanwhile, so after the
// co_await only the guard may be used. The answer does not depend on the guard: a closed screen
// loses the toast, not the result.
QCoro::Task<bool> attempt(QWidget* context, Operation operation, QString done) {
    QPointer<QWidget> guard(context);
    std::exception_ptr failure;
    try {
        co_await operation();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        if (!done.isEmpty() && guard)
            toast(guard, done);
        co_return true;
    }
    if (guard)
        toastFailure(guard, failure);
    co_return false;
}

// The text is copied even with a null context; only the toast is left out then.
void copyText(QWidget* context, const QString& text, const QString& message) {
    QGuiApplication::clipboard()->setText(text);
    toast(context, message);
}

} // namespace zo::ui
