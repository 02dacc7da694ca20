/*
 * Drives the system channel's cameraAuto method against cameras held in memory, and feeds literal
 * text to the two /proc parsers. callCameraAuto puts a V4l2CameraEnumerator over a FakeSystem,
 * which hands out a FakeHandle for each Camera in the test's vector. The handles write back into
 * those same Camera objects, so a test reads the outcome from its vector after the call. The
 * vector must outlive the channel and must not be resized while handles point into it.
 */
#include "common/system_channel.h"
#include "linux/proc_readers.h"
#include "linux/v4l2_cameras.h"

#include <linux/videodev2.h>

#include <QTest>

#include <map>
#include <set>

using namespace zo;
using namespace zo::host;

namespace {

struct Control {
    V4l2ControlInfo info;
    std::int32_t value = 0;
    // Menu items that exist, which menuHasItem consults. The webcam's exposure holds items 1 and
    // 3, so item 0, full automatic, is reported as absent.
    std::set<std::uint32_t> menu;
};

struct Camera {
    std::string card;
    std::map<std::uint32_t, Control> controls;
    // Accepted setControl calls as id and value, in call order, so a test can check the sequence
    // and not just the final state.
    std::vector<std::pair<std::uint32_t, std::int32_t>> writes;
};

class FakeHandle : public V4l2Handle {
public:
    // The camera is borrowed, not owned; it belongs to the test's vector.
    explicit FakeHandle(Camera* camera)
        : m_camera(camera) {}
    std::optional<V4l2ControlInfo> queryControl(std::uint32_t id) override {
        const auto it = m_camera->controls.find(id);
        // An empty result is how a camera without this control looks to the caller.
        return it == m_camera->controls.end() ? std::nullopt : std::optional(it->second.info);
    }
    bool menuHasItem(std::uint32_t id, std::uint32_t index) override {
        const auto it = m_camera->controls.find(id);
        return it != m_camera->controls.end() && it->second.menu.count(index);
    }
    std::optional<std::int32_t> getControl(std::uint32_t id) override {
        const auto it = m_camera->controls.find(id);
        return it == m_camera->controls.end() ? std::nullopt : std::optional(it->second.value);
    }
    bool setControl(std::uint32_t id, std::int32_t value) override {
        auto it = m_camera->controls.find(id);
        // An unknown control is refused and leaves no trace in writes. A known one takes the value
        // without a range or menu check, so tests see exactly what was asked for.
        if (it == m_camera->controls.end())
            return false;
        it->second.value = value;
        m_camera->writes.emplace_back(id, value);
        return true;
    }

private:
    Camera* m_camera;
};

class FakeSystem : public V4l2System {
public:
    std::vector<Camera>* cameras;
    explicit FakeSystem(std::vector<Camera>* c)
        : cameras(c) {}
    std::optional<std::vector<V4l2Node>> captureNodes() override {
        std::vector<V4l2Node> nodes;
        // The loop must bind by reference: with a copy, each handle would point at a loop variable
        // that is gone when the handle is used.
        for (auto& camera : *cameras)
            nodes.push_back({camera.card, std::make_unique<FakeHandle>(&camera)});
        return nodes;
    }
};

// A typical UVC webcam: exposure offers manual and aperture priority only.
Camera uvcWebcam() {
    Camera c;
    c.card = "HD Pro Webcam C920";
    c.controls[V4L2_CID_FOCUS_AUTO] = {{0, 1, 1, 1, false}, 1, {}};
    c.controls[V4L2_CID_FOCUS_ABSOLUTE] = {{0, 250, 5, 0, false}, 35, {}};
    c.controls[V4L2_CID_EXPOSURE_AUTO] = {
        {0, 3, 1, 3, false}, 3, {V4L2_EXPOSURE_MANUAL, V4L2_EXPOSURE_APERTURE_PRIORITY}};
    c.controls[V4L2_CID_EXPOSURE_ABSOLUTE] = {{3, 2047, 1, 250, false}, 312, {}};
    c.controls[V4L2_CID_AUTO_WHITE_BALANCE] = {{0, 1, 1, 1, false}, 1, {}};
    c.controls[V4L2_CID_WHITE_BALANCE_TEMPERATURE] = {{2000, 6500, 1, 4000, false}, 4600, {}};
    return c;
}

Value args(const char* name, bool focus, bool exposure) {
    return Value(ValueMap{{Value("name"), Value(name)},
                          {Value("focus"), Value(focus)},
                          {Value("exposure"), Value(exposure)}});
}

// The null first argument stands where a usage probe would go; cameraAuto is the one method called
// here. The result is dereferenced, so the arguments must be ones that get a boolean answer.
bool callCameraAuto(std::vector<Camera>& cameras, const Value& arguments) {
    SystemChannel channel(
        nullptr, std::make_unique<V4l2CameraEnumerator>(std::make_unique<FakeSystem>(&cameras)));
    return *channel.handle({"cameraAuto", arguments}).value.get<bool>();
}

} // namespace

class TestV4l2Cameras : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void automaticEverywhere();
    void manualKeepsTheCurrentPosition();
    void exposurePrefersFullAutomatic();
    void cameraWithoutControlsChangesNothing();
    void procStat_data();
    void procStat();
    void procMeminfo();
};

void TestV4l2Cameras::automaticEverywhere() {
    std::vector<Camera> cameras{uvcWebcam()};
    // "c920" has to find "HD Pro Webcam C920", so the name matches in part and without regard to
    // case.
    QVERIFY(callCameraAuto(cameras, args("c920", true, true)));
    auto& c = cameras[0].controls;
    QCOMPARE(c[V4L2_CID_FOCUS_AUTO].value, 1);
    // The menu lacks full automatic, so aperture priority is the automatic mode left to choose.
    QCOMPARE(c[V4L2_CID_EXPOSURE_AUTO].value, std::int32_t(V4L2_EXPOSURE_APERTURE_PRIORITY));
    QCOMPARE(c[V4L2_CID_AUTO_WHITE_BALANCE].value, 1);
}

void TestV4l2Cameras::manualKeepsTheCurrentPosition() {
    std::vector<Camera> cameras{uvcWebcam()};
    QVERIFY(callCameraAuto(cameras, args("HD PRO", false, false)));
    const auto& writes = cameras[0].writes;
    // Each automatic switch goes off before its absolute value is written. 35, 312 and 4600 are
    // the values uvcWebcam sets as current, so the camera stays where automatic left it. White
    // balance is switched too, although the call names only focus and exposure.
    const std::vector<std::pair<std::uint32_t, std::int32_t>> expected{
        {V4L2_CID_FOCUS_AUTO, 0},
        {V4L2_CID_FOCUS_ABSOLUTE, 35},
        {V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_MANUAL},
        {V4L2_CID_EXPOSURE_ABSOLUTE, 312},
        {V4L2_CID_AUTO_WHITE_BALANCE, 0},
        {V4L2_CID_WHITE_BALANCE_TEMPERATURE, 4600}};
    QVERIFY(writes == expected);
}

void TestV4l2Cameras::exposurePrefersFullAutomatic() {
    Camera camera = uvcWebcam();
    // Now both automatic modes are on offer, and the control starts at aperture priority, so the
    // test passes only if full automatic is actively chosen.
    camera.controls[V4L2_CID_EXPOSURE_AUTO].menu.insert(V4L2_EXPOSURE_AUTO);
    std::vector<Camera> cameras{camera};
    // An empty name still reaches the only camera.
    QVERIFY(callCameraAuto(cameras, args("", false, true)));
    QCOMPARE(cameras[0].controls[V4L2_CID_EXPOSURE_AUTO].value, std::int32_t(V4L2_EXPOSURE_AUTO));
}

void TestV4l2Cameras::cameraWithoutControlsChangesNothing() {
    Camera bare;
    bare.card = "Capture card";
    std::vector<Camera> cameras{bare};
    // The name does match this card, so the false comes from its having no controls to set.
    QVERIFY(!callCameraAuto(cameras, args("capture", true, true)));
    QVERIFY(cameras[0].writes.empty());
}

void TestV4l2Cameras::procStat_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qulonglong>("idle");
    QTest::addColumn<qulonglong>("total");
    // Idle is the fourth plus the fifth field, 800 + 20 = 820. The total is 100 + 5 + 50 + 800 +
    // 20 + 1 + 2 + 3 = 981, and the cpu0 line adds nothing.
    QTest::newRow("full line") << QStringLiteral("cpu  100 5 50 800 20 1 2 3 0 0\ncpu0 1 2 3 4\n")
                               << 820ull << 981ull;
    // With no fifth field, idle is 80 alone and the total is 10 + 0 + 10 + 80 = 100.
    QTest::newRow("old kernel, four fields")
        << QStringLiteral("cpu 10 0 10 80\n") << 80ull << 100ull;
    // A total of 0 marks a row for which the parser must return nothing; procStat derives that
    // expectation from it.
    QTest::newRow("not the cpu line") << QStringLiteral("intr 1 2 3\n") << 0ull << 0ull;
    QTest::newRow("empty") << QString() << 0ull << 0ull;
}

void TestV4l2Cameras::procStat() {
    QFETCH(QString, text);
    QFETCH(qulonglong, idle);
    QFETCH(qulonglong, total);
    const auto times = parseProcStat(text.toStdString());
    QCOMPARE(times.has_value(), total != 0);
    if (times) {
        QCOMPARE(qulonglong(times->idle), idle);
        QCOMPARE(qulonglong(times->total), total);
    }
}

void TestV4l2Cameras::procMeminfo() {
    const auto memory = parseProcMeminfo(
        "MemTotal:       16777216 kB\nMemFree:  100 kB\nMemAvailable:    4194304 kB\n");
    QVERIFY(memory);
    // The text is in kB of 1024 bytes: 16777216 * 1024 is 16 << 30, and 4194304 * 1024 is 4 << 30.
    QCOMPARE(memory->totalBytes, 16ull << 30);
    QCOMPARE(memory->availableBytes, 4ull << 30);
    // A total without MemAvailable is not enough for a result.
    QVERIFY(!parseProcMeminfo("MemTotal: 10 kB\n"));
}

// No application object is created, so tests added here cannot count on a running event loop.
QTEST_APPLESS_MAIN(TestV4l2Cameras)
#include "tst_v4l2_cameras.moc"
