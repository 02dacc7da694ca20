/*
 * Builds product and live-statistics values from single JSON rows and answers simple questions
 * about a product. Reading goes through RowReader, under a name that identifies the record.
 * StudioApi calls the two fromRow functions once per accepted row and passes in the plane's
 * currency and the time, so nothing here depends on a session or a clock.
 */
#include "data/studio_product.h"

#include "core/json_read.h"
#include "core/reply_failures.h"

#include <QJsonValue>

namespace zo {

namespace {

// An amount in minor units when the key holds one, in the row's currency.
std::optional<Money> amount(const RowReader& r, const QString& key, const QString& currency) {
    // A key without a value means no amount, which stays distinct from an amount of zero.
    if (!r.has(key)) {
        return std::nullopt;
    }
    return Money::parse(r.value(key), currency);
}

} // namespace

bool StudioProduct::showable() const {
    return status == QLatin1String("active") && moderated;
}

QString StudioProduct::shortId() const {
    if (!slug.isEmpty()) {
        return slug.toUpper();
    }
    // For example, without a slug the id "a1b2c3d4-e5f6" gives "A1B2C3D4"; an id shorter than 8
    // characters is used whole.
    return id.left(8).toUpper();
}

std::optional<QString> StudioProduct::cover() const {
    if (images.isEmpty()) {
        return std::nullopt;
    }
    return images.first();
}

StudioProduct StudioProduct::fromRow(const QJsonObject& row, const QString& planeCurrency,
                                     const QDateTime& now) {
    const RowReader r(row, QStringLiteral("StudioProduct"));
    // Settled before any amount is read, because the price, the compare-at price and the offer
    // price all use it.
    const QString currency = r.optText(QStringLiteral("currency")).value_or(planeCurrency);
    StudioProduct p;
    p.id = r.idText(QStringLiteral("id"));
    // A product must have an id, since later operations address the listing by it; an empty one is
    // refused like a missing one.
    if (p.id.isEmpty()) {
        throwMalformedReply(QStringLiteral("StudioProduct: \"id\" is missing"));
    }
    p.slug = r.text(QStringLiteral("slug"));
    p.title = r.text(QStringLiteral("title"));
    p.description = r.text(QStringLiteral("description"));
    p.status = r.text(QStringLiteral("status"));
    p.moderated = r.flag(QStringLiteral("moderated"));
    p.categorySlug = r.optText(QStringLiteral("category_slug"));
    p.categoryKey = r.optText(QStringLiteral("category_key"));
    p.parentCategoryKey = r.optText(QStringLiteral("parent_category_key"));
    p.featured = r.flag(QStringLiteral("featured"));
    p.tags = r.texts(QStringLiteral("tags"));
    p.price = amount(r, QStringLiteral("price_minor"), currency);
    p.compareAt = amount(r, QStringLiteral("compare_at_minor"), currency);
    // Without an offer both offer fields stay empty. An offer that is present but not an object
    // fails the whole row.
    if (r.has(QStringLiteral("offer"))) {
        const QJsonValue offer = r.value(QStringLiteral("offer"));
        if (!offer.isObject()) {
            throwMalformedReply(QStringLiteral("StudioProduct: \"offer\" is not an object"));
        }
        const RowReader o(offer.toObject(), QStringLiteral("StudioProduct.offer"));
        // The offer's amount takes the product's currency; a currency inside the offer object is
        // not consulted.
        p.offerPrice = amount(o, QStringLiteral("price_minor"), currency);
        p.offerEndsAt = o.optTimestamp(QStringLiteral("ends_at"));
    }
    p.stock = r.integer(QStringLiteral("stock"));
    p.variantCount = r.integer(QStringLiteral("variant_count"));
    p.images = r.texts(QStringLiteral("images"));
    p.liveViews = r.integer(QStringLiteral("live_views"));
    p.liveViewsWeek = r.integer(QStringLiteral("live_views_week"));
    p.liveViewsPrevWeek = r.integer(QStringLiteral("live_views_prev_week"));
    p.liveSales = r.integer(QStringLiteral("live_sales"));
    // With this fallback createdAt is always filled, so a product without a creation time appears
    // as created just now.
    p.createdAt = r.optTimestamp(QStringLiteral("created_at")).value_or(now);
    return p;
}

LiveProductStats LiveProductStats::fromRow(const QJsonObject& row) {
    const RowReader r(row, QStringLiteral("LiveProductStats"));
    LiveProductStats s;
    // Stays empty when the row has no pin time.
    s.pinnedAt = r.optTimestamp(QStringLiteral("pinned_at"));
    s.carts = r.integer(QStringLiteral("carts"));
    s.purchases = r.integer(QStringLiteral("purchases"));
    s.imagePath = r.optText(QStringLiteral("image_path"));
    return s;
}

} // namespace zo
