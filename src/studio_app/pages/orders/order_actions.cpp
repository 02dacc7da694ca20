/*
 * Runs the seller's actions on an order as coroutines: ask in a dialog, check that the context
 * widget still exists, then hand the API calls to ui::attempt and return its result. A cancelled
 * dialog, a refused input or a vanished widget returns false before anything is sent. nextAction()
 * maps an order's status to one of these coroutines, and showTracking() and markDispatched() both
 * lead to the tracking form in askTracking(). Each coroutine takes the order by value, since the
 * caller's copy may change or go while a dialog is open.
 */
#include "pages/orders/order_actions.h"

#include "data/studio_api.h"
#include "shell/studio_hub.h"
#include "ui/kit/kit.h"
#include "url_launcher.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace zo {

namespace {

// Turns an empty text into no value for the API's optional fields, so "" becomes none and "abc" is
// passed on as it is.
std::optional<QString> orNone(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The fields of the tracking dialog, the link's error line under its field.
class TrackingBody : public QWidget {
public:
    TrackingBody(const StudioOrder& order, QWidget* parent)
        : QWidget(parent) {
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(6);
        col->addWidget(new ui::FieldLabel(tr("Número de guía"), false, this));
        // The prefilled number obeys the same limit of 60 characters as typed input.
        m_number = new QLineEdit(order.trackingNumber.value_or(QString()).left(60), this);
        m_number->setMaxLength(60);
        m_number->setPlaceholderText(tr("Ej. 123456789"));
        m_number->setAccessibleName(tr("Número de guía"));
        m_number->setMinimumHeight(42);
        col->addWidget(m_number);
        col->addSpacing(8);
        col->addWidget(new ui::FieldLabel(tr("Enlace de seguimiento"), false, this));
        m_link = new QLineEdit(order.trackingUrl.value_or(QString()), this);
        m_link->setPlaceholderText(tr("https://…"));
        m_link->setAccessibleName(tr("Enlace de seguimiento"));
        m_link->setMinimumHeight(42);
        col->addWidget(m_link);
        m_error = new ui::FormError({}, ui::FormError::Style::box, this);
        m_error->hide();
        col->addWidget(m_error);
        // textEdited fires only for the user's own edits, so the error goes away as soon as they
        // start to correct the link.
        connect(m_link, &QLineEdit::textEdited, this, [this] { m_error->hide(); });
    }
    QLineEdit* number() const { return m_number; }
    QLineEdit* link() const { return m_link; }
    // The values, or none with the error shown.
    std::optional<TrackingInput> read() {
        const QString link = m_link->text().trimmed();
        if (!link.isEmpty() && !link.startsWith(QStringLiteral("https://"))) {
            m_error->setText(tr("El enlace empieza con https://"));
            m_error->show();
            m_link->setFocus();
            return std::nullopt;
        }
        return TrackingInput{m_number->text().trimmed(), link};
    }

private:
    QLineEdit* m_number;
    QLineEdit* m_link;
    ui::FormError* m_error;
};

} // namespace

// The switch has no default, so compilers that warn about unhandled enumerators can point out a
// new tone. Grey leaves the switch and takes the muted colour below, as would a value outside the
// enum.
QColor toneColor(const ui::Tokens& t, OrderTone tone) {
    switch (tone) {
    case OrderTone::amber:
        return t.warning;
    case OrderTone::violet:
        return t.accent;
    case OrderTone::green:
        return t.success;
    case OrderTone::blue:
        return t.info;
    case OrderTone::red:
        return t.danger;
    case OrderTone::grey:
        break;
    }
    return t.mutedText;
}

ui::SButton* trackingButton(std::function<void()> action, bool busy, qreal height, bool fullWidth,
                            QWidget* parent) {
    return new ui::SButton({.label = QObject::tr("Ver seguimiento"),
                            .kind = ui::SButton::Kind::outline,
                            .icon = ui::icon::open_in_new,
                            .height = height,
                            .fullWidth = fullWidth,
                            .busy = busy,
                            .fontSize = 13},
                           std::move(action), parent);
}

// Shows the form and waits for it. The button and the Return key in the link field share one
// submit path, which finishes the dialog only when read() returns values; otherwise the dialog
// stays open with the error showing.
QCoro::Task<std::optional<TrackingInput>> askTracking(QWidget* context, StudioOrder order,
                                                      QString actionLabel, QString title) {
    // The lambdas refer to this local, which the content builder fills in. It lives in the
    // coroutine's frame, and that stays in place while the co_await below is suspended, so the
    // reference holds for as long as the dialog can be submitted.
    TrackingBody* body = nullptr;
    const auto submit = [&body](ui::StudioDialog* d) {
        if (const auto input = body->read())
            d->finish(QStringList{input->number, input->link});
    };
    QCoro::Task<QVariant> dialog = ui::showStudioDialog(
        context,
        [&body, order, submit](ui::StudioDialog* d) -> QWidget* {
            body = new TrackingBody(order, d);
            body->number()->setFocus();
            QObject::connect(body->link(), &QLineEdit::returnPressed, d,
                             [d, submit] { submit(d); });
            return body;
        },
        title, 500,
        QObject::tr("Si el transportista te dio un número o un enlace de seguimiento, cargalo: el "
                    "comprador lo ve. Es opcional."),
        [actionLabel, submit](ui::StudioDialog* d) -> QList<QWidget*> {
            auto* cancel = new ui::SButton(
                {.label = QObject::tr("Cancelar"), .kind = ui::SButton::Kind::outline},
                [d] { d->reject(); });
            auto* ok = new ui::SButton({.label = actionLabel, .kind = ui::SButton::Kind::primary},
                                       [d, submit] { submit(d); });
            ok->setObjectName(QStringLiteral("TrackingSubmit"));
            return {cancel, ok};
        });
    const QVariant result = co_await dialog;
    // A null result means the dialog was dismissed. Submitting with both fields blank is
    // different: it gives a list of two empty strings and so a TrackingInput with empty values,
    // which callers treat as consent to go on.
    if (result.isNull())
        co_return std::nullopt;
    const QStringList parts = result.toStringList();
    co_return TrackingInput{parts.value(0), parts.value(1)};
}

// Needs no confirmation and no guard: context is used only to start the attempt, before this
// coroutine has waited for anything.
QCoro::Task<bool> startPreparing(QWidget* context, StudioApi& api, StudioOrder order) {
    const QString id = order.id;
    const QString done = QObject::tr("%1 pasó a Preparando").arg(orderNumber(order));
    // The captures of a coroutine lambda live in the closure object, not in the coroutine's own
    // frame, so the closure has to outlive the run. Keeping it in a local holds it until the await
    // below is over; the other actions do the same.
    ui::Operation op = [&api, id]() -> QCoro::Task<void> {
        co_await api.advanceOrder(id, QStringLiteral("preparing"));
    };
    const bool ok = co_await ui::attempt(context, op, done);
    co_return ok;
}

// Takes one of two routes by delivery mode. A pickup point order needs a yes and advances to
// "ready_for_pickup"; any other mode goes through the tracking form and advances to "shipped".
QCoro::Task<bool> markDispatched(QWidget* context, StudioApi& api, StudioOrder order) {
    // Becomes null if the widget is destroyed during a wait. It is tested after each dialog,
    // because the raw context pointer is used again for the attempt.
    QPointer<QWidget> guard(context);
    const QString id = order.id;
    const QString number = orderNumber(order);
    if (order.deliveryMode == QLatin1String("pickup_point")) {
        const QString text =
            QObject::tr("El comprador recibe el aviso de que %1 ya lo espera en el punto de "
                        "retiro.")
                .arg(number);
        const bool yes = co_await ui::confirm(context, QObject::tr("Listo para retirar"), text,
                                              QObject::tr("Listo para retirar"));
        if (!yes || !guard)
            co_return false;
        ui::Operation op = [&api, id]() -> QCoro::Task<void> {
            co_await api.advanceOrder(id, QStringLiteral("ready_for_pickup"));
        };
        const bool ok = co_await ui::attempt(context, op,
                                             QObject::tr("%1 está listo para retirar").arg(number));
        co_return ok;
    }
    const QString label = QObject::tr("Marcar como enviado");
    const std::optional<TrackingInput> input = co_await askTracking(context, order, label, label);
    if (!input || !guard)
        co_return false;
    const TrackingInput given = *input;
    ui::Operation op = [&api, id, given]() -> QCoro::Task<void> {
        // Tracking goes first, so if that call throws, the order is not advanced without it. When
        // both fields are blank the call is skipped and the order is still marked as shipped; a
        // number alone is sent with no link.
        if (!given.number.isEmpty() || !given.link.isEmpty())
            co_await api.setTracking(id, given.number, orNone(given.link));
        co_await api.advanceOrder(id, QStringLiteral("shipped"));
    };
    const bool ok =
        co_await ui::attempt(context, op, QObject::tr("%1 pasó a Enviados").arg(number));
    co_return ok;
}

// Unlike markDispatched(), this sends the values even when both are blank, so emptying the form
// passes an empty number and no link to the API.
QCoro::Task<bool> editTracking(QWidget* context, StudioApi& api, StudioOrder order) {
    QPointer<QWidget> guard(context);
    const std::optional<TrackingInput> input = co_await askTracking(
        context, order, QObject::tr("Guardar"), QObject::tr("Seguimiento del envío"));
    if (!input || !guard)
        co_return false;
    const QString id = order.id;
    const TrackingInput given = *input;
    ui::Operation op = [&api, id, given]() -> QCoro::Task<void> {
        co_await api.setTracking(id, given.number, orNone(given.link));
    };
    const bool ok = co_await ui::attempt(context, op, QObject::tr("Seguimiento guardado"));
    co_return ok;
}

// Uses the best tracking the order has: a link is opened, a number alone is shown in a dialog with
// copy and edit, and with neither the edit form comes up at once. Only a saved edit can return
// true; opening a link returns false because the order itself has not changed.
QCoro::Task<bool> showTracking(QWidget* context, StudioApi& api, StudioOrder order,
                               std::function<bool(const QString& url)> open) {
    QPointer<QWidget> guard(context);
    if (order.trackingUrl && !order.trackingUrl->isEmpty()) {
        // An empty function and a launcher that refuses the link end in the same error message;
        // testing `open` first avoids calling an empty std::function, which would throw.
        if (!open || !open(*order.trackingUrl))
            ui::toast(context, QObject::tr("No se pudo abrir el enlace de seguimiento"), true);
        co_return false;
    }
    if (order.trackingNumber && !order.trackingNumber->isEmpty()) {
        const QString number = *order.trackingNumber;
        QCoro::Task<QVariant> dialog = ui::showStudioDialog(
            context,
            [number](ui::StudioDialog* d) -> QWidget* {
                auto* row = new QWidget(d);
                auto* h = new QHBoxLayout(row);
                h->setContentsMargins(0, 0, 0, 0);
                h->setSpacing(10);
                auto* icon = new QLabel(row);
                icon->setPixmap(
                    ui::glyphIcon(ui::icon::local_shipping, ui::Theme::of(d).colors.accent, 20)
                        .pixmap(20, 20));
                h->addWidget(icon);
                auto* edit = new QLineEdit(number, row);
                edit->setReadOnly(true);
                edit->setAccessibleName(QObject::tr("Número de guía"));
                h->addWidget(edit, 1);
                auto* copy = new ui::IconButton(
                    ui::icon::content_copy, QObject::tr("Copiar número de guía"),
                    [row, number] {
                        ui::copyText(row, number, QObject::tr("Número de guía copiado"));
                    },
                    ui::IconButtonStyles::tool, row);
                h->addWidget(copy);
                return row;
            },
            QObject::tr("Seguimiento de %1").arg(orderNumber(order)), 440, {},
            [](ui::StudioDialog* d) -> QList<QWidget*> {
                auto* edit = new ui::SButton(
                    {.label = QObject::tr("Editar"), .kind = ui::SButton::Kind::outline},
                    [d] { d->finish(QStringLiteral("edit")); });
                auto* done = new ui::SButton(
                    {.label = QObject::tr("Listo"), .kind = ui::SButton::Kind::primary},
                    [d] { d->reject(); });
                return {edit, done};
            });
        const QVariant result = co_await dialog;
        // Only the edit button finishes with "edit". Any other way out gives a different text, and
        // a null result converts to an empty one, so the action ends there without a change.
        if (!guard || result.toString() != QLatin1String("edit"))
            co_return false;
    }
    // Reached when the order has no link and no number, or when the seller chose to edit the
    // number shown.
    const bool ok = co_await editTracking(context, api, order);
    co_return ok;
}

// Reports the payment with an optional note and does not advance the order's status itself.
QCoro::Task<bool> reportPaid(QWidget* context, StudioApi& api, StudioOrder order) {
    QPointer<QWidget> guard(context);
    ui::AskTextOptions o;
    o.title = QObject::tr("Marcar como pagado");
    o.subtitle = QObject::tr("Informás que el comprador te pagó (por ejemplo, te mostró el "
                             "comprobante). Zolvo lo confirma y el pedido pasa a Pagados.");
    o.label = QObject::tr("Nota para Zolvo (opcional)");
    o.hint = QObject::tr("Ej. transferencia del 14/09, comprobante 12345");
    o.action = QObject::tr("Informar pago");
    o.lines = 2;
    o.maxLength = 300;
    o.allowEmpty = true;
    const std::optional<QString> note = co_await ui::askText(context, o);
    // No value means cancelled, while an empty text means submitted without a note. The two must
    // stay apart until this test; only afterwards does orNone() turn the empty note into none for
    // the API.
    if (!note || !guard)
        co_return false;
    const QString id = order.id;
    const std::optional<QString> sent = orNone(*note);
    ui::Operation op = [&api, id, sent]() -> QCoro::Task<void> {
        co_await api.reportPayment(id, sent);
    };
    const bool ok = co_await ui::attempt(context, op,
                                         QObject::tr("Pago informado: Zolvo lo confirma en breve"));
    co_return ok;
}

// Asks for a reason, then cancels the order. The reason is checked after the dialog has closed, so
// one that is too short ends the action and the seller has to start again.
QCoro::Task<bool> cancelWithReason(QWidget* context, StudioApi& api, StudioOrder order) {
    QPointer<QWidget> guard(context);
    const QString number = orderNumber(order);
    ui::AskTextOptions o;
    o.title = QObject::tr("Cancelar pedido %1").arg(number);
    o.subtitle = QObject::tr("El comprador ve el motivo. Un pedido cancelado no se puede reabrir.");
    o.label = QObject::tr("Motivo");
    o.hint = QObject::tr("Ej. sin stock de esa talla");
    o.action = QObject::tr("Cancelar pedido");
    o.lines = 2;
    o.maxLength = 200;
    const std::optional<QString> reason = co_await ui::askText(context, o);
    if (!reason || !guard)
        co_return false;
    const QString trimmed = reason->trimmed();
    // Counts characters after trimming: "  no  " leaves 2 and is refused with a message, while
    // "sin stock" has 9 and passes. The trimmed text is also the one sent.
    if (trimmed.size() < 5) {
        ui::toast(context, QObject::tr("Contá un poco más por qué lo cancelás"), true);
        co_return false;
    }
    const QString id = order.id;
    ui::Operation op = [&api, id, trimmed]() -> QCoro::Task<void> {
        co_await api.cancelOrder(id, trimmed);
    };
    const bool ok = co_await ui::attempt(context, op, QObject::tr("%1 cancelado").arg(number));
    co_return ok;
}

// Returns a closure to run later, so the order is copied into it and does not depend on the
// caller's reference. The API is captured by reference and context as a raw pointer; both must
// still exist when the closure is called. A status not listed here, such as "pending_payment" or
// "ready_for_pickup", gives an empty function, which callers have to test before calling.
std::function<QCoro::Task<bool>()> nextAction(QWidget* context, StudioHub& hub,
                                              const StudioOrder& order) {
    StudioApi& api = hub.api();
    if (order.status == QLatin1String("paid"))
        return [context, &api, order] { return startPreparing(context, api, order); };
    if (order.status == QLatin1String("preparing"))
        return [context, &api, order] { return markDispatched(context, api, order); };
    if (order.status == QLatin1String("shipped") || order.status == QLatin1String("in_transit")) {
        zolvo::platform::UrlLauncher* launcher = hub.services().launcher;
        const auto open = [launcher](const QString& url) {
            // The launcher may be null; `open` then returns false and showTracking() reports that
            // the link could not be opened.
            return launcher && launcher->launch(QUrl(url));
        };
        return [context, &api, order, open] { return showTracking(context, api, order, open); };
    }
    return {};
}

// Returns the reason label along with the widget, so the caller can fill in the text for each
// failure; it starts out empty. The note and the label are created without a parent and get one
// when added to the layout of out.widget, which owns them from then on. The equal stretches above
// and below keep the block in the middle.
LoadFailure loadFailure(QWidget* parent, qreal buttonHeight, qreal reasonSize,
                        std::function<void()> retry) {
    LoadFailure out;
    out.widget = new QWidget(parent);
    auto* v = new QVBoxLayout(out.widget);
    v->addStretch(1);
    v->addWidget(new ui::EmptyNote(ui::icon::cloud_off,
                                   QObject::tr("No se pudieron cargar los pedidos"), {},
                                   new ui::SButton({.label = QObject::tr("Reintentar"),
                                                    .kind = ui::SButton::Kind::outline,
                                                    .height = buttonHeight},
                                                   std::move(retry))));
    out.reason = new ui::SText({.text = {},
                                .size = reasonSize,
                                .color = &ui::Tokens::mutedText,
                                .wrap = true,
                                .align = Qt::AlignHCenter});
    v->addWidget(out.reason);
    v->addStretch(1);
    return out;
}

} // namespace zo
