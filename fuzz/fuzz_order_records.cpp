// The orders reply's two readers on arbitrary bytes: the one over Qt's JSON and the one that
// reads the body with simdjson must read the same records, or both refuse (the body reader
// may also refuse what is not JSON but Qt lets through).
#include "data/order_records.h"
#include "fuzz_support.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdlib>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zo;
    const QByteArray body =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1765800000000);
    const QString bob = QStringLiteral("BOB");
    std::optional<QList<StudioOrder>> byQt;
    std::optional<QList<StudioOrder>> byBody;
    // As the call frame decodes a reply: wrapped, so that scalars read too.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson("[" + body + "]", &error);
    const bool blank = body.trimmed().isEmpty();
    try {
        if (blank)
            byQt = QList<StudioOrder>();
        else if (error.error == QJsonParseError::NoError && doc.array().size() == 1)
            byQt = ordersFromJson(doc.array().first(), bob, now);
    } catch (const std::exception&) {
    }
    try {
        byBody = ordersFromBody(body, bob, now);
    } catch (const std::exception&) {
    }
    // The body reader is the stricter one: simdjson refuses what JSON does not allow and
    // Qt's reader lets through (raw control characters, numbers such as ".5"). What it reads,
    // it reads as the other does.
    if (byBody && byQt != byBody)
        std::abort();
    return 0;
}
