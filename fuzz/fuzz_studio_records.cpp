// The studio's JSON readers on arbitrary replies: chat, moderation, products, lives, settings.
#include "data/chat_records.h"
#include "data/hub_records.h"
#include "data/studio_person.h"
#include "data/studio_product.h"
#include "fuzz_support.h"

#include <QJsonArray>

namespace {

// Offers one row to the ten record readers in turn. Each call sits in its own tolerate, so a
// reader that refuses with a std::exception does not keep the later ones from seeing the same row.
void readRow(const QJsonObject& row, const QDateTime& now) {
    using namespace zo;
    const QString bob = QStringLiteral("BOB");
    fuzz::tolerate([&] { return StudioPerson::from(row); });
    fuzz::tolerate([&] { return ChatProduct::fromJson(row, bob); });
    fuzz::tolerate([&] { return ChatLine::fromJson(row, bob, now); });
    fuzz::tolerate([&] { return ActivityItem::fromJson(row, now); });
    fuzz::tolerate([&] { return LiveKpis::fromReply(row); });
    fuzz::tolerate([&] { return QuickReply::fromJson(row); });
    fuzz::tolerate([&] { return Restriction::fromJson(row); });
    fuzz::tolerate([&] { return StudioProduct::fromRow(row, bob, now); });
    fuzz::tolerate([&] { return LiveProductStats::fromRow(row); });
    fuzz::tolerate([&] { return LiveSessionSummary::fromRow(row); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zo;
    const QJsonDocument doc = fuzz::jsonInput(data, size);
    // Input that does not parse leaves a null value here, so the whole-reply readers below are run
    // on null too.
    const QJsonValue reply = doc.isObject()  ? QJsonValue(doc.object())
                             : doc.isArray() ? QJsonValue(doc.array())
                                             : QJsonValue();
    // A fixed moment instead of the real clock, so that the same bytes take the same path on a
    // repeated run.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1765800000000);
    fuzz::tolerate([&] { return LiveChat::fromJson(reply, QStringLiteral("BOB"), now); });
    fuzz::tolerate([&] { return ModerationSummary::fromJson(reply); });
    fuzz::tolerate([&] { return StudioSettings::fromJson(reply); });
    if (reply.isObject())
        readRow(reply.toObject(), now);
    // toArray() is empty for an object or null, so this runs for array replies. An element that is
    // not an object becomes an empty row, which exercises the readers with no keys at all.
    for (const QJsonValue& v : reply.toArray())
        readRow(v.toObject(), now);
    return 0;
}
