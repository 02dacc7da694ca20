/*
 * Builds the side panel for one order out of plain widgets, all of them made anew by a single
 * routine that empties the root layout and fills it again. The order, the busy flag and the host
 * callbacks are set at construction; only the open or closed delivery block changes later, and
 * changing it triggers another full build. Each section reads the stored order and returns a
 * widget for the layout. Copying and opening links are handled here, while closing the panel and
 * changing the order go out through the host's callbacks.
 */
#include "pages/orders/order_detail.h"

#include "core/session.h"
#include "pages/orders/order_actions.h"
#include "pages/orders/order_common.h"
#include "shell/studio_hub.h"
#include "ui/kit/kit.h"
#include "url_launcher.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zo {

namespace {

// The parent owns the returned widget, so callers add it to a layout and never delete it. Wrapping
// is on by default; pass false for text that shares a row and must stay on one line.
ui::SText* text(const QString& t, QWidget* parent, qreal size = 13,
                ui::Ink color = &ui::Tokens::text, int weight = 400, bool wrap = true) {
    return new ui::SText({.text = t, .size = size, .weight = weight, .color = color, .wrap = wrap},
                         parent);
}

// A plain QLabel knows nothing of the theme, so font and palette are copied in by hand when it is
// made. Used for values a seller may want to select and copy, such as a phone or a tracking
// number.
QLabel* selectable(const QString& t, QWidget* parent) {
    auto* l = new QLabel(t, parent);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    l->setWordWrap(true);
    const ui::Theme& theme = ui::Theme::of(parent);
    l->setFont(theme.body(13));
    QPalette palette = l->palette();
    // Both text roles and both highlight roles are set so that selected and unselected text keep
    // the theme's colours.
    palette.setColor(QPalette::WindowText, theme.colors.text);
    palette.setColor(QPalette::Text, theme.colors.text);
    palette.setColor(QPalette::Highlight, theme.colors.selectionFill);
    palette.setColor(QPalette::HighlightedText, theme.colors.text);
    l->setPalette(palette);
    return l;
}

// Lays the parts out left to right and puts an elastic gap before the part at index stretchAt.
// With two parts, 1 pushes the second to the right edge and 2 packs both to the left. The default
// of -1 adds no gap, for callers that set a stretch on a part themselves.
QWidget* row(QWidget* parent, const QList<QWidget*>& parts, int stretchAt = -1) {
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    for (int i = 0; i < parts.size(); ++i) {
        if (i == stretchAt)
            h->addStretch(1);
        h->addWidget(parts[i]);
    }
    // An index at or past the end never matches inside the loop, so the trailing gap is added
    // here.
    if (stretchAt >= parts.size())
        h->addStretch(1);
    return w;
}

// Treats a missing value and one made only of spaces alike, so an isEmpty() test on the result is
// enough to decide whether something is shown.
QString orEmpty(const std::optional<QString>& t) {
    return t.value_or(QString()).trimmed();
}

// The tone is only a name; it becomes a colour here, from the theme of the parent.
ui::SPill* pill(const OrderLabel& label, QWidget* parent) {
    ui::SPill::Options o;
    o.text = label.label;
    const OrderTone tone = label.tone;
    o.color = ui::Ink(toneColor(ui::Theme::of(parent).colors, tone));
    return new ui::SPill(o, parent);
}

} // namespace

// The hub is kept as a pointer and must outlive the panel; the order and the callbacks are the
// panel's own copies. The root layout has to exist before the first build, because rebuild()
// starts by emptying it.
OrderDetail::OrderDetail(StudioHub& hub, StudioOrder order, bool busy, DetailHost host,
                         QWidget* parent)
    : QWidget(parent)
    , m_hub(&hub)
    , m_order(std::move(order))
    , m_busy(busy)
    , m_host(std::move(host)) {
    setObjectName(QStringLiteral("OrderDetail"));
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(16, 14, 16, 14);
    m_root->setSpacing(10);
    rebuild();
}

// Does nothing when the state is unchanged, which avoids a needless build that would also replace
// the scroll area and lose its position.
void OrderDetail::setDeliveryOpen(bool open) {
    if (m_deliveryOpen == open)
        return;
    m_deliveryOpen = open;
    rebuild();
}

// Joins zone, city and country from narrow to wide and skips blank ones, so no stray comma
// appears. A blank zone, the city "Quito" and a country code without a name give just "Quito". The
// country comes from the session's market, not from the order.
QString OrderDetail::locationLine() const {
    QStringList parts;
    for (const QString& p : {orEmpty(m_order.zone), orEmpty(m_order.city),
                             countryName(m_hub->session().plane().code).value_or(QString())})
        if (!p.trimmed().isEmpty())
            parts.append(p.trimmed());
    return parts.join(QStringLiteral(", "));
}

// One line each for recipient, phone, address, reference and location, with blank ones left out.
// The delivery mode is not part of the copied text.
QString OrderDetail::addressText() const {
    QStringList lines;
    for (const QString& p : {orEmpty(m_order.recipient), orEmpty(m_order.phone),
                             orEmpty(m_order.address), orEmpty(m_order.reference), locationLine()})
        if (!p.isEmpty())
            lines.append(p);
    return lines.join(QLatin1Char('\n'));
}

// The half-pixel inset puts a one-pixel outline on pixel centres, so antialiasing does not smear
// it over two pixels, and keeps it inside the widget.
void OrderDetail::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    ui::Theme::of(this).card().paint(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

// Takes down whatever the root layout holds and builds the whole panel from m_order. It runs from
// the constructor and whenever the delivery block is toggled.
void OrderDetail::rebuild() {
    // takeAt() hands over the layout item, which does not own its widget, so the two are freed
    // separately. The widget goes through deleteLater() because this can run inside the click
    // handler of a button that is being removed; deleting at once would destroy the button while
    // its own signal is still being delivered.
    while (QLayoutItem* item = m_root->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    // Title and close.
    auto* close = new ui::IconButton(
        ui::icon::close, tr("Cerrar"), [this] { m_host.close(); }, ui::IconButtonStyles::plain,
        this);
    m_root->addWidget(row(
        this, {text(tr("Detalle del pedido"), this, 16, &ui::Tokens::text, 800, false), close}, 1));

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Makes the body follow the viewport's width, so long texts wrap instead of needing the
    // horizontal bar that is turned off below.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    body->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 4, 0);
    col->setSpacing(12);

    // Number, stage, age.
    auto* number = selectable(orderNumber(m_order), body);
    number->setFont(ui::Theme::of(this).body(14, 700));
    col->addWidget(
        row(body,
            {number, pill(stageChip(m_order), body),
             text(ui::agoLong(m_order.placedAt), body, 12, &ui::Tokens::mutedText, 400, false)},
            2));
    col->addWidget(contact(body));
    col->addWidget(products(body));
    col->addWidget(totals(body));
    col->addWidget(payment(body));
    // Tracking.
    const bool hasNumber = !orEmpty(m_order.trackingNumber).isEmpty();
    // Number and link are independent: the section appears when either is there, and a blank one
    // counts as missing.
    const bool hasLink = !orEmpty(m_order.trackingUrl).isEmpty();
    if (hasNumber || hasLink) {
        col->addWidget(text(tr("Seguimiento"), body, 13, &ui::Tokens::mutedText, 700, false));
        // The cast gives the two branches, a QLabel and an SText, a common type. hasNumber also
        // guarantees that the optional holds a value before it is dereferenced. With only a link,
        // a short text takes the number's place.
        QList<QWidget*> parts{hasNumber
                                  ? static_cast<QWidget*>(selectable(*m_order.trackingNumber, body))
                                  : text(tr("Con enlace del transportista"), body)};
        if (hasNumber) {
            // The handler keeps its own copy of the number, as stored and not trimmed.
            const QString n = *m_order.trackingNumber;
            parts.append(new ui::IconButton(
                ui::icon::content_copy, tr("Copiar número de guía"),
                [this, n] { ui::copyText(this, n, tr("Número de guía copiado")); },
                ui::IconButtonStyles::tool, body));
        }
        if (hasLink) {
            const QString url = *m_order.trackingUrl;
            parts.append(new ui::IconButton(
                ui::icon::open_in_new, tr("Abrir seguimiento"),
                [this, url] {
                    // The launcher is an optional service; without one the click does nothing.
                    if (auto* l = m_hub->services().launcher)
                        l->launch(QUrl(url));
                },
                ui::IconButtonStyles::tool, body));
        }
        col->addWidget(row(body, parts, 1));
    }
    // Note.
    col->addWidget(text(tr("Notas del cliente"), body, 13, &ui::Tokens::mutedText, 700, false));
    const QString note = orEmpty(m_order.note);
    col->addWidget(
        note.isEmpty()
            ? static_cast<QWidget*>(text(tr("Sin notas"), body, 13, &ui::Tokens::faintText))
            : selectable(QStringLiteral("“") + note + QStringLiteral("”"), body));
    col->addStretch(1);
    // The body is handed over once its layout is filled; from here the scroll area owns it.
    scroll->setWidget(body);
    m_root->addWidget(scroll, 1);
    // The buttons sit outside the scroll area, so the next step stays visible however long the
    // order is.
    m_root->addWidget(bottom(this));
}

// Builds the buyer's name, handle, phone and location, then a toggle and, when open, the delivery
// lines. Every part but the name and the toggle depends on what the order holds.
QWidget* OrderDetail::contact(QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    col->addWidget(text(tr("Cliente"), box, 13, &ui::Tokens::mutedText, 700, false));
    col->addWidget(row(
        box,
        {new ui::SAvatar(m_order.buyer.name, m_order.buyer.avatarUrl.value_or(QString()), 32, box),
         text(m_order.buyer.name, box, 14, &ui::Tokens::text, 600, false)},
        2));
    const QString handle = m_order.buyer.handle();
    // A handle that only repeats the name is left out: for the name "ana", "@ana" is hidden and
    // "@ana.shop" is shown.
    if (!handle.isEmpty() && handle != QLatin1Char('@') + m_order.buyer.name)
        col->addWidget(text(handle, box, 12.5, &ui::Tokens::mutedText));
    const QString phone = orEmpty(m_order.phone);
    if (!phone.isEmpty())
        col->addWidget(
            row(box,
                {selectable(phone, box),
                 new ui::IconButton(
                     ui::icon::content_copy, tr("Copiar teléfono"),
                     [this, phone] { ui::copyText(this, phone, tr("Teléfono copiado")); },
                     ui::IconButtonStyles::tool, box)},
                2));
    const QString location = locationLine();
    if (!location.isEmpty())
        col->addWidget(
            row(box,
                {text(ui::iconText(ui::icon::place), box, 14, &ui::Tokens::accent, 400, false),
                 text(location, box, 12.5, &ui::Tokens::mutedText)},
                2));
    // Any one of address, reference or recipient is enough to offer the copy link further down;
    // the phone alone is not.
    const bool hasAddress = !orEmpty(m_order.address).isEmpty() ||
                            !orEmpty(m_order.reference).isEmpty() ||
                            !orEmpty(m_order.recipient).isEmpty();
    // Phone and address must both be blank for this line to appear; either one on its own
    // suppresses it.
    if (phone.isEmpty() && orEmpty(m_order.address).isEmpty())
        col->addWidget(text(orderStage(m_order) == OrderStage::closed
                                ? tr("El contacto ya no se muestra: el pedido se cerró.")
                                : tr("El contacto ya no se muestra: pasaron más de 90 días."),
                            box, 12.5, &ui::Tokens::faintText));
    // The label tells what a click will do, not the present state. The click rebuilds the panel,
    // which replaces this very button.
    col->addWidget(
        row(box,
            {new ui::TextButton(
                {.label = m_deliveryOpen ? tr("Ocultar entrega") : tr("Ver entrega y dirección"),
                 .fontSize = 13,
                 .height = 30,
                 .padding = 0},
                [this] { setDeliveryOpen(!m_deliveryOpen); }, box)},
            1));
    if (m_deliveryOpen) {
        // Adds a labelled row only when there is a value, so the calls below need no checks of
        // their own. It captures local variables by reference and must not be kept beyond this
        // function.
        const auto line = [&](const QString& label, const QString& value) {
            if (!value.isEmpty())
                col->addWidget(row(box,
                                   {text(label, box, 12.5, &ui::Tokens::mutedText, 600, false),
                                    selectable(value, box)},
                                   2));
        };
        line(tr("Entrega"), deliveryLabel(m_order.deliveryMode));
        line(tr("Recibe"), orEmpty(m_order.recipient));
        line(tr("Dirección"), orEmpty(m_order.address));
        line(tr("Referencia"), orEmpty(m_order.reference));
        // With nothing to copy, a sentence replaces the link, and its wording depends on whether
        // the buyer collects the order at a pickup point.
        if (!hasAddress)
            col->addWidget(text(m_order.deliveryMode == QLatin1String("pickup_point")
                                    ? tr("Lo retira en el punto elegido.")
                                    : tr("Sin dirección para mostrar."),
                                box, 12.5, &ui::Tokens::faintText));
        else
            col->addWidget(
                row(box,
                    {new ui::SLink(
                        tr("Copiar dirección"),
                        [this] { ui::copyText(this, addressText(), tr("Dirección copiada")); }, 13,
                        box)},
                    1));
    }
    return box;
}

// Lists the order's items with image, title, variant, unit price and quantity. On a shared order a
// notice explains why the list may be shorter than what the buyer bought.
QWidget* OrderDetail::products(QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    col->addWidget(text(tr("Productos (%1)").arg(m_order.items.size()), box, 13,
                        &ui::Tokens::mutedText, 700, false));
    if (m_order.shared)
        col->addWidget(text(tr("Pedido compartido con otra tienda: ves sólo tus productos."), box,
                            12.5, &ui::Tokens::accent));
    if (m_order.items.isEmpty())
        col->addWidget(
            text(tr("Sin productos tuyos en este pedido."), box, 12.5, &ui::Tokens::faintText));
    for (const OrderItem& item : m_order.items) {
        // When no image address can be made for the item, an empty one is passed, and the 44-pixel
        // square keeps the rows aligned.
        auto* image =
            new ui::NetImage({.url = m_hub->api().listingImage(item.imagePath).value_or(QString()),
                              .width = 44,
                              .height = 44,
                              .radius = 8},
                             box);
        auto* info = new QWidget(box);
        auto* v = new QVBoxLayout(info);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(2);
        v->addWidget(new ui::SText(
            {.text = item.title, .size = 13, .weight = 600, .wrap = true, .maxLines = 2}, info));
        if (!item.variant.isEmpty())
            v->addWidget(text(item.variant, info, 12, &ui::Tokens::mutedText));
        v->addWidget(
            text(money(item.unitPrice) + QStringLiteral("  x") + QString::number(item.quantity),
                 info, 12.5, &ui::Tokens::text, 400, false));
        auto* r = row(box, {image, info});
        // The row was made without a gap, so index 1 is the text column; giving it the stretch
        // lets the title use the width left by the image. The cast holds because row() always
        // installs a QHBoxLayout.
        static_cast<QHBoxLayout*>(r->layout())->setStretch(1, 1);
        col->addWidget(r);
    }
    return box;
}

QWidget* OrderDetail::totals(QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    col->addWidget(
        new ui::ValueRow(tr("Subtotal"), money(m_order.subtotal), &ui::Tokens::text, box));
    // A missing shipping amount has two readings: on a shared order the seller does not collect
    // it, which is said in words, and otherwise it is unknown and shown as a dash. A zero amount
    // is present and is shown as money.
    const QString shipping = m_order.shipping ? money(*m_order.shipping)
                             : m_order.shared ? tr("Lo cobra Zolvo")
                                              : QStringLiteral("—");
    col->addWidget(new ui::ValueRow(tr("Envío"), shipping, &ui::Tokens::text, box));
    col->addWidget(new ui::ValueRow(m_order.shared ? tr("Total (tus productos)") : tr("Total"),
                                    money(m_order.amount()), &ui::Tokens::text, box));
    return box;
}

// Two separate fields drive this section: the payment value picks the notice, and the order status
// decides whether the link button appears. Other payment values get the pill alone.
QWidget* OrderDetail::payment(QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    col->addWidget(row(box,
                       {text(tr("Estado de pago"), box, 13, &ui::Tokens::mutedText, 700, false),
                        pill(paymentChip(m_order), box)},
                       1));
    const auto notice = [&](const QString& a, const QString& b, ui::Ink color) {
        auto* n = new QWidget(box);
        auto* v = new QVBoxLayout(n);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(2);
        v->addWidget(text(a, n, 12.5, color, 600));
        v->addWidget(text(b, n, 12, &ui::Tokens::mutedText));
        col->addWidget(n);
    };
    if (m_order.payment == QLatin1String("unpaid"))
        notice(tr("El cliente aún no ha completado el pago."),
               tr("Comparte el link de pago o confirma el pago manualmente."),
               &ui::Tokens::warning);
    else if (m_order.payment == QLatin1String("claimed"))
        notice(tr("Informaste el pago."),
               tr("Zolvo lo confirma y el pedido pasa a Pagados. No lo prepares hasta entonces."),
               &ui::Tokens::accent);
    if (m_order.status == QLatin1String("pending_payment")) {
        // The link leads to the buyer's general account page and is the same for each order, so
        // the number goes into the confirmation to tell the seller which order is meant.
        const QString number = orderNumber(m_order);
        auto* share = new ui::SButton(
            {.label = tr("Compartir link de pago"),
             .kind = ui::SButton::Kind::primary,
             .height = 36,
             .fontSize = 13,
             .tooltip = tr("Copia el link donde tu comprador ve este pedido")},
            [this, number] {
                ui::copyText(
                    this, m_hub->site(QStringLiteral("/mi-cuenta")),
                    tr("Link copiado: tu comprador ve el pedido %1 en Mi cuenta").arg(number));
            },
            box);
        col->addWidget(row(box, {share}, 1));
    }
    return box;
}

// Returns the fixed foot of the panel. An order awaiting payment gets its two stacked buttons and
// leaves early; every other order gets the menu and one main button.
QWidget* OrderDetail::bottom(QWidget* parent) {
    StudioApi& api = m_hub->api();
    // A local copy for the handlers. The actions they pass to the host capture this copy and the
    // API but not the panel, because the panel may be replaced while an action is still running;
    // dialogs use the context widget the host supplies instead.
    const StudioOrder order = m_order;
    if (m_order.status == QLatin1String("pending_payment")) {
        // Cancelling needs both permission and an idle panel, but only missing permission gets a
        // tooltip, since being busy passes by itself.
        const bool can = canCancel(m_order);
        auto* cancel = new ui::SButton(
            {.label = tr("Cancelar pedido"),
             .kind = ui::SButton::Kind::outline,
             .height = 40,
             .fullWidth = true,
             .tooltip = can ? QString() : tr("Tiene productos de otra tienda: lo cancela Zolvo")},
            can && !m_busy ? ui::SButton::Action([this, &api, order] {
                m_host.run([&api, order](QWidget* c) { return cancelWithReason(c, api, order); });
            })
                           : ui::SButton::Action(),
            parent);
        QWidget* other = nullptr;
        // Once payment has been reported, a pill takes the button's place, so the seller cannot
        // report it a second time while confirmation is pending.
        if (m_order.payment == QLatin1String("claimed")) {
            other = new ui::SPill({.text = tr("Pago informado · esperando confirmación"),
                                   .color = &ui::Tokens::accent,
                                   .outlined = true},
                                  parent);
        } else {
            other = new ui::SButton(
                {.label = tr("Marcar como pagado"),
                 .height = 40,
                 .fullWidth = true,
                 .busy = m_busy},
                [this, &api, order] {
                    m_host.run([&api, order](QWidget* c) { return reportPaid(c, api, order); });
                },
                parent);
        }
        // One above the other: side by side they do not fit a 320-wide panel.
        auto* both = new QWidget(parent);
        auto* v = new QVBoxLayout(both);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(8);
        v->addWidget(other);
        v->addWidget(cancel);
        return both;
    }
    auto* menu = new QMenu(parent);
    // Copies the stored number, not the display form: an order shown as "#1042" is copied as
    // "1042".
    const QString stored = m_order.number;
    menu->addAction(tr("Copiar número de pedido"), this,
                    [this, stored] { ui::copyText(this, stored, tr("Número de pedido copiado")); });
    const QString site = m_hub->session().config().siteDomain();
    menu->addAction(tr("Ver en %1").arg(site), this,
                    [this] { m_hub->openSite(QStringLiteral("/centro-vendedor/pedidos")); });
    const bool shipped = orderStage(m_order) == OrderStage::shipped;
    // Tracking can be edited only in the shipped stage, and an order waiting at a pickup point is
    // left out.
    if (shipped && m_order.status != QLatin1String("ready_for_pickup"))
        menu->addAction(tr("Editar seguimiento"), this, [this, &api, order] {
            m_host.run([&api, order](QWidget* c) { return editTracking(c, api, order); });
        });
    auto* more = new ui::IconButton(ui::icon::more_vert, tr("Más opciones"), {},
                                    ui::IconButtonStyles::tool, parent);
    // The action is set after construction because it needs the button itself to find its place on
    // screen. The menu opens at the button's lower left corner, and popup() returns at once
    // instead of blocking.
    more->setAction([more, menu] { menu->popup(more->mapToGlobal(QPoint(0, more->height()))); });
    QWidget* main = nullptr;
    const auto label = actionLabel(m_order);
    // The order of the tests matters: a shipped order with an action gets the tracking button, an
    // order without any action gets a link to the site, and the rest get the ordinary button for
    // the next step.
    if (shipped && label) {
        main = trackingButton([this] { m_host.primary(); }, m_busy, 40, true, parent);
    } else if (!label) {
        main = new ui::SButton(
            {.label = tr("Ver en %1").arg(site),
             .kind = ui::SButton::Kind::outline,
             .height = 40,
             .fullWidth = true},
            [this] { m_hub->openSite(QStringLiteral("/centro-vendedor/pedidos")); }, parent);
    } else {
        // A shared order that is paid or being prepared keeps its button, but with an empty action
        // and a tooltip giving the reason, so the seller sees the step and why it is not theirs.
        const bool locked = m_order.shared && (m_order.status == QLatin1String("paid") ||
                                               m_order.status == QLatin1String("preparing"));
        main = new ui::SButton(
            {.label = *label,
             .height = 40,
             .fullWidth = true,
             .busy = m_busy,
             .tooltip = locked ? tr("Este pedido tiene productos de otra tienda: lo mueve Zolvo.")
                               : QString()},
            locked ? ui::SButton::Action() : ui::SButton::Action([this] { m_host.primary(); }),
            parent);
    }
    auto* r = row(parent, {more, main});
    // Index 1 is the main button; it takes all the width the menu button leaves.
    static_cast<QHBoxLayout*>(r->layout())->setStretch(1, 1);
    return r;
}

} // namespace zo
