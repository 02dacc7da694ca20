// A ZolvoSession configured for a running zolvo_devserver (the test fixture's ports
// and keys), with stores the test chooses or kept in memory.
#pragma once

#include "await.h"
#include "core/session.h"
#include "devserver_fixture.h"
#include "platform/prefs/prefs_store.h"
#include "platform/secrets/memory_secret_store.h"

#include <memory>

namespace zo::test {

inline ZolvoConfig devServerConfig(const zolvo::testing::DevServer& server) {
    ZolvoConfig::Fields f;
    f.controlUrl = server.controlUrl().toString();
    f.anonKey = server.controlApiKey();
    f.siteUrl = server.siteUrl().toString();
    f.siteDomain = QStringLiteral("zolvo.localhost");
    f.speedTestUrl = server.siteUrl().toString();
    f.planes.append(CountryPlane{QStringLiteral("BO"), QStringLiteral("Bolivia"),
                                 server.dataUrl().toString(), server.dataApiKey(),
                                 QStringLiteral("BOB")});
    return ZolvoConfig(f);
}

inline std::unique_ptr<ZolvoSession> startDevServerSession(const zolvo::testing::DevServer& server,
                                                           SessionServices services) {
    return await(ZolvoSession::start(devServerConfig(server), std::move(services)));
}

// The same with preferences and secrets kept in memory.
inline std::unique_ptr<ZolvoSession>
startDevServerSession(const zolvo::testing::DevServer& server) {
    SessionServices services;
    services.preferences = std::make_unique<platform::MemoryPrefsStore>();
    services.secrets = std::make_unique<platform::MemorySecretStore>();
    return startDevServerSession(server, std::move(services));
}

// Counts the calls the server received on a path since a sequence number.
inline int countCalls(const zolvo::testing::DevServer& server, const QString& path,
                      qint64 since = 0, const QString& userId = {}) {
    int n = 0;
    for (const QJsonValue& call : server.callLog(since)) {
        const QJsonObject c = call.toObject();
        if (c.value(QStringLiteral("path")).toString() == path &&
            (userId.isEmpty() || c.value(QStringLiteral("user_id")).toString() == userId)) {
            ++n;
        }
    }
    return n;
}

} // namespace zo::test
