// What the order detail shows for the cases that matter: handles, withheld contact, shared
// orders, reported payments, pickup orders and a running action.
#include "hub_fixture.h"
#include "pages/orders/order_detail.h"
#include "ui/kit/kit.h"

#include <QLabel>
#include <QTest>

using namespace zo;
using namespace Qt::StringLiterals;

namespace {

// Builds sample orders, opens the detail panel on them and compares the texts and button states it
// ends up with. base() gives a complete home-delivery order in the asked status, and a case then
// changes the fields it is about. open() puts the panel in a shared window with callbacks that do
// nothing, so no action really runs; shown() and button() then read the widget tree. The hub and
// window made in initTestCase serve all the slots, and a panel is deleted before the next one
// opens.
StudioOrder base(const QString& status) {
    StudioOrder o;
    o.id = u"o1"_s;
    o.number = u"1042"_s;
    o.status = status;
    o.payment = status == "pending_payment"_L1 ? u"unpaid"_s : u"paid"_s;
    o.deliveryMode = u"home_delivery"_s;
    o.placedAt = QDateTime::currentDateTime().addSecs(-600);
    o.subtotal = Money(15000, u"BOB"_s);
    o.buyer.name = u"Ana Rojas"_s;
    o.buyer.username = u"ana_r"_s;
    o.phone = u"+591 71234567"_s;
    o.city = u"La Paz"_s;
    o.zone = u"Sopocachi"_s;
    o.address = u"Calle 1"_s;
    o.items = {OrderItem{u"Poncho"_s, u"Rojo - M"_s, 1, Money(15000, u"BOB"_s), {}}};
    return o;
}

// Every text the panel shows: its texts, labels, buttons and pills.
QStringList shown(QWidget* w) {
    // findChildren searches the whole tree and takes hidden widgets too, so a text in this list
    // exists in the panel but need not be on screen. Texts come grouped by widget type, not in
    // reading order, so callers only test whether one is contained.
    QStringList out;
    for (auto* t : w->findChildren<ui::SText*>())
        out.append(t->text());
    for (auto* l : w->findChildren<QLabel*>())
        out.append(l->text());
    for (auto* b : w->findChildren<ui::SButton*>())
        out.append(b->options().label);
    for (auto* p : w->findChildren<ui::SPill*>())
        out.append(p->options().text);
    for (auto* b : w->findChildren<ui::TextButton*>())
        out.append(b->label());
    return out;
}

// Finds a button by its exact label and gives null when there is none. The tests use the result at
// once, so the label has to be one the panel has in that state.
ui::SButton* button(QWidget* w, const QString& label) {
    for (auto* b : w->findChildren<ui::SButton*>())
        if (b->options().label == label)
            return b;
    return nullptr;
}

} // namespace

// Lets an order travel inside a QVariant, which addColumn and QFETCH need. The macro has to stand
// outside any namespace, hence the full type name.
Q_DECLARE_METATYPE(zo::StudioOrder)

class TestOrderDetail : public QObject {
    Q_OBJECT
private:
    // Members are destroyed in reverse order: the window with any panel still in it, then the hub
    // the panels were given, then the fixture that made the hub.
    std::unique_ptr<test::HubFixture> m_fx;
    std::unique_ptr<StudioHub> m_hub;
    std::unique_ptr<QWidget> m_window;

    OrderDetail* open(const StudioOrder& order, bool busy = false) {
        DetailHost host;
        host.close = [] {};
        host.run = [](std::function<QCoro::Task<bool>(QWidget*)>) {};
        host.primary = [] {};
        // The window owns the panel as its parent. Nothing here shows the window itself, so show()
        // does not make the panel truly visible; the checks go by texts and enabled state, not by
        // isVisible().
        auto* d = new OrderDetail(*m_hub, order, busy, host, m_window.get());
        d->resize(360, 900);
        d->show();
        return d;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(ui::loadFonts().ok());
        m_fx = std::make_unique<test::HubFixture>();
        QVERIFY(m_fx->start());
        m_hub = m_fx->makeHub();
        m_window = std::make_unique<QWidget>();
        // Panels are created as children of this window, so the theme is attached before the first
        // one opens.
        ui::ThemeScope::attach(m_window.get(), ui::SC::theme());
    }

    void cases_data() {
        QTest::addColumn<StudioOrder>("order");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // Each row stores its own copy of the order, so the variable can be reused; starting from
        // base() again drops the changes of the row before.
        StudioOrder o = base(u"paid"_s);
        QTest::newRow("handle") << o
                                << QStringList{u"@ana_r"_s, u"+591 71234567"_s,
                                               u"Sopocachi, La Paz, Bolivia"_s,
                                               u"Confirmar y preparar"_s}
                                << QStringList{
                                       u"El contacto ya no se muestra: el pedido se cerró."_s};
        o = base(u"paid"_s);
        // A user name equal to the buyer's name is not shown as a handle.
        o.buyer.username = u"Ana Rojas"_s;
        QTest::newRow("user name as the name")
            << o << QStringList{} << QStringList{u"@Ana Rojas"_s};
        o = base(u"cancelled"_s);
        o.phone.reset();
        o.address.reset();
        QTest::newRow("closed without contact")
            << o << QStringList{u"El contacto ya no se muestra: el pedido se cerró."_s}
            << QStringList{u"El contacto ya no se muestra: pasaron más de 90 días."_s};
        // Delivered gives the 90-day reason although base() placed the order ten minutes ago: here
        // the status picks the reason, not the order's age.
        o = base(u"delivered"_s);
        o.phone.reset();
        o.address.reset();
        QTest::newRow("old without contact")
            << o << QStringList{u"El contacto ya no se muestra: pasaron más de 90 días."_s}
            << QStringList{};
        o = base(u"paid"_s);
        // Texts are compared whole, so plain "Total" must be missing while "Total (tus productos)"
        // is there.
        o.shared = true;
        QTest::newRow("shared")
            << o
            << QStringList{u"Lo cobra Zolvo"_s, u"Total (tus productos)"_s,
                           u"Pedido compartido con otra tienda: ves sólo tus productos."_s}
            << QStringList{u"Total"_s};
        o = base(u"pending_payment"_s);
        // A reported payment leaves the status at pending_payment but takes away the button to
        // mark it paid; cancelling stays on offer.
        o.payment = u"claimed"_s;
        QTest::newRow("payment reported")
            << o
            << QStringList{u"Pago informado · esperando confirmación"_s, u"Cancelar pedido"_s,
                           u"Informaste el pago."_s}
            << QStringList{u"Marcar como pagado"_s};
        o = base(u"pending_payment"_s);
        QTest::newRow("unpaid") << o
                                << QStringList{u"Marcar como pagado"_s, u"Compartir link de pago"_s,
                                               u"El cliente aún no ha completado el pago."_s}
                                << QStringList{};
        o = base(u"ready_for_pickup"_s);
        o.deliveryMode = u"pickup_point"_s;
        QTest::newRow("ready for pickup")
            << o << QStringList{u"Ver en zolvo.test"_s} << QStringList{u"Ver seguimiento"_s};
        o = base(u"shipped"_s);
        // A number without a link is shown as it is. The next row has a link without a number, and
        // a fixed text stands in for it.
        o.trackingNumber = u"123"_s;
        QTest::newRow("shipped with tracking")
            << o << QStringList{u"Ver seguimiento"_s, u"123"_s, u"Seguimiento"_s}
            << QStringList{u"Con enlace del transportista"_s};
        o = base(u"shipped"_s);
        o.trackingUrl = u"https://t.bo/1"_s;
        QTest::newRow("only a link")
            << o << QStringList{u"Con enlace del transportista"_s} << QStringList{};
    }

    void cases() {
        QFETCH(StudioOrder, order);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        OrderDetail* d = open(order);
        const QStringList texts = shown(d);
        for (const QString& p : present)
            QVERIFY2(texts.contains(p), qPrintable(p + u" | "_s + texts.join(u" | "_s)));
        for (const QString& a : absent)
            QVERIFY2(!texts.contains(a), qPrintable(a));
        // A failed check returns before this line; the panel then stays in the window until the
        // window is destroyed.
        delete d;
    }

    void sharedButtonsAndBusy() {
        StudioOrder shared = base(u"pending_payment"_s);
        shared.shared = true;
        OrderDetail* d = open(shared);
        // A shared order keeps its cancel button but disabled, with the reason in the tooltip.
        QVERIFY(!button(d, u"Cancelar pedido"_s)->isEnabled());
        QCOMPARE(button(d, u"Cancelar pedido"_s)->options().tooltip,
                 u"Tiene productos de otra tienda: lo cancela Zolvo"_s);
        delete d;
        StudioOrder paid = base(u"paid"_s);
        paid.shared = true;
        d = open(paid);
        QVERIFY(!button(d, u"Confirmar y preparar"_s)->isEnabled());
        delete d;
        // While an action runs: busy buttons, no cancel.
        d = open(base(u"pending_payment"_s), true);
        QVERIFY(button(d, u"Marcar como pagado"_s)->isBusy());
        QVERIFY(!button(d, u"Cancelar pedido"_s)->isEnabled());
        delete d;
    }

    void addressAndDelivery() {
        StudioOrder o = base(u"paid"_s);
        o.recipient = u"Marta"_s;
        o.reference = u"Portón verde"_s;
        OrderDetail* d = open(o);
        // One part per line: recipient, phone, street, reference, then zone, city and country. The
        // recipient Marta is named, not the buyer Ana Rojas.
        QCOMPARE(d->addressText(),
                 u"Marta\n+591 71234567\nCalle 1\nPortón verde\nSopocachi, La Paz, Bolivia"_s);
        // Opening the section changes the texts, so shown() has to read the tree again afterwards.
        d->setDeliveryOpen(true);
        QVERIFY(shown(d).contains(u"Envío a domicilio"_s));
        QVERIFY(shown(d).contains(u"Ocultar entrega"_s));
        delete d;
        StudioOrder pickup = base(u"paid"_s);
        pickup.deliveryMode = u"pickup_point"_s;
        pickup.address.reset();
        d = open(pickup);
        d->setDeliveryOpen(true);
        QVERIFY(shown(d).contains(u"Lo retira en el punto elegido."_s));
        delete d;
    }
};

// Creates the application object that widgets need before the slots run.
QTEST_MAIN(TestOrderDetail)
#include "tst_order_detail.moc"
