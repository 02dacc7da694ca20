// The records of one live session as the data plane returns them. Each is built from
// one JSON row; a key of the wrong JSON type fails the read (hosted::ReplyError).
#pragma once

#include "core/money.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zo {

// One row of live_session.
struct LiveState {
    std::optional<QString> status;
    qint64 viewerCount = 0;
    std::optional<bool> acceptOffers;
    std::optional<QDateTime> startedAt; // local time

    static LiveState fromRow(const QJsonObject& row);
};

// One product of the open session.
struct LiveProduct {
    QString listingId;
    QString title;
    Money price;
    qint64 available = 0;
    bool pinned = false;

    static LiveProduct fromRow(const QJsonObject& row, const QString& planeCurrency);
};

// One row of the session's offer inbox.
struct LiveOffer {
    QString offerId;
    std::optional<QString> title;
    Money listed;
    Money offer;
    std::optional<Money> counter;
    std::optional<qint64> quantity;
    std::optional<qint64> discountPercent;
    std::optional<qint64> attemptNo;
    std::optional<bool> clearsFloor;
    std::optional<qint64> waitingSeconds;
    QString status = QStringLiteral("pending");

    bool isPending() const { return status == QLatin1String("pending"); }
    static LiveOffer fromRow(const QJsonObject& row, const QString& planeCurrency);
};

// One chat message.
struct LiveMessage {
    QString id;
    QString authorName;
    bool isSeller = false;
    QString body;

    static LiveMessage fromRow(const QJsonObject& row);
};

// A listing that may be put in a live.
struct ShowableListing {
    QString id;
    QString title;
    std::optional<Money> price;

    static ShowableListing fromRow(const QJsonObject& row, const QString& planeCurrency);
};

// The LiveKit server address and the broadcaster's token for the session's room.
struct PublishGrant {
    QString serverUrl;
    QString token;
};

// The answer to one checked frame.
struct FrameVerdict {
    QString action = QStringLiteral("none");
    std::optional<QString> contactType;
    qint64 graceSeconds = 0;

    bool isWarning() const;
    bool isAttire() const;
    bool isSexual() const;
    // What was seen, in Spanish ("un número de teléfono").
    QString what() const;

    static FrameVerdict fromJson(const QJsonObject& o);
    static FrameVerdict paused();
};

struct RulesSection {
    QString title;
    QString tone = QStringLiteral("info"); // "ok", "warn", "stop"; anything else is info
    QStringList items;

    static RulesSection fromJson(const QJsonObject& o);
};

struct LiveRules {
    QString version;
    QString title;
    QList<RulesSection> sections;
    bool accepted = false;

    static LiveRules fromRow(const QJsonObject& row);
};

} // namespace zo
