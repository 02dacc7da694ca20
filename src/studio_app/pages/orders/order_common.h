// What every order screen shares: the board stages and how statuses map onto them, the
// labels and tones of statuses, stages and payments, the seller's two moves and why the
// other moves are not the seller's, and the small helpers (numbers, sums, search, the live
// whose orders can be isolated, durations, country names). No widgets: the screens paint
// the tones with the theme's colours.
#pragma once

#include "core/money.h"
#include "data/hub_records.h"
#include "data/order_records.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace zo {

class StudioHub;

// The board's stages in board order; closed orders are on no column.
enum class OrderStage { newOrder, paid, preparing, shipped, delivered, closed };
inline constexpr OrderStage kBoardStages[] = {OrderStage::newOrder, OrderStage::paid,
                                              OrderStage::preparing, OrderStage::shipped,
                                              OrderStage::delivered};

// The named colours of statuses and chips; the screens take them from the theme.
enum class OrderTone { amber, violet, green, blue, red, grey };

struct OrderLabel {
    QString label;
    OrderTone tone = OrderTone::grey;
    friend bool operator==(const OrderLabel&, const OrderLabel&) = default;
};

OrderStage orderStage(const QString& status);
inline OrderStage orderStage(const StudioOrder& order) {
    return orderStage(order.status);
}
OrderLabel statusLine(const StudioOrder& order);
OrderLabel stageChip(const StudioOrder& order);
OrderLabel paymentChip(const QString& payment);
inline OrderLabel paymentChip(const StudioOrder& order) {
    return paymentChip(order.payment);
}
QString columnTitle(OrderStage stage);
// "Envío a domicilio", "Retiro en punto", or the mode unchanged.
QString deliveryLabel(const QString& mode);
// The stage a seller's move takes the order to: paid → preparing, preparing → shipped;
// none for shared orders and every other status.
std::optional<OrderStage> nextStage(const StudioOrder& order);
// Why the seller cannot move the order.
QString whyNot(const StudioOrder& order);
std::optional<QString> actionLabel(const StudioOrder& order);
bool canCancel(const StudioOrder& order);
// From the first step to "paid" to the first step to "preparing".
std::optional<std::chrono::seconds> preparation(const StudioOrder& order);

// "#1042" for a number of digits only, else the number as it is.
QString orderNumber(const StudioOrder& order);
// As orderNumber, but a long code shows as "#" and its last six characters.
QString cardNumber(const StudioOrder& order);
// The display form, with ",00" for a currency with decimals whose text has no fraction.
QString money(const Money& amount);
// Exact sum of minor units; the first amount's currency, or the fallback without amounts.
Money sumMoney(const QList<Money>& amounts, const QString& fallbackCurrency);
// The ten markets' countries by code; none for any other.
std::optional<QString> countryName(const QString& code);
bool orderMatches(const StudioOrder& order, const QString& query);
QString shortDuration(std::chrono::seconds duration);

// The live whose orders can be isolated.
struct LiveWindow {
    QString sessionId;
    bool onAir = false;
    QDateTime start;
    std::optional<QDateTime> end;
    QString title;
    friend bool operator==(const LiveWindow&, const LiveWindow&) = default;
};

// The rule over what the hub knows: the controller's open live (with whether it is on air
// and since when) else the hub's session, its summary among the recent lives.
std::optional<LiveWindow> liveWindowOf(const std::optional<QString>& openSession, bool onAir,
                                       const std::optional<QDateTime>& onAirSince,
                                       const std::optional<QString>& hubSession,
                                       const QList<LiveSessionSummary>& sessions);
std::optional<LiveWindow> liveWindow(const StudioHub& hub);
bool inLive(const StudioOrder& order, const LiveWindow& window);

} // namespace zo
