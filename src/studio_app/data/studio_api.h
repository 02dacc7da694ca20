// StudioApi: the studio's backend calls on the current market's data plane. This file
// holds the frame (the remote call, the JSON reading helpers, the public storage URLs);
// the feature areas add their operations on top of it. Cheap and stateless: it holds
// the session and nothing else.
#pragma once

#include "core/money.h"
#include "data/analytics_records.h"
#include "data/catalog_records.h"
#include "data/chat_records.h"
#include "data/offer_records.h"
#include "data/order_records.h"
#include "data/studio_product.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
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

    // The catalogue's calls (studio_api_catalog.cpp; records in catalog_records.h).
    // The variants of one listing, in the backend's order (seller_variants answers the
    // whole store's; the others are dropped).
    QCoro::Task<QList<Variant>> variants(QString listingId) const;
    // Only the fields given are sent; a changed title of an active listing sends it back to
    // review.
    QCoro::Task<> updateListing(QString listingId, std::optional<QString> title,
                                std::optional<QString> description) const;
    // One outcome row per change; the backend decides each change on its own.
    QCoro::Task<QList<BulkOutcome>> bulkUpdate(QList<VariantChange> changes, QString reason,
                                               bool dryRun, bool allowLargeMoves) const;
    // The listing's photos in order (media of other kinds are skipped).
    QCoro::Task<QList<ListingPhoto>> listingMedia(QString listingId) const;
    // Attaches a stored image to the listing.
    QCoro::Task<> addMedia(QString listingId, QString storagePath, QString mime) const;
    QCoro::Task<> removeMedia(QString mediaId) const;
    // The market's categories table: id, slug, parent_id, label_key, position, by position
    // descending with nulls last.
    QCoro::Task<QList<QJsonObject>> categoryRows() const;
    // Listing photos in storage: a refusal raises SellerApiException with the service's
    // message. Upload never overwrites.
    QCoro::Task<> uploadListingObject(QString path, QByteArray bytes, QString mime) const;
    QCoro::Task<> removeListingObject(QString path) const;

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

    // Buyer price offers (studio_api_offers.cpp; records in offer_records.h). Amounts are sent
    // as 64-bit minor units, clamped.
    QCoro::Task<OffersBoard> liveOffers(QString sessionId) const;
    // The same, reading anew only the offers that changed since the cache's last reply.
    QCoro::Task<OffersBoard> liveOffers(QString sessionId, std::shared_ptr<OfferCache> cache) const;
    QCoro::Task<> answerOffer(QString offerId, bool accept) const;
    QCoro::Task<> counterOffer(QString offerId, Money amount) const;
    QCoro::Task<> setOfferSellerNote(QString offerId, QString note) const;
    QCoro::Task<BuyerCard> buyerCard(QString offerId) const;
    // The first element of the list reply; an empty object when the list is empty.
    QCoro::Task<QJsonObject> offerInsights(int days) const;
    QCoro::Task<OfferRules> offerRules() const;
    QCoro::Task<> saveOfferRules(OfferRules rules) const;
    QCoro::Task<> createPriceOffer(QString listingId, Money price, int minutes) const;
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

    // A live's analytics (studio_api_analytics.cpp; records in analytics_records.h).
    QCoro::Task<LiveAnalytics> analytics(QString sessionId) const;
    // The channel logo (studio_api_brand.cpp). Uploads the bytes ("png" or "jpg") to the
    // brand bucket under "<user id>/logo-<ms>.<ext>" and makes it the store's logo; the new
    // path. A storage refusal raises SellerApiException "No se pudo subir el logo: …".
    QCoro::Task<QString> uploadBrandImage(QByteArray bytes, QString ext) const;
    // Clears the store's logo; the stored object stays.
    QCoro::Task<> removeBrandImage() const;
    // Deletes an object of the brand bucket (a logo that was replaced).
    QCoro::Task<> deleteBrandObject(QString path) const;

private:
    ZolvoSession* m_session;
};

} // namespace zo
