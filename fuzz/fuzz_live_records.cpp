// The live session's JSON readers on arbitrary replies.
#include "fuzz_support.h"
#include "live/live_records.h"

#include <QJsonArray>

namespace {

// Hands the same object to every reader, whatever row it resembles, so each one also meets missing
// fields and wrong types. Each has its own tolerate call.
void readAll(const QJsonObject& row) {
    using namespace zo;
    const QString bob = QStringLiteral("BOB");
    fuzz::tolerate([&] { return LiveState::fromRow(row); });
    fuzz::tolerate([&] { return LiveProduct::fromRow(row, bob); });
    fuzz::tolerate([&] { return LiveOffer::fromRow(row, bob); });
    fuzz::tolerate([&] { return LiveMessage::fromRow(row); });
    fuzz::tolerate([&] { return ShowableListing::fromRow(row, bob); });
    fuzz::tolerate([&] { return FrameVerdict::fromJson(row); });
    fuzz::tolerate([&] { return RulesSection::fromJson(row); });
    fuzz::tolerate([&] { return LiveRules::fromRow(row); });
}

} // namespace

// Array elements are read one by one; an element that is not an object turns into an empty one,
// which tries the readers with no fields at all.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QJsonDocument doc = fuzz::jsonInput(data, size);
    if (doc.isObject())
        readAll(doc.object());
    else if (doc.isArray())
        for (const QJsonValue& v : doc.array())
            readAll(v.toObject());
    return 0;
}
