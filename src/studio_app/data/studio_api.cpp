/*
 * Gives the feature operations their shared base: remote calls go through the session's current
 * client, and the reply values are read into lists, money and times. The plane, its currency and
 * the clock are asked of the session at each use and kept nowhere here, so what an operation reads
 * after a co_await belongs to the plane current by then. The session is held by plain pointer, and
 * tasks that use this object after a wait need both it and the session still alive.
 */
#include "data/studio_api.h"

#include "core/json_read.h"
#include "core/remote_call.h"
#include "core/session.h"

namespace zo {

StudioApi::StudioApi(ZolvoSession& session)
    : m_session(&session) {}

hosted::ServiceClient& StudioApi::db() const {
    return m_session->country();
}

// Not a coroutine itself: the client is picked when the call is made, and the moved arguments
// belong to the task that remoteCall returns.
QCoro::Task<QJsonValue> StudioApi::call(QString name, QJsonObject params) const {
    return remoteCall(db(), std::move(name), std::move(params));
}

QCoro::Task<QByteArray> StudioApi::callBody(QString name, QJsonObject params) const {
    return remoteCallBody(db(), std::move(name), std::move(params));
}

QList<QJsonObject> StudioApi::list(const QJsonValue& value) {
    return jsonList(value);
}

Money StudioApi::m(const QJsonValue& value, const std::optional<QString>& currency) const {
    // The parameter hides the method of the same name, hence `this->`.
    return Money::parse(value, currency.value_or(this->currency()));
}

std::optional<Money> StudioApi::mn(const QJsonValue& value,
                                   const std::optional<QString>& currency) const {
    if (value.isNull() || value.isUndefined()) {
        return std::nullopt;
    }
    return m(value, currency);
}

// The fallback hides a bad timestamp; use tn where the caller must tell it from a real one.
QDateTime StudioApi::t(const QJsonValue& value) const {
    if (const auto parsed = parseTimestamp(jsonText(value))) {
        return *parsed;
    }
    return m_session->clock().now().toLocalTime();
}

std::optional<QDateTime> StudioApi::tn(const QJsonValue& value) {
    if (value.isNull() || value.isUndefined()) {
        return std::nullopt;
    }
    return parseTimestamp(jsonText(value));
}

QString StudioApi::planeUrl() const {
    return m_session->plane().url;
}

QString StudioApi::currency() const {
    return m_session->plane().currency;
}

QString StudioApi::publicUrl(const QString& bucket, const QString& path) const {
    return planeUrl() + QStringLiteral("/storage/v1/object/public/") + bucket + QLatin1Char('/') +
           path;
}

std::optional<QString> StudioApi::listingImage(const std::optional<QString>& path) const {
    // Only an absent path gives none: an empty one still gives a URL, ending in
    // "/listing-media-public/".
    if (!path) {
        return std::nullopt;
    }
    return publicUrl(kListingBucket, *path);
}

std::optional<QString> StudioApi::brandImageUrl(const std::optional<QString>& path) const {
    if (!path) {
        return std::nullopt;
    }
    return publicUrl(kBrandBucket, *path);
}

} // namespace zo
