// The studio hub's calls: the store's recent lives and the server-side studio settings.
#include "data/hub_records.h"
#include "data/studio_api.h"

#include <QJsonObject>

namespace zo {

QCoro::Task<QList<LiveSessionSummary>> StudioApi::liveSessions() const {
    // Built before the co_await: g++ 12 cannot hold string-literal braces inside one.
    QJsonObject params;
    params.insert(QStringLiteral("p_limit"), 40);
    const QJsonValue rows = co_await call(QStringLiteral("studio_live_sessions"), params);
    QList<LiveSessionSummary> sessions;
    for (const QJsonObject& row : list(rows))
        sessions.append(LiveSessionSummary::fromRow(row));
    co_return sessions;
}

QCoro::Task<StudioSettings> StudioApi::settings() const {
    co_return StudioSettings::fromJson(co_await call(QStringLiteral("studio_settings")));
}

QCoro::Task<> StudioApi::saveSettings(StudioSettings settings) const {
    QJsonObject params;
    params.insert(QStringLiteral("p"), settings.toJson());
    co_await call(QStringLiteral("studio_save_settings"), params);
}

} // namespace zo
