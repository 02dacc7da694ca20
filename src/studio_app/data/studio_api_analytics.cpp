// The analytics operation of StudioApi.
#include "data/studio_api.h"

namespace zo {

// The currency is read once the reply is in, so amounts without one take the plane current then.
QCoro::Task<LiveAnalytics> StudioApi::analytics(QString sessionId) const {
    const QJsonObject params{{QStringLiteral("p_session_id"), sessionId}};
    const QJsonValue reply = co_await call(QStringLiteral("studio_live_analytics"), params);
    co_return LiveAnalytics::fromJson(reply, currency());
}

} // namespace zo
