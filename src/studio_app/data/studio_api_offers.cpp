// The buyer price offer operations of StudioApi.
#include "data/studio_api.h"

#include "core/session.h"
#include "hosted/clock.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace zo {

namespace {

const QString kOfferId = QStringLiteral("p_offer_id");

// Keeps "no limit set" apart from a limit of zero: an absent value goes as null, 0 goes as the
// number 0.
QJsonValue orNull(const std::optional<qint64>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace

QCoro::Task<OffersBoard> StudioApi::liveOffers(QString sessionId) const {
    const QJsonObject params{{QStringLiteral("p_session_id"), sessionId}};
    const QJsonValue reply = co_await call(QStringLiteral("studio_live_offers"), params);
    // Unlike the overload with a cache, this reads the whole board right here, on the thread that
    // resumes the coroutine.
    co_return OffersBoard::fromJson(reply, currency(), m_session->clock().now().toLocalTime());
}

QCoro::Task<OffersBoard> StudioApi::liveOffers(QString sessionId,
                                               std::shared_ptr<OfferCache> cache) const {
    // The cache must not be null, as it is dereferenced below. Holding the shared_ptr by value
    // keeps it alive through both waits, even if the caller lets go of its own.
    const QJsonObject params{{QStringLiteral("p_session_id"), sessionId}};
    // The body is fetched undecoded so that the JSON decoding too can happen on the worker thread.
    const QByteArray body = co_await callBody(QStringLiteral("studio_live_offers"), params);
    // Currency and time are taken before the worker starts, so it never touches the session.
    // QtConcurrent::run copies its arguments, the cache's contents included, so the worker reads
    // its own copy and the shared one stays as it was meanwhile.
    const QString planeCurrency = currency();
    const QDateTime now = m_session->clock().now().toLocalTime();
    // A big board takes milliseconds to decode and read: beside the window, on values of its
    // own; only one read is in flight per cache (the feed asks once at a time).
    QFuture<OffersRead> future =
        QtConcurrent::run(readOffersReply, body, planeCurrency, now, *cache);
    OffersRead read = co_await future;
    // The failure comes back as a value and is thrown here, before the cache is replaced: after a
    // failed read the next call still starts from the last good cache.
    if (read.failure)
        std::rethrow_exception(read.failure);
    *cache = std::move(read.cache);
    // Moved out of the result to avoid copying a big board.
    OffersBoard board = std::move(read.board);
    co_return board;
}

QCoro::Task<> StudioApi::answerOffer(QString offerId, bool accept) const {
    // Accepting and declining are the same call; false declines.
    const QJsonObject params{{kOfferId, offerId}, {QStringLiteral("p_accept"), accept}};
    co_await call(QStringLiteral("answer_live_offer"), params);
}

QCoro::Task<> StudioApi::counterOffer(QString offerId, Money amount) const {
    // Only the number is sent, without its currency: 1250 minor units go as 1250 whatever currency
    // the Money carries, so the caller must give it in the offer's own. An amount beyond 64 bits
    // goes as the nearest limit instead of wrapping around.
    const QJsonObject params{{kOfferId, offerId},
                             {QStringLiteral("p_counter_minor"), amount.amount().toInt64Clamped()}};
    co_await call(QStringLiteral("counter_live_offer"), params);
}

QCoro::Task<> StudioApi::setOfferSellerNote(QString offerId, QString note) const {
    const QJsonObject params{{kOfferId, offerId}, {QStringLiteral("p_note"), note}};
    co_await call(QStringLiteral("studio_set_offer_seller_note"), params);
}

QCoro::Task<BuyerCard> StudioApi::buyerCard(QString offerId) const {
    const QJsonObject params{{kOfferId, offerId}};
    const QJsonValue reply = co_await call(QStringLiteral("studio_buyer_card"), params);
    co_return BuyerCard::fromJson(reply);
}

QCoro::Task<QJsonObject> StudioApi::offerInsights(int days) const {
    const QJsonObject params{{QStringLiteral("p_days"), days}};
    const QJsonValue reply = co_await call(QStringLiteral("seller_offer_insights"), params);
    // Rows after the first are ignored. A reply that is not an array ends the same way as an empty
    // list, so the caller cannot tell the two apart.
    const QList<QJsonObject> rows = list(reply);
    QJsonObject first;
    if (!rows.isEmpty())
        first = rows.first();
    co_return first;
}

QCoro::Task<OfferRules> StudioApi::offerRules() const {
    const QJsonValue reply = co_await call(QStringLiteral("studio_offer_rules"));
    co_return OfferRules::fromJson(reply);
}

QCoro::Task<> StudioApi::saveOfferRules(OfferRules rules) const {
    // All four fields go with each save, the unset limits as null. To change one, start from the
    // rules offerRules() gave, or the others are sent as whatever the record holds. The order of
    // the limits is not checked here.
    const QJsonObject params{{QStringLiteral("p_enabled"), rules.enabled},
                             {QStringLiteral("p_accept_up_to"), orNull(rules.acceptUpTo)},
                             {QStringLiteral("p_reject_from"), orNull(rules.rejectFrom)},
                             {QStringLiteral("p_counter_at"), orNull(rules.counterAt)}};
    co_await call(QStringLiteral("studio_set_offer_rules"), params);
}

QCoro::Task<> StudioApi::createPriceOffer(QString listingId, Money price, int minutes) const {
    // As with a counter-offer, the price goes as a bare clamped number without its currency. The
    // minutes are passed on unchecked, zero and negative ones too.
    const QJsonObject params{{QStringLiteral("p_listing_id"), listingId},
                             {QStringLiteral("p_price_minor"), price.amount().toInt64Clamped()},
                             {QStringLiteral("p_minutes"), minutes}};
    co_await call(QStringLiteral("studio_create_price_offer"), params);
}

} // namespace zo
