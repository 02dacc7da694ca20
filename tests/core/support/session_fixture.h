// A ZolvoSession signed in against FakePlanes, with in-memory preferences and
// secrets and a manual clock: the starting point of the API tests.
#pragma once

#include "await.h"
#include "core/session.h"
#include "fake_planes.h"
#include "platform/prefs/prefs_store.h"
#include "platform/secrets/memory_secret_store.h"

#include <memory>

namespace zo::test {

class SessionFixture {
public:
    hosted::ManualClock clock;
    FakePlanes planes{&clock};
    std::unique_ptr<ZolvoSession> session;

    // Starts the servers and the session; signs in Ana unless told otherwise. With two
    // planes the session offers "BO" and "PE".
    bool start(bool signIn = true, bool twoPlanes = false) {
        if (!planes.start()) {
            return false;
        }
        ZolvoConfig::Fields f;
        f.controlUrl = planes.control.url().toString();
        f.anonKey = QStringLiteral("anon");
        f.siteUrl = QStringLiteral("http://site.test");
        f.siteDomain = QStringLiteral("zolvo.test");
        f.planes.append(CountryPlane{QStringLiteral("BO"), QStringLiteral("Bolivia"),
                                     planes.data.url().toString(), QStringLiteral("bo-key"),
                                     QStringLiteral("BOB")});
        if (twoPlanes) {
            // A second market served by the same fake data plane (only "BO" can exchange).
            f.planes.append(CountryPlane{QStringLiteral("PE"), QStringLiteral("Perú"),
                                         planes.data.url().toString(), QStringLiteral("pe-key"),
                                         QStringLiteral("PEN")});
        }
        SessionServices services;
        services.preferences = std::make_unique<platform::MemoryPrefsStore>();
        services.secrets = std::make_unique<platform::MemorySecretStore>();
        services.clock = &clock;
        session = await(ZolvoSession::start(ZolvoConfig(f), std::move(services)));
        if (signIn) {
            return !await(
                session->signIn(QStringLiteral("ana@tienda.bo"), QStringLiteral("secreto1")));
        }
        return true;
    }
};

} // namespace zo::test
