/*
 * Exercises the engine through its C interface, as a host program would: a project description
 * makes an engine, a view controller takes that engine over, and destroying the controller ends
 * both. The application's entry point runs only when the event loop turns, so tests set up their
 * handlers first and then wait with the QTRY macros. Callbacks write into a Recorder passed as the
 * user pointer. The tests need ZOLVO_TEST_APP to hold the path of a loadable test application. Two
 * tests also reach behind the C interface, for the plug-in registry and the system appearance.
 */
#include "zolvo/engine.h"
#include "zolvo/plugin.h"

#include "appearance.h"
#include "channels/plugin_registry.h"
#include "engine.h"

#include <QLabel>
#include <QLibraryInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Owns the strings that a ZoEngineProject merely points to, so it has to outlive the project made
// from it. Members are initialised in declared order: assets must stay above assetsPath, which
// reads its path. The temporary directory is deleted along with the object.
struct ProjectPaths {
    QTemporaryDir assets;
    QByteArray assetsPath = assets.path().toUtf8();
    QByteArray appPath = qgetenv("ZOLVO_TEST_APP");
};

ZoEngineProject project(const ProjectPaths& paths, const char* const* argv = nullptr,
                        int argc = 0) {
    // Zeroing first leaves null in the fields not set below. struct_size then tells the engine how
    // much of the structure the caller knows; a value that is too small is refused.
    ZoEngineProject p{};
    p.struct_size = sizeof(ZoEngineProject);
    p.assets_path = paths.assetsPath.constData();
    p.aot_library_path = paths.appPath.constData();
    p.entrypoint_argc = argc;
    p.entrypoint_argv = argv;
    return p;
}

// One is passed as the user pointer of the C callbacks below, so it must stay alive for as long as
// a callback may still fire.
struct Recorder {
    QList<QByteArray> messages;
    QList<QByteArray> replies;
    int frames = 0;
};

void countFrame(void* user) {
    ++static_cast<Recorder*>(user)->frames;
}

void hostHandler(ZoMessenger* messenger, const char*, const uint8_t* message, size_t size,
                 ZoResponseHandle* response, void* user) {
    auto* recorder = static_cast<Recorder*>(user);
    // The explicit size keeps zero bytes inside a message, which a plain C string conversion would
    // cut off.
    recorder->messages.append(QByteArray(reinterpret_cast<const char*>(message), qsizetype(size)));
    const QByteArray answer = "pong";
    zo_messenger_send_response(messenger, response,
                               reinterpret_cast<const uint8_t*>(answer.constData()),
                               size_t(answer.size()));
}

// Each reply adds an entry, even one of size zero, so a test can tell an empty answer from no
// answer.
void collectReply(const uint8_t* data, size_t size, void* user) {
    static_cast<Recorder*>(user)->replies.append(
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
}

// A global, because the release callback receives no Recorder. A test that counts releases has to
// reset it first.
int releasedServices = 0;
void releaseService(void*) {
    ++releasedServices;
}

} // namespace

class TestEngine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this slot before the others and skips them all if it fails, so a missing
    // variable gives one clear message instead of many failures.
    void initTestCase() {
        QVERIFY2(!qgetenv("ZOLVO_TEST_APP").isEmpty(), "ZOLVO_TEST_APP not set");
    }
    void refusesIncompleteProjects_data();
    void refusesIncompleteProjects();
    void nullHandlesAreRefused();
    void startsTheApplicationInTheView();
    void firstFrameComesWhileHidden();
    void hostAndApplicationExchangeMessages();
    void pluginsPublishThroughTheirRegistrar();
    void appearanceOverrideAndChanges();
};

void TestEngine::refusesIncompleteProjects_data() {
    QTest::addColumn<QByteArray>("assets");
    QTest::addColumn<QByteArray>("library");
    // Qt's own core library exists and can be loaded but has no application entry point, which
    // separates this row from the one with a missing file.
    const QByteArray noEntry =
        (QLibraryInfo::path(QLibraryInfo::LibrariesPath) + QStringLiteral("/libQt6Core.so.6"))
            .toUtf8();
    QTest::newRow("missing assets")
        << QByteArray("/nonexistent/assets") << qgetenv("ZOLVO_TEST_APP");
    // Empty assets mean "keep the valid temporary directory", so that only the library is at fault
    // in this row and the next.
    QTest::newRow("missing library") << QByteArray() << QByteArray("/nonexistent/libapp.so");
    QTest::newRow("library without entry point") << QByteArray() << noEntry;
}

void TestEngine::refusesIncompleteProjects() {
    QFETCH(QByteArray, assets);
    QFETCH(QByteArray, library);
    ProjectPaths paths;
    if (!assets.isEmpty())
        paths.assetsPath = assets;
    paths.appPath = library;
    const ZoEngineProject p = project(paths);
    QCOMPARE(zo_engine_create(&p), nullptr);
}

// Each entry point must answer a null handle with null, zero or false, and the void ones must
// simply return. The second half repeats this with a live engine and bad arguments.
void TestEngine::nullHandlesAreRefused() {
    QCOMPARE(zo_engine_create(nullptr), nullptr);
    ZoEngineProject tooSmall{};
    tooSmall.struct_size = 1;
    QCOMPARE(zo_engine_create(&tooSmall), nullptr);
    QVERIFY(!zo_engine_destroy(nullptr));
    QCOMPARE(zo_engine_get_messenger(nullptr), nullptr);
    QCOMPARE(zo_engine_get_registrar(nullptr, "x"), nullptr);
    QCOMPARE(zo_view_controller_create(100, 100, nullptr), nullptr);
    QCOMPARE(zo_view_controller_get_view(nullptr), nullptr);
    QCOMPARE(zo_view_get_native_handle(nullptr), intptr_t(0));
    QVERIFY(!zo_messenger_send(nullptr, "c", nullptr, 0, nullptr, nullptr));
    QVERIFY(!zo_messenger_send_response(nullptr, nullptr, nullptr, 0));
    QVERIFY(!zo_messenger_set_handler(nullptr, "c", nullptr, nullptr));
    // The service pointer is this merely to have one that is not null, leaving the null registrar
    // as the reason for refusal.
    QVERIFY(!zo_registrar_publish(nullptr, "s", this, nullptr));
    QVERIFY(!zo_plugin_publish(nullptr, "s", this, nullptr));
    zo_view_controller_destroy(nullptr);
    zo_view_controller_force_redraw(nullptr);

    ProjectPaths paths;
    const ZoEngineProject p = project(paths);
    ZoEngine* engine = zo_engine_create(&p);
    QVERIFY(engine);
    QVERIFY(
        !zo_messenger_send(zo_engine_get_messenger(engine), nullptr, nullptr, 0, nullptr, nullptr));
    // Null data with a size of 3 is refused. Null with size 0 is a valid empty message, which the
    // message test below sends.
    QVERIFY(!zo_messenger_send(zo_engine_get_messenger(engine), "c", nullptr, 3, nullptr, nullptr));
    QCOMPARE(zo_engine_get_registrar(engine, ""), nullptr);
    // A view of no size is refused and the engine it was given is freed with it.
    QCOMPARE(zo_view_controller_create(0, 760, engine), nullptr);
}

void TestEngine::startsTheApplicationInTheView() {
    ProjectPaths paths;
    // The array and its strings last until the test returns, so they are still valid when the
    // entry point runs on a later turn of the loop.
    const char* argv[] = {"--uno", "dos"};
    const ZoEngineProject p = project(paths, argv, 2);
    ZoViewController* controller = zo_view_controller_create(1280, 760, zo_engine_create(&p));
    QVERIFY(controller);
    // The opaque view handle is the address of the QWidget itself, so the test can inspect the
    // widget directly.
    auto* view = reinterpret_cast<QWidget*>(zo_view_controller_get_view(controller));
    QVERIFY(view);
    QCOMPARE(view->size(), QSize(1280, 760));
    // The entry point runs on the next turn of the loop, after the host registered plug-ins.
    QVERIFY(!view->findChild<QLabel*>(QStringLiteral("testAppLabel")));
    QTRY_VERIFY(view->findChild<QLabel*>(QStringLiteral("testAppLabel")));
    QCOMPARE(view->property("entryArguments").toStringList(),
             (QStringList{QStringLiteral("--uno"), QStringLiteral("dos")}));
    QCOMPARE(view->property("entryAssets").toString(), paths.assets.path());
    zo_view_set_window_title(zo_view_controller_get_view(controller), "Zolvo Studio");
    QCOMPARE(view->windowTitle(), QStringLiteral("Zolvo Studio"));
    zo_view_controller_destroy(controller);
}

void TestEngine::firstFrameComesWhileHidden() {
    ProjectPaths paths;
    const ZoEngineProject p = project(paths);
    ZoViewController* controller = zo_view_controller_create(800, 600, zo_engine_create(&p));
    QVERIFY(controller);
    Recorder recorder;
    // Registered before the redraw is requested, so the first frame cannot slip past uncounted.
    zo_engine_set_next_frame_callback(zo_view_controller_get_engine(controller), countFrame,
                                      &recorder);
    zo_view_controller_force_redraw(controller);
    QTRY_COMPARE(recorder.frames, 1);
    auto* view = reinterpret_cast<QWidget*>(zo_view_controller_get_view(controller));
    QVERIFY(!view->isVisible());
    // One-shot: later frames do not call it again.
    zo_view_controller_force_redraw(controller);
    // Lets the loop run so that a wrongly repeated callback would have time to arrive; comparing
    // at once would prove nothing.
    QTest::qWait(20);
    QCOMPARE(recorder.frames, 1);
    zo_view_show_maximized(zo_view_controller_get_view(controller));
    QVERIFY(view->isVisible());
    zo_view_controller_destroy(controller);
}

void TestEngine::hostAndApplicationExchangeMessages() {
    ProjectPaths paths;
    const ZoEngineProject p = project(paths);
    ZoViewController* controller = zo_view_controller_create(800, 600, zo_engine_create(&p));
    ZoMessenger* messenger = zo_engine_get_messenger(zo_view_controller_get_engine(controller));
    Recorder started;
    // The test application announces itself on "test/started" when its entry point runs.
    QVERIFY(zo_messenger_set_handler(messenger, "test/started", hostHandler, &started));
    // The handler was set before the loop turned, so the announcement cannot have been missed. It
    // has a Recorder of its own, which keeps "ok" out of the ping count below.
    QTRY_COMPARE(started.messages, QList<QByteArray>{"ok"});

    Recorder host;
    QVERIFY(zo_messenger_set_handler(messenger, "zolvo/system", hostHandler, &host));
    const QByteArray ping = "ping";
    QVERIFY(zo_messenger_send(messenger, "zolvo/system",
                              reinterpret_cast<const uint8_t*>(ping.constData()),
                              size_t(ping.size()), collectReply, &host));
    QTRY_COMPARE(host.replies, QList<QByteArray>{"pong"});
    // The reply arrives last, so by now the handler must have seen the ping, and exactly once.
    QCOMPARE(host.messages, QList<QByteArray>{"ping"});

    Recorder unhandled;
    // Sending to a channel without a handler still succeeds, and the sender gets one empty reply,
    // so a caller waiting for an answer is never left hanging.
    QVERIFY(zo_messenger_send(messenger, "nobody/listens", nullptr, 0, collectReply, &unhandled));
    QTRY_COMPARE(unhandled.replies.size(), 1);
    QVERIFY(unhandled.replies.first().isEmpty());
    zo_view_controller_destroy(controller);
}

void TestEngine::pluginsPublishThroughTheirRegistrar() {
    ProjectPaths paths;
    const ZoEngineProject p = project(paths);
    ZoEngine* engine = zo_engine_create(&p);
    ZoViewController* controller = zo_view_controller_create(800, 600, engine);
    ZoRegistrar* media = zo_engine_get_registrar(engine, "zolvo_media");
    QVERIFY(media);
    // Asking again under the same name returns the same registrar, and the registry further down
    // lists the plug-in once.
    QCOMPARE(zo_engine_get_registrar(engine, "zolvo_media"), media);
    QCOMPARE(zo_plugin_messenger(media), zo_engine_get_messenger(engine));
    QCOMPARE(zo_plugin_functions(media)->get_view(media), zo_view_controller_get_view(controller));

    // Static, so the address stays valid until the controller has gone; releaseService only counts
    // and frees nothing.
    static int service = 7;
    releasedServices = 0;
    QVERIFY(zo_plugin_publish(media, "zolvo.media.devices", &service, releaseService));
    // A service name can be taken once. The refused call must not release the service either, or
    // the final count would be 2 and not 1.
    QVERIFY(!zo_plugin_publish(media, "zolvo.media.devices", &service, releaseService));
    // The engine handle is the address of the Engine object. The registry is borrowed from it and
    // must not be used after the controller is destroyed.
    auto* registry = reinterpret_cast<zo::engine::Engine*>(engine)->plugins();
    QCOMPARE(registry->service<int>(QStringLiteral("zolvo.media.devices")), &service);
    QCOMPARE(registry->plugins(), QStringList{QStringLiteral("zolvo_media")});
    zo_view_controller_destroy(controller);
    QCOMPARE(releasedServices, 1);
}

void TestEngine::appearanceOverrideAndChanges() {
    // The variable is read during construction: it is removed on the next line but one, and
    // prefersDark() still answers true. Removing it also keeps the override away from later code
    // in the process.
    qputenv("ZOLVO_COLOR_SCHEME", "dark");
    zo::engine::SystemAppearance appearance;
    qunsetenv("ZOLVO_COLOR_SCHEME");
    QVERIFY(appearance.prefersDark());
    QSignalSpy changed(&appearance, &zo::engine::SystemAppearance::changed);
    // Setting the scheme already in force must stay silent; only the move to light may signal.
    appearance.setScheme(zo::engine::SystemAppearance::Scheme::dark);
    QCOMPARE(changed.size(), 0);
    appearance.setScheme(zo::engine::SystemAppearance::Scheme::light);
    QCOMPARE(changed.size(), 1);
    QVERIFY(!appearance.prefersDark());
}

// Widgets need an application object and a running event loop, so this main creates one.
QTEST_MAIN(TestEngine)
#include "tst_engine.moc"
