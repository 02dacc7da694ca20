// The store's products as the studio reads them, and the numbers of one product in one live.
// Both are plain values built from one JSON row; a key of the wrong JSON type fails the read
// (hosted::ReplyError).
#pragma once

#include "core/money.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace zo {

// One listing of the seller's store (a row of studio_products).
struct StudioProduct {
    QString id;
    QString slug;
    QString title;
    QString description;
    QString status; // active, pending_review, paused, rejected, draft
    bool moderated = false;
    std::optional<QString> categorySlug;
    std::optional<QString> categoryKey;
    std::optional<QString> parentCategoryKey;
    bool featured = false;
    QStringList tags;
    std::optional<Money> price;
    std::optional<Money> compareAt;
    std::optional<Money> offerPrice; // an active price offer
    std::optional<QDateTime> offerEndsAt;
    qint64 stock = 0;
    qint64 variantCount = 0;
    QStringList images; // storage paths in listing-media-public; the first is the cover
    qint64 liveViews = 0;
    qint64 liveViewsWeek = 0;
    qint64 liveViewsPrevWeek = 0;
    qint64 liveSales = 0;
    QDateTime createdAt; // local time

    // Active and moderated: only these can be put into a live.
    bool showable() const;
    // The slug in upper case; without a slug, the first 8 characters of the id.
    QString shortId() const;
    // The cover's storage path, none without images.
    std::optional<QString> cover() const;

    // `planeCurrency` stands in where the row has no currency; `now` where it has no
    // readable created_at.
    static StudioProduct fromRow(const QJsonObject& row, const QString& planeCurrency,
                                 const QDateTime& now);

    friend bool operator==(const StudioProduct&, const StudioProduct&) = default;
};

// The numbers of one product in one live session, keyed by listing id.
struct LiveProductStats {
    std::optional<QDateTime> pinnedAt;
    qint64 carts = 0;
    qint64 purchases = 0;
    std::optional<QString> imagePath;

    friend bool operator==(const LiveProductStats&, const LiveProductStats&) = default;
    static LiveProductStats fromRow(const QJsonObject& row);
};

using LiveProductStatsMap = QMap<QString, LiveProductStats>;

} // namespace zo
