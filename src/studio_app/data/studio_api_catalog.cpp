// The catalogue operations of StudioApi: variants, listing changes, photos, categories.
#include "data/studio_api.h"

#include "core/api_exception.h"
#include "core/json_read.h"
#include "core/remote_call.h"
#include "hosted/errors.h"

#include <QJsonArray>

namespace zo {

namespace {

const QString kListingId = QStringLiteral("p_listing_id");

} // namespace

// No listing id is sent: null filters and a false p_only_problems leave the request unnarrowed,
// and variantsOfListing picks the rows here. The cost therefore follows the size of the store, not
// that of the listing.
QCoro::Task<QList<Variant>> StudioApi::variants(QString listingId) const {
    const QJsonObject params{{QStringLiteral("p_query"), QJsonValue::Null},
                             {QStringLiteral("p_status"), QJsonValue::Null},
                             {QStringLiteral("p_only_problems"), false}};
    const QJsonValue reply = co_await call(QStringLiteral("seller_variants"), params);
    QList<Variant> variants = variantsOfListing(list(reply), listingId, currency());
    co_return variants;
}

QCoro::Task<> StudioApi::updateListing(QString listingId, std::optional<QString> title,
                                       std::optional<QString> description) const {
    QJsonObject params{{kListingId, listingId}};
    // A field not given leaves its key out altogether, while a given but empty text is still sent
    // as "". With the title "Mate" and no description, the object holds p_listing_id and p_title
    // only; with neither, the call still goes out with the id alone.
    if (title) {
        params.insert(QStringLiteral("p_title"), *title);
    }
    if (description) {
        params.insert(QStringLiteral("p_description"), *description);
    }
    co_await call(QStringLiteral("seller_update_listing"), params);
}

QCoro::Task<QList<BulkOutcome>> StudioApi::bulkUpdate(QList<VariantChange> changes, QString reason,
                                                      bool dryRun, bool allowLargeMoves) const {
    // This local hides the static method list, so the loop over the reply has to write
    // StudioApi::list in full.
    QJsonArray list;
    for (const VariantChange& change : changes) {
        list.append(change.toJson());
    }
    // A dry run takes the same path: the flag only travels with the request, and the rows are read
    // alike. Callers must remember which kind of run they asked for. An empty set of changes is
    // sent too, as an empty array.
    const QJsonObject params{{QStringLiteral("p_changes"), list},
                             {QStringLiteral("p_reason"), reason},
                             {QStringLiteral("p_dry_run"), dryRun},
                             {QStringLiteral("p_allow_large_moves"), allowLargeMoves}};
    const QJsonValue reply = co_await call(QStringLiteral("seller_bulk_update"), params);
    QList<BulkOutcome> outcomes;
    for (const QJsonObject& row : StudioApi::list(reply)) {
        outcomes << BulkOutcome::fromRow(row);
    }
    co_return outcomes;
}

QCoro::Task<QList<ListingPhoto>> StudioApi::listingMedia(QString listingId) const {
    const QJsonObject params{{kListingId, listingId}};
    const QJsonValue reply = co_await call(QStringLiteral("seller_listing_media"), params);
    QList<ListingPhoto> photos;
    for (const QJsonObject& row : list(reply)) {
        // A row whose kind is missing counts as another kind and is dropped before ListingPhoto
        // reads it; the rows that stay keep their order.
        if (jsonText(row.value(QStringLiteral("kind"))) == QLatin1String("image")) {
            photos << ListingPhoto::fromRow(row);
        }
    }
    co_return photos;
}

QCoro::Task<> StudioApi::addMedia(QString listingId, QString storagePath, QString mime) const {
    // Only the path is sent, not the picture: storing the bytes is the separate step
    // uploadListingObject. If this call fails, nothing here removes the stored object. The alt
    // text goes as an empty string, the duration and the poster as JSON null.
    const QJsonObject params{{kListingId, listingId},
                             {QStringLiteral("p_storage_path"), storagePath},
                             {QStringLiteral("p_kind"), QStringLiteral("image")},
                             {QStringLiteral("p_alt"), QString()},
                             {QStringLiteral("p_duration_seconds"), QJsonValue::Null},
                             {QStringLiteral("p_poster_path"), QJsonValue::Null},
                             {QStringLiteral("p_mime_type"), mime}};
    co_await call(QStringLiteral("seller_add_media"), params);
}

QCoro::Task<> StudioApi::removeMedia(QString mediaId) const {
    const QJsonObject params{{QStringLiteral("p_media_id"), mediaId}};
    co_await call(QStringLiteral("seller_remove_media"), params);
}

QCoro::Task<QList<QJsonObject>> StudioApi::categoryRows() const {
    // A table read, not a remote procedure, so it goes through remoteRows. The chained calls
    // change the query in place, and the move then hands it over, so it must not be used
    // afterwards.
    hosted::TableQuery query = db().from(QStringLiteral("categories"));
    query.select(QStringLiteral("id,slug,parent_id,label_key,position"))
        .order(QStringLiteral("position"), hosted::TableQuery::Order::descending,
               hosted::TableQuery::Nulls::last);
    const QJsonArray rows = co_await remoteRows(std::move(query));
    QList<QJsonObject> out = jsonList(rows);
    co_return out;
}

QCoro::Task<> StudioApi::uploadListingObject(QString path, QByteArray bytes, QString mime) const {
    // Storage requests do not pass through call, so their errors are turned into
    // SellerApiException here; callers can then handle a refused upload like a refused call. Other
    // exceptions pass through unchanged.
    try {
        const QString cacheSeconds = QStringLiteral("3600");
        // The false is what keeps an existing object from being replaced; a new photo therefore
        // needs a path of its own. The logo upload passes true in the same place.
        co_await db().storage().upload(kListingBucket, path, std::move(bytes), mime, false,
                                       cacheSeconds);
    } catch (const hosted::ServiceError& e) {
        throw SellerApiException(e.message());
    }
}

QCoro::Task<> StudioApi::removeListingObject(QString path) const {
    // The same translation as for the upload, which deleteBrandObject does not do: there the
    // storage error reaches the caller as it is.
    try {
        const QStringList paths{path};
        co_await db().storage().remove(kListingBucket, paths);
    } catch (const hosted::ServiceError& e) {
        throw SellerApiException(e.message());
    }
}

} // namespace zo
