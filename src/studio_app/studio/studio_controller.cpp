// The controller's state, lifecycle and derived values. Devices, going live, capture,
// scenes and the frame check live in their own files.
#include "studio_controller.h"

#include "prefs/studio_prefs.h"

#include <QRegularExpression>

#include <algorithm>

namespace zo {

namespace {

// Compares by device id, since labels need not be unique.
bool hasDevice(const QList<media::MediaDeviceInfo>& devices, const QString& id) {
    return std::any_of(devices.begin(), devices.end(),
                       [&id](const media::MediaDeviceInfo& d) { return d.deviceId == id; });
}

// Returns a copy, so the answer survives a later refresh of the device list. None means either no
// choice or a chosen device that is not listed now.
std::optional<media::MediaDeviceInfo> findDevice(const QList<media::MediaDeviceInfo>& devices,
                                                 const std::optional<QString>& id) {
    if (!id)
        return std::nullopt;
    for (const media::MediaDeviceInfo& d : devices) {
        if (d.deviceId == *id)
            return d;
    }
    return std::nullopt;
}

} // namespace

// Restores the saved choices and wires the timers without starting any of them. No device is
// opened here; that waits for start(). The frame-check pause begins at the epoch, a moment already
// past, so no pause is in force.
StudioController::StudioController(LiveApi& live, StudioApi& api, StudioPrefs& prefs,
                                   StudioPlatform platform, StudioTiming timing, QObject* parent)
    : QObject(parent)
    , m_live(&live)
    , m_api(&api)
    , m_prefs(&prefs)
    , m_platform(platform)
    , m_timing(std::move(timing))
    , m_cameraId(prefs.cameraId())
    , m_microphoneId(prefs.microphoneId())
    , m_orientation(orientationFromText(prefs.orientation()))
    , m_mirrorPreview(prefs.mirror())
    , m_safeAreas(prefs.safeAreas())
    , m_overlays{{Overlay::logo, true},
                 {Overlay::offer, true},
                 {Overlay::comments, true},
                 {Overlay::productCard, true}}
    , m_mix(prefs.micDb(), prefs.musicDb())
    , m_frameChecksPausedUntil(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)) {
    m_clockTimer.setInterval(m_timing.clockTick);
    m_refreshTimer.setInterval(m_timing.refresh);
    m_frameTimer.setInterval(m_timing.frameCheck);
    m_micStatusTimer.setInterval(m_timing.micStatus);
    // The mix and look timers are single-shot: restarting one on each change postpones its push
    // until the changes stop for the debounce time.
    m_mixTimer.setInterval(m_timing.debounce);
    m_mixTimer.setSingleShot(true);
    m_lookTimer.setInterval(m_timing.debounce);
    m_lookTimer.setSingleShot(true);
    // The clock changes no state. It announces a change so that time-based values such as
    // onAirFor() are read again.
    connect(&m_clockTimer, &QTimer::timeout, this, &StudioController::notify);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { refresh(); });
    connect(&m_frameTimer, &QTimer::timeout, this, [this] { checkFrame(); });
    connect(&m_micStatusTimer, &QTimer::timeout, this, &StudioController::onMicStatusTick);
    connect(&m_mixTimer, &QTimer::timeout, this, [this] { pushMix(); });
    connect(&m_lookTimer, &QTimer::timeout, this, [this] { pushLook(); });
}

StudioController::~StudioController() {
    // Runs the same release as an explicit dispose(), and does nothing if that already happened.
    dispose();
}

QString StudioController::shortName(const QString& label) {
    // Both patterns are static, so they are compiled once and shared by later calls.
    static const QRegularExpression usbId(
        QStringLiteral("\\s*\\([0-9a-fA-F]{4}:[0-9a-fA-F]{4}\\)"));
    static const QRegularExpression generic(
        QStringLiteral("^(microphone( array)?|micrófono( interno)?|mic|headset microphone|"
                       "auriculares|line in|entrada de línea)\\s*\\((.+)\\)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    // "Headset Microphone (Jack) (1a2b:3c4d)" first loses its USB id, then matches the generic
    // pattern and yields "Jack". "Camera (Front)" matches no generic word and stays whole.
    QString name = QString(label).remove(usbId).trimmed();
    const QRegularExpressionMatch match = generic.match(name);
    if (match.hasMatch())
        name = match.captured(4).trimmed();
    return name.isEmpty() ? label : name;
}

std::optional<media::MediaDeviceInfo> StudioController::camera() const {
    // None while the chosen camera is unplugged, although m_cameraId still remembers it.
    return findDevice(m_cameras, m_cameraId);
}

std::optional<media::MediaDeviceInfo> StudioController::microphone() const {
    return findDevice(m_microphones, m_microphoneId);
}

MicStatus micStatusAt(bool hasTrack, bool muted, const std::optional<QDateTime>& lastHeardAt,
                      const QDateTime& now) {
    // The order sets priority: a missing track outranks mute, and mute outranks anything heard.
    if (!hasTrack)
        return MicStatus::missing;
    if (muted)
        return MicStatus::muted;
    if (!lastHeardAt)
        return MicStatus::silent;
    const qint64 ago = lastHeardAt->msecsTo(now);
    // 1999 ms is still hearing, 2000 to 12000 ms is quiet, and 12001 ms is silent. A clock set
    // back gives a negative age, which counts as hearing.
    if (ago < 2000)
        return MicStatus::hearing;
    if (ago <= 12000)
        return MicStatus::quiet;
    return MicStatus::silent;
}

MicStatus StudioController::micStatus() const {
    return micStatusAt(m_micTrack != nullptr, m_micMuted, m_lastHeardAt, now());
}

bool StudioController::canGoLive() const {
    // The trimmed title needs at least three characters: " ab " counts as two and fails. A
    // microphone is not required, but an open camera track and a chosen product are, and a hold
    // reason blocks everything.
    return m_phase == StudioPhase::setup && m_cameraTrack && m_title.trimmed().size() > 2 &&
           !m_chosenIds.isEmpty() && !m_holdReason;
}

std::chrono::milliseconds StudioController::onAirFor() const {
    if (!m_onAirSince)
        return std::chrono::milliseconds(0);
    // Clamped so that a clock set back never shows a negative duration.
    return std::chrono::milliseconds(std::max<qint64>(0, m_onAirSince->msecsTo(now())));
}

VideoChoice StudioController::videoChoice() const {
    return VideoChoice::fromPrefs(*m_prefs);
}

bool StudioController::studioAudio() const {
    return !m_prefs->noiseSuppression() && !m_prefs->autoGain();
}

std::optional<LiveProduct> StudioController::pinned() const {
    for (const LiveProduct& p : m_liveProducts) {
        if (p.pinned)
            return p;
    }
    return std::nullopt;
}

int StudioController::pendingOffers() const {
    return int(std::count_if(m_offers.begin(), m_offers.end(),
                             [](const LiveOffer& o) { return o.isPending(); }));
}

// Listings come first, then the device lists, then the opening, because the opening relies on the
// devices found. After each await the controller may be gone, so self is tested before members are
// used.
QCoro::Task<> StudioController::start() {
    QPointer<StudioController> self(this);
    m_starting = true;
    notify();
    co_await loadListings();
    if (!self || m_disposed)
        co_return;
    co_await refreshDevices();
    if (!self || m_disposed)
        co_return;
    // The stored connection keeps a second start() from subscribing twice, which would refresh the
    // lists twice per change.
    if (m_platform.media && !m_deviceChanges) {
        m_deviceChanges = connect(m_platform.media, &media::MediaDevices::devicesChanged, this,
                                  [this] { refreshDevices(); });
    }
    // Starting ends before the devices open; that stage is reported separately by opening().
    m_starting = false;
    notify();
    co_await openDevices();
}

// Safe to call repeatedly, since the flag lets only the first call through. Nothing is awaited
// because the destructor uses it too, and a destructor cannot suspend.
void StudioController::dispose() {
    if (m_disposed)
        return;
    // Set before any release: notify() falls silent, and suspended coroutines that test the flag
    // stop when they resume.
    m_disposed = true;
    // Callers waiting for a running opening end with it.
    if (m_opening) {
        // Cleared before the signal, so a waiter that wakes at once sees no opening in progress.
        m_opening = false;
        Q_EMIT devicesOpened();
    }
    stopOnAirTimers();
    m_mixTimer.stop();
    m_lookTimer.stop();
    QObject::disconnect(m_deviceChanges);
    // The microphone probe ends here, well before stopCameraAndMic() takes away the track it
    // measures.
    stopMicProbe();
    releaseCapture();
    m_micLevel.set(0);
    m_musicLevel.set(0);
    disconnectWithoutWaiting();
    stopCameraAndMic();
    holdAwake(false);
}

void StudioController::notify() {
    // Central gate for changed(): callers need not test for disposal themselves.
    if (!m_disposed)
        Q_EMIT changed();
}

void StudioController::setTitle(const QString& title) {
    // Stored exactly as typed, spaces included; canGoLive() trims its own copy.
    m_title = title;
    notify();
}

bool StudioController::hasCamera(const QString& id) const {
    return hasDevice(m_cameras, id);
}

bool StudioController::hasMicrophone(const QString& id) const {
    return hasDevice(m_microphones, id);
}

} // namespace zo
