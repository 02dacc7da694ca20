// Notification texts: the site's template dictionary and the notification rows, both from
// outside, on arbitrary JSON.
#include "fuzz_support.h"
#include "notifications/notification_feed.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zo;
    const QJsonDocument doc = fuzz::jsonInput(data, size);
    if (!doc.isObject())
        return 0;
    const QJsonObject all = doc.object();
    // {"texts": {...}, "key": "notify.a.b", "params": {...}, "row": {...}}
    const QJsonObject texts = all.value(QLatin1String("texts")).toObject();
    const QJsonObject params = all.value(QLatin1String("params")).toObject();
    (void)templateText(texts, all.value(QLatin1String("key")).toString(), params);
    fuzz::tolerate([&] {
        return StudioNotification::fromRow(all.value(QLatin1String("row")).toObject(), texts,
                                           QDateTime::fromMSecsSinceEpoch(1765800000000));
    });
    return 0;
}
