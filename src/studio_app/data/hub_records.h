// The store's recent lives and the seller's studio settings kept on the server, as the hub
// reads them.
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace zo {

// One past or current live of the store.
struct LiveSessionSummary {
    QString id;
    QString title;  // "" when null
    QString status; // "" when null; the set of values is the server's
    std::optional<QDateTime> startedAt;
    std::optional<QDateTime> endedAt;

    // Throws hosted::ReplyError when the row has no id.
    static LiveSessionSummary fromRow(const QJsonObject& row);
};

// Brand, watermark, safe zone and guides. Read leniently: a missing or null field takes its
// default.
struct StudioSettings {
    std::optional<QString> brandImagePath; // in the "seller-brand-public" bucket
    bool watermarkEnabled = true;
    QString watermarkPosition = QStringLiteral("bottom_right");
    QString watermarkSize = QStringLiteral("medium");
    int watermarkOpacity = 70; // percent
    QString safeZone = QStringLiteral("title_products");
    bool showGuides = true;

    // A value that is not an object gives the defaults.
    static StudioSettings fromJson(const QJsonValue& value);

    struct Changes {
        std::optional<bool> watermarkEnabled{};
        std::optional<QString> watermarkPosition{};
        std::optional<QString> watermarkSize{};
        std::optional<int> watermarkOpacity{};
        std::optional<QString> safeZone{};
        std::optional<bool> showGuides{};
    };
    // The logo path always stays: it changes only through its own call.
    StudioSettings copyWith(const Changes& changes) const;
    // The six editable keys; never the logo path.
    QJsonObject toJson() const;

    friend bool operator==(const StudioSettings&, const StudioSettings&) = default;
};

} // namespace zo
