// LiveApi: the studio's access to one live session on the current market's data
// plane. Remote procedure calls go through the session's data-plane client (a refusal
// becomes SellerApiException with the server's message and hint); the live-token and
// live-frame-check functions are plain HTTP requests made here with this object's
// own HTTP client.
#pragma once

#include "live/live_records.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace zo::hosted {
class HttpClient;
class ServiceClient;
} // namespace zo::hosted

namespace zo {

class ZolvoSession;

class LiveApi : public QObject {
    Q_OBJECT

public:
    struct Options {
        std::chrono::milliseconds grantTimeout = std::chrono::seconds(20);
        std::chrono::milliseconds frameCheckTimeout = std::chrono::seconds(30);
    };

    explicit LiveApi(ZolvoSession& session, QObject* parent = nullptr);
    LiveApi(ZolvoSession& session, Options options, QObject* parent = nullptr);
    ~LiveApi() override;

    ZolvoSession& session() const { return *m_session; }

    // The call frame.
    hosted::ServiceClient& db() const;
    QCoro::Task<QJsonValue> call(QString name, QJsonObject params = {});
    static QList<QJsonObject> list(const QJsonValue& value);

    // Remote procedure calls (id: the live session id).
    QCoro::Task<QString> scheduleNow(QString title, QStringList listingIds);
    QCoro::Task<> useDesktopCamera(QString id);
    QCoro::Task<> goOnAir(QString id);
    QCoro::Task<> end(QString id);
    QCoro::Task<> cancel(QString id);
    QCoro::Task<std::optional<LiveState>> state(QString id);
    QCoro::Task<QList<LiveProduct>> products(QString id);
    QCoro::Task<QList<LiveOffer>> inbox(QString id);
    QCoro::Task<QList<LiveMessage>> messages(QString id);
    QCoro::Task<> pin(QString id, QString listingId);
    QCoro::Task<> unpin(QString id);
    QCoro::Task<std::optional<LiveRules>> rules();
    QCoro::Task<> acceptRules(QString version);
    // The reason the seller may not go live; none when not on hold.
    QCoro::Task<std::optional<QString>> holdReason();

    // Table reads.
    // The store's display name ("" when null); none when the seller has no store here.
    QCoro::Task<std::optional<QString>> storeName();
    QCoro::Task<QList<ShowableListing>> showableListings();

    // Functions.
    // Throws SellerApiException for a refusal or a grant that is not the broadcaster's.
    QCoro::Task<PublishGrant> publishGrant(QString id);
    // Never fails: none on any failure; "paused" while the checking service is paused.
    QCoro::Task<std::optional<FrameVerdict>> checkFrame(QString id, QString imageBase64);

private:
    struct FunctionAnswer {
        int status = 0;
        QByteArray body;
    };
    QCoro::Task<FunctionAnswer> function(QString name, QJsonObject body,
                                         std::chrono::milliseconds timeout);
    QString planeCurrency() const;

    ZolvoSession* m_session;
    Options m_options;
    std::unique_ptr<hosted::HttpClient> m_http;
};

} // namespace zo
