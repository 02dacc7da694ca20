// StudioApi: the studio's backend calls on the current market's data plane. This file
// holds the frame (the remote call, the JSON reading helpers, the public storage URLs);
// the feature areas add their operations on top of it. Cheap and stateless: it holds
// the session and nothing else.
#pragma once

#include "core/money.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace zo::hosted {
class ServiceClient;
}

namespace zo {

class ZolvoSession;
struct LiveSessionSummary;
struct StudioSettings;

class StudioApi {
public:
    static inline const QString kListingBucket = QStringLiteral("listing-media-public");
    static inline const QString kBrandBucket = QStringLiteral("seller-brand-public");

    explicit StudioApi(ZolvoSession& session);

    ZolvoSession& session() const { return *m_session; }
    // The client of the current plane, read at the moment of use.
    hosted::ServiceClient& db() const;

    // A remote procedure call; a refusal becomes SellerApiException(message, hint),
    // other failures pass through.
    QCoro::Task<QJsonValue> call(QString name, QJsonObject params = {}) const;

    // The value as a list of objects; anything but an array gives an empty list.
    static QList<QJsonObject> list(const QJsonValue& value);
    // Money.parse with the given currency, or the current plane's.
    Money m(const QJsonValue& value, const std::optional<QString>& currency = std::nullopt) const;
    // None when the value is null or absent; otherwise as m.
    std::optional<Money> mn(const QJsonValue& value,
                            const std::optional<QString>& currency = std::nullopt) const;
    // A timestamp in local time; the current local time when it does not parse.
    QDateTime t(const QJsonValue& value) const;
    // A timestamp in local time; none when absent or when it does not parse.
    static std::optional<QDateTime> tn(const QJsonValue& value);

    QString planeUrl() const;
    QString currency() const;
    // <planeUrl>/storage/v1/object/public/<bucket>/<path>, joined as plain text.
    QString publicUrl(const QString& bucket, const QString& path) const;
    std::optional<QString> listingImage(const std::optional<QString>& path) const;
    std::optional<QString> brandImageUrl(const std::optional<QString>& path) const;

    // The studio hub's calls (data/hub_records.h).
    // The store's 40 most recent lives, newest first.
    QCoro::Task<QList<LiveSessionSummary>> liveSessions() const;
    // A null or non-object answer gives the defaults.
    QCoro::Task<StudioSettings> settings() const;
    QCoro::Task<> saveSettings(StudioSettings settings) const;

private:
    ZolvoSession* m_session;
};

} // namespace zo
