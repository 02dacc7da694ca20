// A studio signed in on a real zolvo_devserver: the session, its live API, the studio
// preferences in a file of their own and the hub, with the periodic jobs on tickers nobody
// fires. For tests that link devserver_fixture.
#pragma once

#include "await.h"
#include "devserver_fixture.h"
#include "devserver_session.h"
#include "live/live_api.h"
#include "prefs/studio_prefs.h"
#include "shell/studio_hub.h"
#include "shell/studio_services.h"
#include "system/ticker.h"

#include <QSettings>

#include <memory>
#include <optional>

namespace zo::test {

struct DevServerStudio {
    std::unique_ptr<ZolvoSession> session;
    std::unique_ptr<LiveApi> live;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<StudioPrefs> prefs;
    std::unique_ptr<StudioHub> hub;

    // Signs in as `email` with the preferences in the file `prefsPath`; the sign-in's error,
    // or none when the hub is there. `services` lacking a ticker get manual ones.
    std::optional<QString> start(const zolvo::testing::DevServer& server, const QString& email,
                                 const QString& prefsPath, const QString& storeName,
                                 StudioServices services = {}) {
        session = startDevServerSession(server);
        if (!session)
            return QStringLiteral("no session");
        if (std::optional<QString> error = await(session->signIn(email, server.demoPassword())))
            return error;
        live = std::make_unique<LiveApi>(*session);
        settings = std::make_unique<QSettings>(prefsPath, QSettings::IniFormat);
        prefs = std::make_unique<StudioPrefs>(*settings);
        if (!services.ticker)
            services.ticker = [](StudioJob) { return std::make_unique<ManualTicker>(); };
        hub = std::make_unique<StudioHub>(*live, *prefs, *session, storeName, std::move(services));
        return std::nullopt;
    }

    // What the hub needs goes after it.
    void reset() {
        hub.reset();
        prefs.reset();
        settings.reset();
        live.reset();
        session.reset();
    }
    ~DevServerStudio() { reset(); }
};

} // namespace zo::test
