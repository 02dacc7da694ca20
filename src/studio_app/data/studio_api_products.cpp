// The product operations of StudioApi.
#include "data/studio_api.h"

#include "core/api_exception.h"
#include "core/json_read.h"
#include "core/session.h"
#include "hosted/clock.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <exception>
#include <utility>

namespace zo {

namespace {

// Shared by the operations on one existing listing, so that they all send the same key.
const QString kListingId = QStringLiteral("p_listing_id");
// From this many rows on, the product records are built off the UI thread.
constexpr qsizetype kRecordsOnWorker = 2000;

} // namespace

// Small replies are built in place and large ones on a worker, both through the same lambda, so
// the two ways give equal records. The order of the rows is kept.
QCoro::Task<QList<StudioProduct>> StudioApi::products() const {
    const QJsonValue reply = co_await call(QStringLiteral("studio_products"));
    // The time and the currency are read here, on the calling side, once for the whole list. Rows
    // without a readable created_at therefore share one time.
    const QDateTime now = m_session->clock().now().toLocalTime();
    const QString planeCurrency = currency();
    // Captures copies only, neither `this` nor the session, because it may run on another thread
    // after this frame is suspended.
    auto build = [reply, planeCurrency, now] {
        QList<StudioProduct> products;
        for (const QJsonObject& row : list(reply)) {
            products << StudioProduct::fromRow(row, planeCurrency, now);
        }
        return products;
    };
    // 1999 rows are built here and 2000 go to the worker. A reply that is not an array also stays
    // here, since it has no rows to count.
    if (!reply.isArray() || reply.toArray().size() < kRecordsOnWorker) {
        QList<StudioProduct> products = build();
        co_return products;
    }
    // A large store's records are built on a worker, so that the screen keeps turning; a
    // reading failure comes back to be raised here.
    auto building =
        QtConcurrent::run([build]() -> std::pair<QList<StudioProduct>, std::exception_ptr> {
            // The exception is carried as a value because QtConcurrent would otherwise hand a
            // foreign exception type over as QUnhandledException, and callers could not catch it
            // by its own type.
            try {
                return {build(), nullptr};
            } catch (...) {
                return {{}, std::current_exception()};
            }
        });
    auto built = co_await std::move(building);
    // Must come before the list is used: after a failure the first member is just an empty list,
    // which would look like a store without products.
    if (built.second)
        std::rethrow_exception(built.second);
    QList<StudioProduct> products = std::move(built.first);
    co_return products;
}

// The title is the last of three text parameters, so swapped arguments would still compile.
// Condition, pickup, shipping, the comparison price and the limit per buyer are not choices of the
// caller: the request fixes them.
QCoro::Task<QString> StudioApi::publishListing(QString categorySlug, QString description,
                                               qint64 priceMinor, qint64 stock,
                                               QString title) const {
    const QJsonObject params{{QStringLiteral("p_title"), title},
                             {QStringLiteral("p_description"), description},
                             {QStringLiteral("p_category_slug"), categorySlug},
                             {QStringLiteral("p_price_minor"), priceMinor},
                             {QStringLiteral("p_stock"), stock},
                             {QStringLiteral("p_condition"), QStringLiteral("new")},
                             {QStringLiteral("p_compare_at_minor"), QJsonValue::Null},
                             {QStringLiteral("p_free_shipping"), false},
                             {QStringLiteral("p_pickup_available"), true},
                             {QStringLiteral("p_max_per_buyer"), QJsonValue::Null}};
    const QJsonValue reply = co_await call(QStringLiteral("publish_listing"), params);
    const QList<QJsonObject> rows = list(reply);
    // No rows and an empty listing_id both end as an empty id.
    const QString id =
        rows.isEmpty() ? QString() : jsonText(rows.first().value(QStringLiteral("listing_id")));
    // A call that succeeded but named no listing counts as a failure, so a caller that gets a
    // result has a non-empty id.
    if (id.isEmpty()) {
        throw SellerApiException(QObject::tr("No se pudo publicar el producto."));
    }
    co_return id;
}

QCoro::Task<> StudioApi::archive(QString listingId) const {
    const QJsonObject params{{kListingId, listingId}};
    co_await call(QStringLiteral("studio_archive_listing"), params);
}

QCoro::Task<> StudioApi::setFeatured(QString listingId, bool featured) const {
    const QJsonObject params{{kListingId, listingId}, {QStringLiteral("p_featured"), featured}};
    co_await call(QStringLiteral("studio_set_featured"), params);
}

// Sends the full list of tags in one array; an empty list goes out as an empty array, not as null.
QCoro::Task<> StudioApi::setTags(QString listingId, QStringList tags) const {
    const QJsonObject params{{kListingId, listingId},
                             {QStringLiteral("p_tags"), QJsonArray::fromStringList(tags)}};
    co_await call(QStringLiteral("studio_set_tags"), params);
}

QCoro::Task<> StudioApi::setLiveProduct(QString sessionId, QString listingId, bool in) const {
    const QJsonObject params{{QStringLiteral("p_session_id"), sessionId},
                             {kListingId, listingId},
                             {QStringLiteral("p_in"), in}};
    co_await call(QStringLiteral("studio_set_live_product"), params);
}

// Turns the rows into a map by listing id, so their order in the reply is lost except for deciding
// between duplicates.
QCoro::Task<LiveProductStatsMap> StudioApi::liveProductStats(QString sessionId) const {
    const QJsonObject params{{QStringLiteral("p_session_id"), sessionId}};
    const QJsonValue reply = co_await call(QStringLiteral("studio_live_product_stats"), params);
    LiveProductStatsMap stats;
    for (const QJsonObject& row : list(reply)) {
        const QString id = jsonText(row.value(QStringLiteral("listing_id")));
        // Rows without an id are skipped, and of two rows with the same id the first one stays.
        // Skipped rows are not parsed, so their other fields cannot fail the read.
        if (!id.isEmpty() && !stats.contains(id)) {
            stats.insert(id, LiveProductStats::fromRow(row));
        }
    }
    co_return stats;
}

} // namespace zo
