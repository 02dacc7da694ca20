// StudioApi: the studio's backend calls on the current market's data plane. This file
// holds the frame (the remote call, the JSON reading helpers, the public storage URLs);
// the feature areas add their operations on top of it. Cheap and stateless: it holds
// the session and nothing else.
#pragma once

#include "core/money.h"
#include "data/chat_records.h"
#include "data/order_records.h"
#include "data/studio_product.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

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
    // The same call answering the reply's body undecoded, for list replies read by a
    // faster reader of their own.
    QCoro::Task<QByteArray> callBody(QString name, QJsonObject params = {}) const;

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

    // Products (studio_api_products.cpp).
    // The store's products in the backend's order.
    QCoro::Task<QList<StudioProduct>> products() const;
    // Publishes a new listing; its id. An empty answer fails like a refusal.
    QCoro::Task<QString> publishListing(QString categorySlug, QString description,
                                        qint64 priceMinor, qint64 stock, QString title) const;
    QCoro::Task<> archive(QString listingId) const;
    QCoro::Task<> setFeatured(QString listingId, bool featured) const;
    // The whole new set of tags.
    QCoro::Task<> setTags(QString listingId, QStringList tags) const;
    // Puts a product into the open live session, or takes it out.
    QCoro::Task<> setLiveProduct(QString sessionId, QString listingId, bool in) const;
    QCoro::Task<LiveProductStatsMap> liveProductStats(QString sessionId) const;

    // The studio state of a live session (studio_api_live_studio.cpp); no result is used.
    QCoro::Task<> setScene(QString sessionId, QString scene) const;
    QCoro::Task<> setOverlays(QString sessionId, QJsonObject overlays) const;
    // `mix`: the AudioMix JSON form.
    QCoro::Task<> setAudioMix(QString sessionId, QJsonObject mix) const;
    // `look`: the VideoLook JSON form.
    QCoro::Task<> setVideoLook(QString sessionId, QJsonObject look) const;
    QCoro::Task<> setPauseMessage(QString sessionId, QString message) const;

    // The live chat and its moderation (studio_api_chat.cpp; records in chat_records.h).
    // The last 80 lines of a live's chat with its figures, pinned line and events.
    QCoro::Task<LiveChat> liveChat(QString sessionId) const;
    // The new message's id when the backend answers it as a text; otherwise none.
    QCoro::Task<std::optional<QString>> sendMessage(QString sessionId, QString body,
                                                    std::optional<QString> listingId = {}) const;
    // Hides a message for everyone.
    QCoro::Task<> hideMessage(QString messageId) const;
    QCoro::Task<> pinMessage(QString messageId, bool pin) const;
    QCoro::Task<ModerationSummary> moderationSummary() const;
    // Mutes ("muted") or blocks ("blocked") the author of a message; a mute lasts 10 minutes.
    QCoro::Task<> restrictAuthor(QString messageId, QString kind) const;
    QCoro::Task<QList<QuickReply>> quickReplies() const;
    // A new reply without an id; otherwise changes the reply with that id.
    QCoro::Task<> saveQuickReply(std::optional<QString> id, QString body) const;
    QCoro::Task<> deleteQuickReply(QString id) const;
    QCoro::Task<QStringList> blockedWords() const;
    QCoro::Task<> setBlockedWord(QString word, bool blocked) const;
    // The muted and blocked users.
    QCoro::Task<QList<Restriction>> restrictions() const;
    QCoro::Task<> liftRestriction(QString globalUserId) const;
    QCoro::Task<> setModerationMode(bool on) const;

    // Orders (studio_api_orders.cpp; records in order_records.h).
    // The store's orders of the last `days` days (at most 180), in the backend's order.
    QCoro::Task<QList<StudioOrder>> orders(int days) const;
    // `number` may be empty; no `url` clears the link.
    QCoro::Task<> setTracking(QString orderId, QString number, std::optional<QString> url) const;
    // `to`: "preparing", "shipped" or "ready_for_pickup".
    QCoro::Task<> advanceOrder(QString orderId, QString to) const;
    QCoro::Task<> reportPayment(QString orderId, std::optional<QString> note) const;
    QCoro::Task<> cancelOrder(QString orderId, QString reason) const;

    // The studio hub's calls (studio_api_hub.cpp; records in hub_records.h).
    // The store's 40 most recent lives, newest first.
    QCoro::Task<QList<LiveSessionSummary>> liveSessions() const;
    // A null or non-object answer gives the defaults.
    QCoro::Task<StudioSettings> settings() const;
    QCoro::Task<> saveSettings(StudioSettings settings) const;

private:
    ZolvoSession* m_session;
};

} // namespace zo
