// A studio on fake planes: a signed-in session whose public site is the fake data plane,
// its live API, the studio preferences in a file of their own, fakes of the desktop
// notifier and the URL launcher, and the periodic jobs on tickers the test fires by hand.
#pragma once

#include "await.h"
#include "core/session.h"
#include "desktop_notifier.h"
#include "fake_planes.h"
#include "live/live_api.h"
#include "platform/prefs/prefs_store.h"
#include "platform/secrets/memory_secret_store.h"
#include "prefs/studio_prefs.h"
#include "shell/studio_hub.h"
#include "shell/studio_services.h"
#include "system/run_sentinel.h"
#include "url_launcher.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace zo::test {

// Where tests leave the pictures they render for people to look at: build/screenshots.
inline QString screenshotDir() {
    const QString dir = qEnvironmentVariable("ZOLVO_BINARY_DIR", QDir::currentPath()) +
                        QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir;
}

struct ShownNotification {
    QString id;
    QString title;
    QString body;
    bool silent = false;
};

class FakeNotifier : public zolvo::platform::DesktopNotifier {
public:
    bool available = true; // the desktop has a notification service
    bool accepts = true;   // the service takes what it is shown
    QList<ShownNotification> shown;

    void initialize(Done done) override { done(available); }
    void show(const QString& id, const QString& title, const QString& body, bool silent,
              Done done) override {
        if (accepts)
            shown.append({id, title, body, silent});
        if (done)
            done(accepts);
    }
    QStringList ids() const {
        QStringList out;
        for (const auto& n : shown)
            out << n.id;
        return out;
    }
};

class FakeLauncher : public zolvo::platform::UrlLauncher {
public:
    QList<QUrl> opened;
    bool launch(const QUrl& url) override {
        if (!isWebAddress(url))
            return false;
        opened.append(url);
        return true;
    }
};

class HubFixture {
public:
    hosted::ManualClock clock;
    FakePlanes planes{&clock};
    std::unique_ptr<ZolvoSession> session;
    std::unique_ptr<LiveApi> live;
    QTemporaryDir dir;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<StudioPrefs> prefs;
    FakeNotifier notifier;
    FakeLauncher launcher;
    std::map<StudioJob, ManualTicker*> tickers;

    // Starts the planes and signs Ana in; the public site is served by the data plane.
    bool start(int planeCount = 1) {
        if (!planes.start() || !dir.isValid())
            return false;
        ZolvoConfig::Fields f;
        f.controlUrl = planes.control.url().toString();
        f.anonKey = QStringLiteral("anon");
        f.siteUrl = planes.data.url().toString(QUrl::StripTrailingSlash);
        f.siteDomain = QStringLiteral("zolvo.test");
        f.speedTestUrl = planes.data.url().toString();
        f.planes.append(CountryPlane{QStringLiteral("BO"), QStringLiteral("Bolivia"),
                                     planes.data.url().toString(), QStringLiteral("bo-key"),
                                     QStringLiteral("BOB")});
        if (planeCount > 1)
            f.planes.append(CountryPlane{QStringLiteral("PE"), QStringLiteral("Perú"),
                                         planes.data.url().toString(), QStringLiteral("pe-key"),
                                         QStringLiteral("PEN")});
        SessionServices services;
        services.preferences = std::make_unique<platform::MemoryPrefsStore>();
        services.secrets = std::make_unique<platform::MemorySecretStore>();
        services.clock = &clock;
        session = await(ZolvoSession::start(ZolvoConfig(f), std::move(services)));
        if (await(session->signIn(QStringLiteral("ana@tienda.bo"), QStringLiteral("secreto1"))))
            return false;
        live = std::make_unique<LiveApi>(*session);
        settings = std::make_unique<QSettings>(dir.filePath(QStringLiteral("prefs.ini")),
                                               QSettings::IniFormat);
        prefs = std::make_unique<StudioPrefs>(*settings);
        return true;
    }

    // The run's sentinel the studio reports to; none by default.
    RunSentinel* sentinel = nullptr;
    // The file dialogs pages ask through (a widget test's FakeFileSelector); none by default.
    zolvo::platform::FileSelector* files = nullptr;

    StudioServices services() {
        StudioServices p;
        p.notifier = &notifier;
        p.launcher = &launcher;
        p.sentinel = sentinel;
        p.files = files;
        p.openPreferences = [path = dir.filePath(QStringLiteral("prefs.ini"))](ZolvoSession&) {
            return std::make_unique<QSettings>(path, QSettings::IniFormat);
        };
        p.ticker = [this](StudioJob job) {
            auto ticker = std::make_unique<ManualTicker>();
            tickers[job] = ticker.get();
            return ticker;
        };
        return p;
    }

    std::unique_ptr<StudioHub> makeHub(const QString& storeName = QStringLiteral("Tienda Ana")) {
        return std::make_unique<StudioHub>(*live, *prefs, *session, storeName, services());
    }
};

} // namespace zo::test
