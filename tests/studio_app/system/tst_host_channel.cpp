/*
 * Checks the studio's side of the system channel, SystemMonitor and setCameraAuto, against two
 * kinds of host joined to it by an in-process messenger. RealHost passes the encoded messages
 * through the host's own channel code, with only the probe and the cameras faked, so both ends
 * must agree on the format. ScriptedHost gives one fixed reply and keeps the arguments, which
 * covers replies that are awkward to get from real code. Calls are awaited in a running event
 * loop, and no real hardware is read.
 */
#include "common/system_channel.h"
#include "fake_cameras.h"
#include "prefs/studio_prefs.h"
#include "system/host_channel.h"
#include "system/system_monitor.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorotask.h>

#include <deque>

using namespace zo;
using namespace zo::engine;

// Needed for MethodResult to be a column type in the data-driven test below.
Q_DECLARE_METATYPE(zo::MethodResult)

namespace {

// Processor times and memory as scripted by the test.
class ScriptedProbe : public host::SystemProbe {
public:
    // One entry is used up per reading; once the queue is empty, a reading gives no value.
    std::deque<host::CpuTimes> times;
    // 16 GiB in total with 4 GiB free: the tests expect 12 of 16 in use, which is 0.75.
    host::MemoryStatus m_memory{16ull << 30, 4ull << 30};
    std::optional<host::CpuTimes> cpuTimes() override {
        if (times.empty())
            return std::nullopt;
        const host::CpuTimes next = times.front();
        times.pop_front();
        return next;
    }
    std::optional<host::MemoryStatus> memory() override { return m_memory; }
};

// The host's own channel code, bound to a messenger as the host binds it to the engine's.
struct RealHost {
    BinaryMessenger messenger;
    // The channel owns the probe and the enumerator. These plain pointers only let a test script
    // them, and they must stay declared before the channel, whose initializer wraps them.
    ScriptedProbe* probe = new ScriptedProbe;
    host::testing::FakeEnumerator* cameras = new host::testing::FakeEnumerator;
    host::SystemChannel channel{std::unique_ptr<host::SystemProbe>(probe),
                                std::unique_ptr<host::CameraEnumerator>(cameras)};

    RealHost() {
        // The handler captures this, so a RealHost must stay where it was built.
        messenger.setMessageHandler(kSystemChannel, [this](const QByteArray& message,
                                                           BinaryMessenger::Reply reply) {
            const Bytes answer =
                channel.handleMessage(reinterpret_cast<const std::uint8_t*>(message.constData()),
                                      std::size_t(message.size()));
            // The bytes are copied into the QByteArray, so the reply does not depend on the local
            // answer.
            reply(
                QByteArray(reinterpret_cast<const char*>(answer.data()), qsizetype(answer.size())));
        });
    }
};

// A host that answers "cameraAuto" with a fixed reply and keeps the arguments.
struct ScriptedHost {
    BinaryMessenger messenger;
    MethodChannel channel{&messenger, kSystemChannel};
    Value arguments;
    explicit ScriptedHost(MethodResult reply) {
        channel.setMethodCallHandler(
            [this, reply](const MethodCall& call, MethodChannel::Done done) {
                // Stored before the method is looked at, so the arguments are kept whatever the
                // reply is.
                arguments = call.arguments;
                done(call.method == "cameraAuto" ? reply : MethodResult::notImplemented());
            });
    }
};

// Returns a pointer so that an absent key (null) can be told from a flag that is false.
const bool* flagAt(const Value& map, const char* key) {
    const Value* v = map.find(key);
    return v ? v->get<bool>() : nullptr;
}

} // namespace

class TestHostChannel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void usageFromTheHost();
    void cameraAutoReply_data();
    void cameraAutoReply();
    void cameraAutoWithoutHandlerIsFalse();
    void cameraAutoSendsPreferences();
    void cameraAutoThroughTheHost();
};

void TestHostChannel::usageFromTheHost() {
    RealHost host;
    // The first number grows by 50 while the second grows by 100, which gives the 0.5 expected
    // after the second reading.
    host.probe->times = {{100, 1000}, {150, 1100}};
    SystemMonitor monitor(&host.messenger, std::make_unique<ManualTicker>());
    // Attached before watch(), so that a change signalled by the very first reading is counted
    // too.
    QSignalSpy changed(&monitor, &SystemMonitor::changed);
    auto watch = monitor.watch();
    QTRY_COMPARE(changed.count(), 1);
    // The first request of a run has nothing to compare with.
    QCOMPARE(monitor.cpu(), std::optional<double>());
    QCOMPARE(monitor.ram(), std::optional(0.75));
    QCOMPARE(monitor.ramUsedMb(), std::optional<qint64>(12288));
    QCOMPARE(monitor.ramTotalMb(), std::optional<qint64>(16384));
    // Second read, by the next tick: half of the time since then was idle.
    monitor.removeListener(); // drops to zero: stopped
    monitor.addListener();    // back to one: reads at once
    QTRY_COMPARE(changed.count(), 2);
    QCOMPARE(monitor.cpu(), std::optional(0.5));
    QVERIFY(monitor.available());
}

// Only a successful reply holding the boolean true counts as set. A null, a string, an error or a
// missing method all give false, with no conversion.
void TestHostChannel::cameraAutoReply_data() {
    QTest::addColumn<MethodResult>("reply");
    QTest::addColumn<bool>("result");
    QTest::newRow("set") << MethodResult::success(Value(true)) << true;
    QTest::newRow("not set") << MethodResult::success(Value(false)) << false;
    QTest::newRow("null") << MethodResult::success(Value()) << false;
    QTest::newRow("not a boolean") << MethodResult::success(Value("yes")) << false;
    QTest::newRow("error") << MethodResult::error("args", std::string("Faltan los datos")) << false;
    QTest::newRow("not implemented") << MethodResult::notImplemented() << false;
}

void TestHostChannel::cameraAutoReply() {
    QFETCH(MethodResult, reply);
    QFETCH(bool, result);
    ScriptedHost host(reply);
    // The two flags differ, so swapping focus and exposure on the way would show up below.
    QCOMPARE(QCoro::waitFor(setCameraAuto(&host.messenger, QStringLiteral("Cam"), true, false)),
             result);
    QCOMPARE(*host.arguments.find("name")->get<std::string>(), std::string("Cam"));
    QCOMPARE(*flagAt(host.arguments, "focus"), true);
    QCOMPARE(*flagAt(host.arguments, "exposure"), false);
}

void TestHostChannel::cameraAutoWithoutHandlerIsFalse() {
    BinaryMessenger messenger;
    // With nobody to answer, the call must still finish, and a null messenger is accepted as well.
    QVERIFY(!QCoro::waitFor(setCameraAuto(&messenger, QStringLiteral("Cam"), true, true)));
    QVERIFY(!QCoro::waitFor(setCameraAuto(nullptr, QStringLiteral("Cam"), true, true)));
}

void TestHostChannel::cameraAutoSendsPreferences() {
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
    StudioPrefs prefs(settings);
    // Only focus is changed. Exposure keeps its default in the fresh file, so the true expected
    // below comes from the preferences' default.
    prefs.setAutoFocus(false);
    ScriptedHost host(MethodResult::success(Value(true)));
    QVERIFY(QCoro::waitFor(setCameraAuto(&host.messenger, QStringLiteral("Cámara HD"), prefs)));
    QCOMPARE(*host.arguments.find("name")->get<std::string>(),
             QStringLiteral("Cámara HD").toStdString());
    QCOMPARE(*flagAt(host.arguments, "focus"), false);
    QCOMPARE(*flagAt(host.arguments, "exposure"), true);
}

void TestHostChannel::cameraAutoThroughTheHost() {
    RealHost host;
    host.cameras->specs = {{std::string("Integrated Camera")},
                           {std::string("Logitech HD Webcam C920 (046d:082d)")}};
    // A short label matches the device's full name, whatever the case.
    QVERIFY(QCoro::waitFor(
        setCameraAuto(&host.messenger, QStringLiteral("hd webcam c920"), false, true)));
    // Without this check, an empty log would let the loop below pass without comparing anything.
    QVERIFY(!host.cameras->log.empty());
    for (const auto& call : host.cameras->log) {
        QCOMPARE(call.device, std::string("Logitech HD Webcam C920 (046d:082d)"));
        const bool focus = call.property == host::CameraProperty::focus;
        // Focus was asked to be manual and exposure automatic, so any call that is not about focus
        // must be automatic.
        QCOMPARE(call.automatic, !focus);
    }
    // Cleared so that the last check sees only calls made for the unknown camera, of which there
    // must be none.
    host.cameras->log.clear();
    QVERIFY(
        !QCoro::waitFor(setCameraAuto(&host.messenger, QStringLiteral("Capturadora"), true, true)));
    QVERIFY(host.cameras->log.empty());
}

QTEST_GUILESS_MAIN(TestHostChannel)
#include "tst_host_channel.moc"
