/*
 * Turns JSON from the server into plain values for the studio hub, and the editable settings back
 * into JSON. StudioApi's hub calls drive it: each row of recent lives goes through one fromRow,
 * while the settings are read by fromJson and sent back through toJson. The two readers differ in
 * strictness: a live without an id fails, but a settings field that cannot be used quietly keeps
 * its default. An edit goes through copyWith, which leaves the original value untouched.
 */
#include "data/hub_records.h"

#include "core/json_read.h"
#include "data/studio_api.h"

#include <cmath>
#include <limits>

namespace zo {

namespace {

QString textOr(const QJsonObject& o, const char* key, const QString& fallback) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : fallback;
}

// Only the JSON value false switches these off.
bool unlessFalse(const QJsonObject& o, const char* key) {
    // A missing key, null, 0 or the text "false" is not a JSON boolean, so each of them counts as
    // true.
    const QJsonValue v = o.value(QLatin1String(key));
    return !(v.isBool() && !v.toBool());
}

} // namespace

LiveSessionSummary LiveSessionSummary::fromRow(const QJsonObject& row) {
    const RowReader r(row, QStringLiteral("LiveSessionSummary"));
    LiveSessionSummary s;
    s.id = r.requiredText(QStringLiteral("id"));
    s.title = r.text(QStringLiteral("title"));
    s.status = r.text(QStringLiteral("status"));
    s.startedAt = StudioApi::tn(row.value(QStringLiteral("started_at")));
    // An end time that is null, absent or unreadable leaves the field empty and does not fail the
    // row.
    s.endedAt = StudioApi::tn(row.value(QStringLiteral("ended_at")));
    return s;
}

StudioSettings StudioSettings::fromJson(const QJsonValue& value) {
    StudioSettings s;
    if (!value.isObject())
        return s;
    const QJsonObject o = value.toObject();
    const QJsonValue path = o.value(QStringLiteral("brand_image_path"));
    if (path.isString())
        s.brandImagePath = path.toString();
    s.watermarkEnabled = unlessFalse(o, "watermark_enabled");
    // The fallback is the member's own initial value, so the defaults are kept in one place, the
    // struct.
    s.watermarkPosition = textOr(o, "watermark_position", s.watermarkPosition);
    s.watermarkSize = textOr(o, "watermark_size", s.watermarkSize);
    const QJsonValue opacity = o.value(QStringLiteral("watermark_opacity"));
    if (opacity.isDouble()) {
        // The fraction is dropped, so 70.9 becomes 70. The range is checked before the cast
        // because converting a double that does not fit an int is undefined; such a number leaves
        // the default of 70. Nothing here limits the value to 0 to 100.
        const double n = std::trunc(opacity.toDouble());
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
            s.watermarkOpacity = int(n);
    }
    s.safeZone = textOr(o, "safe_zone", s.safeZone);
    s.showGuides = unlessFalse(o, "show_guides");
    return s;
}

StudioSettings StudioSettings::copyWith(const Changes& c) const {
    // Starting from a full copy is what carries brandImagePath over, as Changes has no field for
    // it.
    StudioSettings s = *this;
    s.watermarkEnabled = c.watermarkEnabled.value_or(watermarkEnabled);
    s.watermarkPosition = c.watermarkPosition.value_or(watermarkPosition);
    s.watermarkSize = c.watermarkSize.value_or(watermarkSize);
    s.watermarkOpacity = c.watermarkOpacity.value_or(watermarkOpacity);
    s.safeZone = c.safeZone.value_or(safeZone);
    s.showGuides = c.showGuides.value_or(showGuides);
    return s;
}

QJsonObject StudioSettings::toJson() const {
    return {{QStringLiteral("watermark_enabled"), watermarkEnabled},
            {QStringLiteral("watermark_position"), watermarkPosition},
            {QStringLiteral("watermark_size"), watermarkSize},
            {QStringLiteral("watermark_opacity"), watermarkOpacity},
            {QStringLiteral("safe_zone"), safeZone},
            {QStringLiteral("show_guides"), showGuides}};
}

} // namespace zo
