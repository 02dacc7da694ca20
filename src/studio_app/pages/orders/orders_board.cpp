/*
 * Works out what the orders screens show from the loaded orders, the filters and the live's time
 * window. The board asks fetchDays how far back to load, narrows the result with visibleOrders,
 * splits it into columns with ordersInStage, and gets its tiles from orderFigures. liveTabDays,
 * liveRows and liveHeaderFigures do the same work for the orders of a single live. These functions
 * keep no state between calls, and the current time comes in as an argument.
 */
#include "pages/orders/orders_board.h"

#include <QLocale>
#include <QObject>

#include <algorithm>

namespace zo {

namespace {

// Limits both fetchDays and liveTabDays, so older orders are not asked for even when the live
// began earlier.
constexpr int kMaxDays = 180;

QString dash() {
    return QStringLiteral("—");
}

// The change of `now` against `before`; none when there is nothing to compare with.
std::optional<double> ratio(double now, double before) {
    // A zero base has no ratio: the division would give infinity or NaN, so the figure goes
    // without a change.
    if (before == 0)
        return std::nullopt;
    // From 80 to 100 gives 0.25; from 100 to 80 gives -0.2.
    return (now - before) / before;
}

double toDouble(const Money& m) {
    // The double feeds only the ratios; the amounts put on screen stay in Money.
    return m.amount().toString().toDouble();
}

// The average value of an order; none without a gmv or without orders, which also keeps the
// division below away from zero.
std::optional<Money> ticket(const LiveSalesNumbers& n) {
    if (!n.gmv || n.orders == 0)
        return std::nullopt;
    const qint64 sum = n.gmv->amount().toInt64Clamped();
    // Integer division drops the remainder: a sum of 1000 over 3 orders gives 333.
    return Money(sum / n.orders, n.gmv->currency());
}

// The average in whole seconds over the orders placed from `from` up to but not including `to`, so
// an order on the border of two adjoining periods counts in just one.
std::optional<qint64> averagePreparation(const QList<StudioOrder>& orders, const QDateTime& from,
                                         const QDateTime& to) {
    qint64 total = 0;
    qint64 count = 0;
    for (const StudioOrder& o : orders) {
        if (o.placedAt < from || o.placedAt >= to)
            continue;
        // An order without a preparation time adds to neither the sum nor the count, so it does
        // not pull the average down.
        if (const auto p = preparation(o)) {
            total += p->count();
            ++count;
        }
    }
    if (count == 0)
        return std::nullopt;
    return total / count;
}

} // namespace

int OrderFilters::active() const {
    // Each condition adds 0 or 1: 7 days with payment "paid" gives 2.
    return int(liveOnly) + int(days != 30) + int(delivery != QLatin1String("all")) +
           int(payment != QLatin1String("all"));
}

int fetchDays(int days, const std::optional<LiveWindow>& window, const QDateTime& now) {
    // daysTo counts changes of date, so the extra day covers the day of the start: from 23:00
    // yesterday to 01:00 today is 1, plus 1 is 2.
    const qint64 live = window ? window->start.daysTo(now) + 1 : 0;
    // The period is doubled because orderFigures compares it with the one before. With 7 days and
    // a live that began 20 days ago this is the larger of 14 and 21.
    return int(std::min<qint64>(std::max<qint64>(2 * days, live), kMaxDays));
}

QList<StudioOrder> visibleOrders(const QList<StudioOrder>& orders, const OrderFilters& f,
                                 const std::optional<LiveWindow>& window, const QDateTime& now) {
    QList<StudioOrder> out;
    // Without a window no order can belong to the live; returning here also guarantees that
    // `*window` below has a value.
    if (f.liveOnly && !window)
        return out;
    // In UTC: comparing with a local time asks the system for its zone each time.
    const QDateTime from = now.addDays(-f.days).toUTC();
    const bool anyDelivery = f.delivery == QLatin1String("all");
    const bool anyPayment = f.payment == QLatin1String("all");
    for (const StudioOrder& o : orders) {
        // Live only replaces the period: the day limit is skipped, so a live older than the chosen
        // days still shows its orders.
        if (!f.liveOnly && o.placedAt < from)
            continue;
        if (!anyDelivery && o.deliveryMode != f.delivery)
            continue;
        if (!anyPayment && o.payment != f.payment)
            continue;
        if (f.liveOnly && !inLive(o, *window))
            continue;
        if (!orderMatches(o, f.search))
            continue;
        out.append(o);
    }
    return out;
}

QList<StudioOrder> ordersInStage(const QList<StudioOrder>& orders, OrderStage stage) {
    QList<StudioOrder> out;
    for (const StudioOrder& o : orders)
        if (orderStage(o) == stage)
            out.append(o);
    return out;
}

Money ordersSum(const QList<StudioOrder>& orders, const QString& marketCurrency) {
    QList<Money> amounts;
    amounts.reserve(orders.size());
    for (const StudioOrder& o : orders)
        amounts.append(o.amount());
    return sumMoney(amounts, marketCurrency);
}

QString columnEmptyText(OrderStage stage, bool filtered) {
    // Filters come first, since under a filter an empty column does not mean that the stage has no
    // orders.
    if (filtered)
        return QObject::tr("Nada con estos filtros");
    switch (stage) {
    case OrderStage::newOrder:
        return QObject::tr("Cuando alguien te compre, el pedido aparece acá.");
    case OrderStage::paid:
        return QObject::tr("Los pedidos que Zolvo confirma como pagados llegan acá.");
    case OrderStage::preparing:
        return QObject::tr("Sin pedidos en preparación.");
    case OrderStage::shipped:
        return QObject::tr("Sin pedidos en camino.");
    case OrderStage::delivered:
    case OrderStage::closed:
        break;
    }
    return QObject::tr("Sin pedidos entregados en este período.");
}

QString liveOnlyLine(const std::optional<LiveWindow>& window) {
    if (!window)
        return QObject::tr("Todavía no saliste en vivo");
    if (window->onAir)
        return QObject::tr("Los del vivo al aire, desde las %1")
            .arg(window->start.toString(QStringLiteral("HH:mm")));
    // A fixed Spanish locale keeps the month's name in the language of the texts, whatever the
    // system's locale is.
    const QLocale spanish(QLocale::Spanish);
    QString when = spanish.toString(window->start, QStringLiteral("d MMM, HH:mm"));
    if (window->end)
        when += QStringLiteral(" – ") + window->end->toString(QStringLiteral("HH:mm"));
    return QObject::tr("Los vendidos en tu último vivo (%1)").arg(when);
}

std::optional<QString> autoSelection(const QList<StudioOrder>& visible) {
    // The whole list is searched before falling back, so a new order far down wins over another
    // stage at the top.
    for (const StudioOrder& o : visible)
        if (orderStage(o) == OrderStage::newOrder)
            return o.id;
    if (!visible.isEmpty())
        return visible.first().id;
    return std::nullopt;
}

QList<OrderFigure> orderFigures(const FigureInputs& in) {
    const QString vsPrevious = QObject::tr("vs. evento anterior");
    const QString firstLive = QObject::tr("Tu primer vivo: sin evento anterior");
    // The line of a figure without a value and no caption of its own.
    const QString missing = !in.hasSession       ? QObject::tr("Todavía no saliste en vivo")
                            : in.analyticsLoaded ? QObject::tr("Sin datos del vivo")
                                                 : QObject::tr("Cargando…");
    // Settles the lines of a tile. Without a value it shows the dash, with `own` or else
    // `missing`, and drops the change. With a value but no change, `own` wins over the suffix.
    // With a change, the suffix is used and `own` is ignored.
    const auto finish = [&](OrderFigure f, const QString& own, const QString& suffix) {
        if (f.value.isEmpty()) {
            f.value = dash();
            f.caption = own.isEmpty() ? missing : own;
            f.change.reset();
        } else if (!f.change) {
            f.caption = own.isEmpty() ? suffix : own;
        } else {
            f.caption = suffix;
        }
        return f;
    };
    const LiveSalesNumbers* now = in.sales ? &in.sales->now : nullptr;
    // Both pointers look into `in.sales`; `before` is null when the live has no predecessor.
    const LiveSalesNumbers* before =
        in.sales && in.sales->previous ? &*in.sales->previous : nullptr;

    QList<OrderFigure> out;
    {
        OrderFigure f{QObject::tr("Ventas del live"), {}, {}, {}, false};
        QString own;
        if (now && now->gmv) {
            f.value = money(*now->gmv);
            if (before && before->gmv)
                f.change = ratio(toDouble(*now->gmv), toDouble(*before->gmv));
        }
        // Set even when there is no gmv, so on a first live the dash carries this line instead of
        // `missing`.
        if (now && !before)
            own = firstLive;
        out.append(finish(f, own, vsPrevious));
    }
    {
        OrderFigure f{QObject::tr("Ticket promedio"), {}, {}, {}, false};
        QString own;
        if (now) {
            if (const auto t = ticket(*now)) {
                f.value = money(*t);
                if (before)
                    if (const auto b = ticket(*before))
                        f.change = ratio(toDouble(*t), toDouble(*b));
            } else {
                // The sales are known but give no average, so the tile shows a zero in the
                // market's currency rather than the dash.
                f.value = money(Money(0, in.marketCurrency));
                own = QObject::tr("Sin ventas en este vivo");
            }
        }
        out.append(finish(f, own, vsPrevious));
    }
    {
        OrderFigure f{QObject::tr("Pedidos totales"), {}, {}, {}, false};
        QString own;
        if (now) {
            f.value = QString::number(now->orders);
            if (before && before->orders != 0)
                f.change = ratio(double(now->orders), double(before->orders));
            if (!before)
                own = firstLive;
        }
        out.append(finish(f, own, vsPrevious));
    }
    {
        // This figure reads the loaded orders, not the analytics, so it can have a value without
        // any live.
        OrderFigure f{QObject::tr("Tiempo de preparación"), {}, {}, {}, true};
        const QDateTime from = in.now.addDays(-in.days).toUTC();
        // The distant end stands for "no upper limit", so an order stamped slightly ahead of `now`
        // still counts.
        const auto current = averagePreparation(in.orders, from, in.now.addYears(100).toUTC());
        // The span of equal length just before: with 30 days, from 60 to 30 days ago.
        const auto earlier = averagePreparation(in.orders, from.addDays(-in.days), from);
        QString own;
        if (current) {
            f.value = shortDuration(std::chrono::seconds(*current));
            if (earlier)
                f.change = ratio(double(*current), double(*earlier));
        } else {
            own = in.ordersLoading ? QObject::tr("Cargando…")
                                   : QObject::tr("Todavía sin pedidos preparados");
        }
        out.append(finish(f, own, QObject::tr("promedio actual")));
    }
    return out;
}

int liveTabDays(const QDateTime& start, const QDateTime& now) {
    const qint64 days = start.secsTo(now) / 86400;
    // Full days of 86400 seconds plus the one under way: 25 hours after the start gives 1 + 1 = 2.
    // A start later than `now` still asks for 1 day.
    return int(std::min<qint64>(days + 1 > 0 ? days + 1 : 1, kMaxDays));
}

QList<StudioOrder> liveRows(const QList<StudioOrder>& orders, const LiveWindow& window) {
    QList<StudioOrder> rows;
    for (const StudioOrder& o : orders)
        if (inLive(o, window))
            rows.append(o);
    // Newest first; the stable sort keeps orders placed at the same moment in the order they were
    // loaded.
    std::stable_sort(rows.begin(), rows.end(), [](const StudioOrder& a, const StudioOrder& b) {
        return a.placedAt > b.placedAt;
    });
    return rows;
}

QString liveHeaderFigures(const QList<StudioOrder>& rows, const QString& marketCurrency) {
    QList<StudioOrder> open;
    for (const StudioOrder& o : rows)
        if (orderStage(o) != OrderStage::closed)
            open.append(o);
    QString text = QStringLiteral("(%1)").arg(open.size());
    // With nothing open the text stays "(0)", without a zero amount.
    if (!open.isEmpty())
        text += QStringLiteral(" · ") + money(ordersSum(open, marketCurrency));
    return text;
}

} // namespace zo
