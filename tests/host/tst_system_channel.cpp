/*
 * Tests the channel that answers "usage" and "cameraAuto" calls, with fakes in place of the
 * computer's counters and cameras. "usage" draws on the SystemProbe, and its processor figure
 * comes from the difference between two calls on the same channel. "cameraAuto" asks the
 * CameraEnumerator for devices and sets properties on the one that matches; the fake cameras log
 * what was asked of them. Most tests call handle() directly, and some go through handleMessage()
 * to cover the encoded form. A test passes null for whichever source it does not use.
 */
#include "common/system_channel.h"
#include "fake_cameras.h"

#include <QTest>

using namespace zo;
using namespace zo::host;
using namespace zo::host::testing;

namespace {

// Hands out the listed processor readings one per call, then reports none. Memory stays absent
// until a test sets it.
class CountingProbe : public SystemProbe {
public:
    std::vector<CpuTimes> times;
    std::optional<MemoryStatus> mem;
    std::size_t next = 0;
    std::optional<CpuTimes> cpuTimes() override {
        if (next >= times.size())
            return std::nullopt;
        return times[next++];
    }
    std::optional<MemoryStatus> memory() override { return mem; }
};

MethodCall call(const char* method, Value arguments = {}) {
    return {method, std::move(arguments)};
}

// No name leaves the key out of the map, which is not the same request as an empty name. The flags
// are Values, not bools, so a test can pass any type.
Value cameraArgs(const std::optional<std::string>& name, const Value& focus = Value(true),
                 const Value& exposure = Value(true)) {
    ValueMap map;
    if (name)
        map.emplace_back(Value("name"), Value(*name));
    map.emplace_back(Value("focus"), focus);
    map.emplace_back(Value("exposure"), exposure);
    return Value(std::move(map));
}

} // namespace

Q_DECLARE_METATYPE(zo::Value)

class TestSystemChannel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstUsageHasNoCpuSecondHasOne();
    void cpuFigure_data();
    void cpuFigure();
    void memoryFigures();
    void realProbeReportsThisComputer();
    void cameraAutoNeedsAMap_data();
    void cameraAutoNeedsAMap();
    void unknownMethodIsNotImplemented();
    void nameMatching_data();
    void nameMatching();
    void emptyNameChangesFirstNamedCamera();
    void searchGoesOnPastADeviceThatSetNothing();
    void flagsDefaultToTrue();
    void focusFalseIsManualAtCurrentPosition();
    void propertyRules();
    void enumeratorFailureIsFalse();
};

void TestSystemChannel::firstUsageHasNoCpuSecondHasOne() {
    auto probe = std::make_unique<CountingProbe>();
    // Each pair is idle time, then total time.
    probe->times = {{100, 1000}, {150, 1200}};
    SystemChannel channel(std::move(probe), nullptr);
    const auto first = channel.handle(call("usage"));
    QCOMPARE(first.kind, MethodResult::Kind::success);
    QVERIFY(first.value.is<ValueMap>());
    // One reading has nothing to be compared with, so the key is left out and the call still
    // succeeds.
    QCOMPARE(first.value.find("cpu"), nullptr);
    const auto second = channel.handle(call("usage"));
    const Value* cpu = second.value.find("cpu");
    QVERIFY(cpu);
    // 50 idle out of 200 elapsed.
    QCOMPARE(*cpu->get<double>(), 0.75);
}

void TestSystemChannel::cpuFigure_data() {
    QTest::addColumn<quint64>("idle1");
    QTest::addColumn<quint64>("total1");
    QTest::addColumn<quint64>("idle2");
    QTest::addColumn<quint64>("total2");
    QTest::addColumn<double>("cpu"); // negative: no "cpu" key
    QTest::newRow("all idle") << quint64(10) << quint64(100) << quint64(60) << quint64(150) << 0.0;
    QTest::newRow("all busy") << quint64(10) << quint64(100) << quint64(10) << quint64(150) << 1.0;
    // No time has passed, so the share would be a division by zero; the key is left out instead.
    QTest::newRow("total unchanged")
        << quint64(10) << quint64(100) << quint64(10) << quint64(100) << -1.0;
    // Idle goes from 50 to 10 while 50 pass: 1 - (-40 / 50) is 1.8, held to 1. The counters are
    // unsigned, so a plain subtraction would wrap to a huge number.
    QTest::newRow("idle ran backwards, clamped")
        << quint64(50) << quint64(100) << quint64(10) << quint64(150) << 1.0;
    // Idle grows by 190 while only 50 pass: 1 - 190 / 50 is -2.8, held to 0.
    QTest::newRow("idle beyond total, clamped")
        << quint64(10) << quint64(100) << quint64(200) << quint64(150) << 0.0;
}

void TestSystemChannel::cpuFigure() {
    QFETCH(quint64, idle1);
    QFETCH(quint64, total1);
    QFETCH(quint64, idle2);
    QFETCH(quint64, total2);
    QFETCH(double, cpu);
    auto probe = std::make_unique<CountingProbe>();
    probe->times = {{idle1, total1}, {idle2, total2}};
    SystemChannel channel(std::move(probe), nullptr);
    // The result is dropped; this call only stores the reading that the next one is measured
    // against.
    channel.handle(call("usage"));
    const auto result = channel.handle(call("usage"));
    const Value* value = result.value.find("cpu");
    if (cpu < 0) {
        QCOMPARE(value, nullptr);
    } else {
        QVERIFY(value);
        QCOMPARE(*value->get<double>(), cpu);
    }
}

void TestSystemChannel::memoryFigures() {
    auto probe = std::make_unique<CountingProbe>();
    // Total first, then what is available, both in bytes. 16 GiB less 4 GiB leaves 12288 MB in use
    // out of 16384, a share of 0.75.
    probe->mem = MemoryStatus{16ull << 30, 4ull << 30};
    SystemChannel channel(std::move(probe), nullptr);
    const auto result = channel.handle(call("usage"));
    QCOMPARE(*result.value.find("ramTotalMb")->get<std::int64_t>(), std::int64_t(16384));
    QCOMPARE(*result.value.find("ramUsedMb")->get<std::int64_t>(), std::int64_t(12288));
    QCOMPARE(*result.value.find("ram")->get<double>(), 0.75);

    auto zero = std::make_unique<CountingProbe>();
    // A total of zero can give no share, so all three memory keys are left out. With no processor
    // readings either, the map is empty.
    zero->mem = MemoryStatus{0, 0};
    SystemChannel empty(std::move(zero), nullptr);
    const auto none = empty.handle(call("usage"));
    QCOMPARE(none.kind, MethodResult::Kind::success);
    QVERIFY(none.value.get<ValueMap>()->empty());
}

void TestSystemChannel::realProbeReportsThisComputer() {
    SystemChannel channel(createSystemProbe(), nullptr);
    const auto first = channel.handle(call("usage"));
    QCOMPARE(first.value.find("cpu"), nullptr);
    QVERIFY(first.value.find("ramTotalMb"));
    QVERIFY(*first.value.find("ramTotalMb")->get<std::int64_t>() > 0);
    const double ram = *first.value.find("ram")->get<double>();
    QVERIFY(ram > 0 && ram <= 1);
    // Let the processor counters move before the second reading.
    volatile double sink = 0;
    // Spins instead of sleeping, so that busy time grows as well as elapsed time. If the total did
    // not move between the readings, "cpu" would be missing and the test would fail. The volatile
    // sink keeps the loop's work from being removed.
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(60))
        sink = sink + 1;
    const auto second = channel.handle(call("usage"));
    const Value* cpu = second.value.find("cpu");
    QVERIFY(cpu);
    QVERIFY(*cpu->get<double>() >= 0 && *cpu->get<double>() <= 1);
}

// Anything but a map is refused, even text or a list that holds a valid camera name.
void TestSystemChannel::cameraAutoNeedsAMap_data() {
    QTest::addColumn<Value>("arguments");
    QTest::newRow("null") << Value();
    QTest::newRow("text") << Value("HD Webcam");
    QTest::newRow("list") << Value(ValueList{Value("HD Webcam")});
    QTest::newRow("bool") << Value(true);
}

void TestSystemChannel::cameraAutoNeedsAMap() {
    QFETCH(Value, arguments);
    // The channel takes ownership just below. The raw pointer is kept to read the log and is valid
    // only while the channel lives; the other camera tests do the same.
    FakeEnumerator* cameras = new FakeEnumerator;
    cameras->specs = {{std::string("HD Webcam")}};
    SystemChannel channel(nullptr, std::unique_ptr<CameraEnumerator>(cameras));
    const auto result = channel.handle(call("cameraAuto", arguments));
    QCOMPARE(result.kind, MethodResult::Kind::error);
    QCOMPARE(result.code, std::string("args"));
    QCOMPARE(result.message, std::optional<std::string>("Faltan los datos de la cámara"));
    QVERIFY(result.details.isNull());
    // The arguments are refused before any camera is touched.
    QVERIFY(cameras->log.empty());

    // The same on the wire.
    const Bytes bytes = MethodCodec::encodeCall(call("cameraAuto", arguments));
    // An error is a full reply with its code, unlike the empty reply given to an unknown method.
    const Bytes answer = channel.handleMessage(bytes.data(), bytes.size());
    const auto decoded = MethodCodec::decodeResult(answer.data(), answer.size());
    QVERIFY(decoded);
    QCOMPARE(decoded->code, std::string("args"));
}

void TestSystemChannel::unknownMethodIsNotImplemented() {
    SystemChannel channel(nullptr, nullptr);
    QCOMPARE(channel.handle(call("reboot")).kind, MethodResult::Kind::notImplemented);
    // Method names are case-sensitive: "Usage" is not "usage".
    const Bytes bytes = MethodCodec::encodeCall(call("Usage"));
    QVERIFY(channel.handleMessage(bytes.data(), bytes.size()).empty());
    // Bytes that do not decode as a call get the same empty reply as an unknown method, so the
    // sender still receives an answer.
    const std::uint8_t garbage[] = {0xff, 0x00};
    QVERIFY(channel.handleMessage(garbage, sizeof garbage).empty());
}

// A camera matches when either name contains the other, whatever the letter case. Both directions
// are needed because a caller may hold a shortened name or a longer label.
void TestSystemChannel::nameMatching_data() {
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("matched"); // empty: no camera changes
    QTest::newRow("exact") << QStringLiteral("Logitech BRIO") << QStringLiteral("Logitech BRIO");
    QTest::newRow("short name inside the full one")
        << QStringLiteral("brio") << QStringLiteral("Logitech BRIO");
    QTest::newRow("full label around the device name")
        << QStringLiteral("HD Pro Webcam C920 (046d:082d)") << QStringLiteral("HD Pro Webcam C920");
    QTest::newRow("letter case ignored")
        << QStringLiteral("hd PRO webcam") << QStringLiteral("HD Pro Webcam C920");
    // In UTF-8 the two letters are 0xc3 0x81 and 0xc3 0xa1, so lowering only A to Z would miss
    // this match.
    QTest::newRow("accented letters ignore case")
        << QStringLiteral("CÁMARA") << QStringLiteral("Cámara integrada");
    QTest::newRow("no match") << QStringLiteral("Razer Kiyo") << QString();
}

void TestSystemChannel::nameMatching() {
    QFETCH(QString, requested);
    QFETCH(QString, matched);
    auto* cameras = new FakeEnumerator;
    cameras->specs = {{std::string("Logitech BRIO")},
                      {std::string("HD Pro Webcam C920")},
                      {std::string("Cámara integrada")}};
    SystemChannel channel(nullptr, std::unique_ptr<CameraEnumerator>(cameras));
    const auto result = channel.handle(call("cameraAuto", cameraArgs(requested.toStdString())));
    QCOMPARE(result.kind, MethodResult::Kind::success);
    // The answer is true exactly when some camera was changed.
    QCOMPARE(*result.value.get<bool>(), !matched.isEmpty());
    for (const auto& set : cameras->log)
        QCOMPARE(QString::fromStdString(set.device), matched);
    // The loop above passes on an empty log, so this makes sure that a match really set something
    // and a miss set nothing.
    QCOMPARE(cameras->log.empty(), matched.isEmpty());
}

void TestSystemChannel::emptyNameChangesFirstNamedCamera() {
    auto* cameras = new FakeEnumerator;
    // The first two devices have no usable name and are passed over. The search ends at the third,
    // so "Other" is never touched.
    cameras->specs = {
        {std::nullopt}, {std::string("")}, {std::string("USB Camera")}, {std::string("Other")}};
    SystemChannel channel(nullptr, std::unique_ptr<CameraEnumerator>(cameras));
    QVERIFY(*channel.handle(call("cameraAuto", cameraArgs(std::string()))).value.get<bool>());
    QVERIFY(!cameras->log.empty());
    for (const auto& set : cameras->log)
        QCOMPARE(set.device, std::string("USB Camera"));
    // A missing name counts as empty.
    cameras->log.clear();
    QVERIFY(*channel.handle(call("cameraAuto", cameraArgs(std::nullopt))).value.get<bool>());
    QCOMPARE(cameras->log.front().device, std::string("USB Camera"));
}

// All four names contain "webcam". A refuses each setting and B cannot be bound, so neither counts
// as changed; C accepts, and the search stops before D.
void TestSystemChannel::searchGoesOnPastADeviceThatSetNothing() {
    auto* cameras = new FakeEnumerator;
    FakeCameraSpec stubborn{std::string("Webcam A")};
    for (auto& [p, prop] : stubborn.properties)
        prop.accepts = false;
    FakeCameraSpec unbound{std::string("Webcam B")};
    unbound.binds = false;
    cameras->specs = {stubborn, unbound, {std::string("Webcam C")}, {std::string("Webcam D")}};
    SystemChannel channel(nullptr, std::unique_ptr<CameraEnumerator>(cameras));
    QVERIFY(
        *channel.handle(call("cameraAuto", cameraArgs(std::string("webcam")))).value.get<bool>());
    // Looks at the last entry because A's refused attempts are logged ahead of C's.
    QCOMPARE(cameras->log.back().device, std::string("Webcam C"));
    for (const auto& set : cameras->log)
        QVERIFY(set.device != "Webcam B" && set.device != "Webcam D");
}

void TestSystemChannel::flagsDefaultToTrue() {
    auto* cameras = new FakeEnumerator;
    cameras->specs = {{std::string("Cam")}};
    SystemChannel channel(nullptr, std::unique_ptr<CameraEnumerator>(cameras));
    // Not booleans: treated as true. A name that is not text: empty.
    ValueMap args{{Value("name"), Value(std::int32_t(5))}, {Value("focus"), Value("no")}};
    QVERIFY(*channel.handle(call("cameraAuto", Value(args))).value.get<bool>());
    // One setting each for focus, exposure, white balance and gain. The missing exposure flag
    // counts as true, just like the text given for focus.
    QCOMPARE(cameras->log.size(), std::size_t(4));
    for (const auto& set : cameras->log)
        QVERIFY(set.automatic);
}

void TestSystemChannel::focusFalseIsManualAtCurrentPosition() {
    auto* cameras = new FakeEnumerator;
    FakeCameraSpec spec{std::string("Cam")};
    // Differs from the fake's default of 10, so the check on 37 proves that manual focus holds the
    // lens where it is and does not send it back to the default.
    spec.properties[CameraProperty::focus].currentValue = 37;
    cameras->specs = {spec};
    SystemChannel channel(nullptr, std::unique_ptr<CameraEnumerator>(cameras));
    channel.handle(call("cameraAuto", cameraArgs(std::string("cam"), Value(false), Value(true))));
    QCOMPARE(cameras->log.size(), std::size_t(4));
    // The checks by index fix the order of the settings: focus first, then the three that follow
    // the exposure flag.
    QCOMPARE(cameras->log[0].property, CameraProperty::focus);
    QVERIFY(!cameras->log[0].automatic);
    QCOMPARE(cameras->log[0].value, std::int64_t(37));
    // Exposure drives white balance and gain too.
    QCOMPARE(cameras->log[1].property, CameraProperty::exposure);
    QCOMPARE(cameras->log[2].property, CameraProperty::whiteBalance);
    QCOMPARE(cameras->log[3].property, CameraProperty::gain);
    QVERIFY(cameras->log[1].automatic && cameras->log[2].automatic && cameras->log[3].automatic);
}

// Follows each reason for leaving a property alone. Focus cannot be automatic, so the request is
// dropped and not turned into a manual setting. White balance and gain need the missing video
// amplifier. Only exposure remains, set by hand to its default of 156 because it has no current
// value.
void TestSystemChannel::propertyRules() {
    auto* cameras = new FakeEnumerator;
    FakeCameraSpec spec{std::string("Cam")};
    spec.videoAmplifier = false;
    spec.properties[CameraProperty::focus].canBeAutomatic = false;  // auto asked: refused
    spec.properties[CameraProperty::exposure].currentValue.reset(); // falls back to default
    spec.properties[CameraProperty::exposure].defaultValue = 156;
    cameras->specs = {spec};
    SystemChannel channel(nullptr, std::unique_ptr<CameraEnumerator>(cameras));
    // One accepted property is enough for a true answer, even though the other three were left
    // alone.
    QVERIFY(
        *channel
             .handle(call("cameraAuto", cameraArgs(std::string("Cam"), Value(true), Value(false))))
             .value.get<bool>());
    QCOMPARE(cameras->log.size(), std::size_t(1));
    QCOMPARE(cameras->log[0].property, CameraProperty::exposure);
    QCOMPARE(cameras->log[0].value, std::int64_t(156));
    QVERIFY(!cameras->log[0].automatic);

    // A camera that matches and binds but offers neither set of controls has nothing to change, so
    // the answer is false.
    auto* none = new FakeEnumerator;
    FakeCameraSpec bare{std::string("Bare")};
    bare.cameraControl = false;
    bare.videoAmplifier = false;
    none->specs = {bare};
    SystemChannel noControls(nullptr, std::unique_ptr<CameraEnumerator>(none));
    QVERIFY(
        !*noControls.handle(call("cameraAuto", cameraArgs(std::string("Bare")))).value.get<bool>());
}

// When the devices cannot be listed, the caller gets a successful reply holding false, the same as
// when no camera matches, and not an error.
void TestSystemChannel::enumeratorFailureIsFalse() {
    auto* cameras = new FakeEnumerator;
    cameras->fails = true;
    SystemChannel channel(nullptr, std::unique_ptr<CameraEnumerator>(cameras));
    const auto result = channel.handle(call("cameraAuto", cameraArgs(std::string("x"))));
    QCOMPARE(result.kind, MethodResult::Kind::success);
    QVERIFY(!*result.value.get<bool>());
}

// The fakes and the probe work without an event loop, so no application object is created.
QTEST_APPLESS_MAIN(TestSystemChannel)
#include "tst_system_channel.moc"
