// A studio controller wired as the application wires it, against a real zolvo_devserver with
// the demo store, the virtual devices and, when asked, a real livekit-server on loopback.
#pragma once

#include "await.h"
#include "data/studio_api.h"
#include "devserver_session.h"
#include "live/live_api.h"
#include "live/live_rules.h"
#include "livekit/create_room.h"
#include "livekit_test_server.h"
#include "platform/prefs/prefs_store.h"
#include "platform/secrets/memory_secret_store.h"
#include "prefs/studio_prefs.h"
#include "recording_keep_awake.h"
#include "studio/studio_controller.h"
#include "test_media_devices.h"

#include "channels/binary_messenger.h"

#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace zo::test {

// A wall clock the test moves by hand.
struct ManualWallClock {
    QDateTime now = QDateTime::currentDateTime();
    std::function<QDateTime()> function() {
        return [this] { return now; };
    }
};

inline bool liveKitInstalled() {
    return QFileInfo(::testing::sourceDir() + QStringLiteral("/.tools/bin/livekit-server"))
        .isExecutable();
}

// In a test slot: skips without the loopback LiveKit server, and fails for it in CI.
#define ZOLVO_REQUIRE_LIVEKIT()                                                                    \
    do {                                                                                           \
        if (!::zo::test::liveKitInstalled()) {                                                     \
            if (::testing::inCi())                                                                 \
                QFAIL("missing test tool: .tools/bin/livekit-server");                             \
            QSKIP("run scripts/setup first; missing .tools/bin/livekit-server");                   \
        }                                                                                          \
    } while (false)

class StudioFixture {
public:
    struct Options {
        bool liveKit = false;
        bool simulate = false;
    };

    explicit StudioFixture(Options options)
        : m_options(options) {}
    ~StudioFixture() {
        controller.reset();
        live.reset();
        api.reset();
        session.reset();
        server.reset();
        liveKit.stop();
    }

    // Starts the servers and signs the demo seller in; false with a reason in `failure`.
    bool start() {
        QStringList arguments;
        if (m_options.liveKit) {
            if (!liveKit.start()) {
                failure = QStringLiteral("livekit-server did not start");
                return false;
            }
            arguments << QStringLiteral("--livekit-url") << liveKit.wsUrl();
        }
        zolvo::testing::DevServer::Options serverOptions;
        serverOptions.simulate = m_options.simulate;
        serverOptions.extraArguments = arguments;
        server = std::make_unique<zolvo::testing::DevServer>(serverOptions);
        if (!server->start()) {
            failure = server->errorString();
            return false;
        }
        session = startDevServerSession(*server);
        if (!session || await(session->signIn(server->demoEmail(), server->demoPassword()))) {
            failure = QStringLiteral("the demo seller could not sign in");
            return false;
        }
        live = std::make_unique<LiveApi>(*session);
        api = std::make_unique<StudioApi>(*session);
        settings = std::make_unique<QSettings>(dir.filePath(QStringLiteral("prefs.ini")),
                                               QSettings::IniFormat);
        prefs = std::make_unique<StudioPrefs>(*settings);
        // A light picture keeps two shared cores free for the rest of the test.
        prefs->setResolution(360);
        prefs->setFps(15);
        prefs->setBitrateKbps(600);
        prefs->setLowBandwidth(false);
        return true;
    }

    livekit::RoomOptions roomOptions() const {
        livekit::RoomOptions o;
        o.iceLocalAddresses = {QStringLiteral("127.0.0.1")};
        o.reconnect.delays = {std::chrono::milliseconds(100), std::chrono::milliseconds(300)};
        o.reconnect.maxAttempts = 3;
        o.joinTimeout = std::chrono::milliseconds(4000);
        // What these tests check is what was chosen; a busy or checked (sanitizer) build must
        // not make the room shrink its picture for the computer's sake.
        o.adaptToComputer = false;
        return o;
    }

    StudioPlatform platform() {
        StudioPlatform p;
        p.media = &devices;
        p.rooms = &rooms;
        p.keepAwake = &keepAwake;
        p.messenger = &messenger;
        return p;
    }

    // The frame check and refresh run only when a test asks, unless it shortens them.
    StudioTiming timing() {
        StudioTiming t;
        t.frameCheck = std::chrono::hours(1);
        t.refresh = std::chrono::hours(1);
        t.now = clock.function();
        return t;
    }

    StudioController& make(StudioTiming t) {
        controller =
            std::make_unique<StudioController>(*live, *api, *prefs, platform(), std::move(t));
        return *controller;
    }
    StudioController& make() { return make(timing()); }

    // make() and start(), waiting until the devices are open.
    StudioController& started(StudioTiming t) {
        StudioController& c = make(std::move(t));
        await(c.start(), std::chrono::seconds(30));
        return c;
    }
    StudioController& started() { return started(timing()); }

    // Ready to go live: a title and the first three showable listings chosen.
    void prepare(StudioController& c, int products = 3) {
        c.setTitle(QStringLiteral("Vivo de prueba"));
        for (int i = 0; i < products && i < c.listings().size(); ++i)
            await(c.setInLive(c.listings()[i].id, true));
    }

    // Prepares `c` and takes it on air, accepting the rules: empty when on air, else why not.
    QString goOnAir(StudioController& c) {
        prepare(c);
        int runs = 0;
        await(c.goLive(acceptingRules(&runs)), std::chrono::seconds(60));
        if (c.phase() == StudioPhase::onAir)
            return {};
        const QString why = c.error().value_or(QString());
        return why.isEmpty() ? QStringLiteral("not on air") : why;
    }

    // A retry step that accepts the current rules on the server, counting its runs.
    StudioController::RetryRules acceptingRules(int* runs) {
        return [this, runs]() -> QCoro::Task<bool> {
            ++*runs;
            const std::optional<LiveRules> rules = co_await live->rules();
            if (!rules)
                co_return true;
            LiveRulesForm form(*live, *rules);
            form.setChecked(true);
            co_return co_await form.accept();
        };
    }

    // How many calls of an RPC (or any path) the server received since `since`.
    int calls(const QString& rpcOrPath, qint64 since = 0) const {
        int n = 0;
        for (const QJsonValue& call : server->callLog(since)) {
            const QJsonObject c = call.toObject();
            if (c.value(QStringLiteral("rpc")).toString() == rpcOrPath ||
                c.value(QStringLiteral("path")).toString() == rpcOrPath)
                ++n;
        }
        return n;
    }
    qint64 lastCallSeq() const {
        const QJsonArray log = server->callLog();
        return log.isEmpty() ? 0 : log.last().toObject().value(QStringLiteral("seq")).toInteger();
    }

    QTemporaryDir dir;
    ::testing::LiveKitServer liveKit;
    std::unique_ptr<zolvo::testing::DevServer> server;
    std::unique_ptr<ZolvoSession> session;
    std::unique_ptr<LiveApi> live;
    std::unique_ptr<StudioApi> api;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<StudioPrefs> prefs;
    TestMediaDevices devices;
    FunctionRoomFactory rooms{[this] { return livekit::createRoom(roomOptions()); }};
    RecordingKeepAwake keepAwake;
    engine::BinaryMessenger messenger;
    ManualWallClock clock;
    std::unique_ptr<StudioController> controller;
    QString failure;

private:
    Options m_options;
};

} // namespace zo::test
