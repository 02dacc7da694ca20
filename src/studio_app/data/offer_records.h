// Buyer price offers as the backend describes them: the offers of a live, what the seller may
// see of a buyer, and the seller's automatic offer rules. Reading is lenient: missing or null
// fields take their defaults; a missing id fails the read (hosted::ReplyError), as does a key
// of the wrong JSON type.
#pragma once

#include "core/money.h"
#include "data/studio_person.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <exception>
#include <optional>

namespace zo {

// One buyer offer.
struct StudioOffer {
    QString id;
    // "pending", "countered", "accepted", "converted", "rejected", "expired" or "cancelled".
    QString status = QStringLiteral("pending");
    std::optional<QString> sellerNote;  // what the seller sent the buyer with the answer
    std::optional<QDateTime> expiresAt; // end of the buyer's time to answer a counter-offer
    bool automated = false;             // answered by the offer rules
    StudioPerson buyer;
    bool buyerIsNew = false; // first time with this seller
    bool watching = false;   // watching the live now
    QString title;
    QString description;
    QString attributesText;
    QJsonObject attributes; // the chosen variant: size, colour…, in the reply's order
    std::optional<QString> imagePath;
    Money listed;
    Money offer; // per unit
    std::optional<Money> counter;
    qint64 discountPercent = 0;
    qint64 quantity = 1;
    qint64 attemptNo = 1;        // 1 to 3
    std::optional<QString> note; // the buyer's message
    QDateTime createdAt;

    // `planeCurrency` stands in for a missing `currency`, `now` for a missing `created_at`.
    static StudioOffer fromJson(const QJsonObject& row, const QString& planeCurrency,
                                const QDateTime& now);

    friend bool operator==(const StudioOffer&, const StudioOffer&) = default;
};

// The text form of each attribute value that is not null and not blank, in order, joined with
// " - "; "" when the value is not an object.
QString describeAttributes(const QJsonValue& attributes);

// The offers read from earlier replies, by id with the row they were read from: a poll reads
// anew only the rows that changed.
struct OfferCache {
    struct Entry {
        QJsonObject row;
        StudioOffer offer;
    };
    QHash<QString, Entry> byId;
};

// The offers of one live.
struct OffersBoard {
    bool rulesActive = false;
    QList<StudioOffer> offers; // in the order received

    // A null or non-object reply gives the empty board.
    static OffersBoard fromJson(const QJsonValue& reply, const QString& planeCurrency,
                                const QDateTime& now);
    // The same, taking unchanged rows from the cache and leaving in it the rows of this reply.
    static OffersBoard fromJson(const QJsonValue& reply, const QString& planeCurrency,
                                const QDateTime& now, OfferCache& cache);

    friend bool operator==(const OffersBoard&, const OffersBoard&) = default;
};

// One studio_live_offers answer read off the UI thread: the board, the cache to keep for the
// next reply, or the failure to raise on the UI thread (then the rest is empty).
struct OffersRead {
    OffersBoard board;
    OfferCache cache;
    std::exception_ptr failure;
};

// Decodes the answer's body as the remote call does and reads it as OffersBoard::fromJson with
// the cache `known`. Every argument is a value of its own: made to run on a worker thread.
OffersRead readOffersReply(QByteArray body, QString planeCurrency, QDateTime now, OfferCache known);

// What the seller may see about a buyer.
struct BuyerCard {
    StudioPerson person;
    std::optional<QDateTime> firstSeen;
    qint64 ordersWithYou = 0;
    qint64 offersWithYou = 0;
    qint64 acceptedWithYou = 0;
    qint64 livesWatched = 0;

    static BuyerCard fromJson(const QJsonValue& reply);

    friend bool operator==(const BuyerCard&, const BuyerCard&) = default;
};

// The seller's automatic offer rules: whole-number discount percentages, each none when unset.
struct OfferRules {
    bool enabled = false;
    std::optional<qint64> acceptUpTo;
    std::optional<qint64> rejectFrom;
    std::optional<qint64> counterAt;

    static OfferRules fromJson(const QJsonValue& reply);

    friend bool operator==(const OfferRules&, const OfferRules&) = default;
};

// The tabs of the offers page, in their order.
enum class OfferTab { pending, accepted, rejected, automated };
inline constexpr OfferTab kOfferTabs[] = {OfferTab::pending, OfferTab::accepted, OfferTab::rejected,
                                          OfferTab::automated};

} // namespace zo
