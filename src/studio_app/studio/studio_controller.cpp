// The controller's state, lifecycle and derived values. Devices, going live, capture,
// scenes and the frame check live in their own files.
#include "studio_controller.h"

#include "prefs/studio_prefs.h"

#include <QRegularExpression>

#include <algorithm>

namespace zo {

namespace {

bool hasDevice(const QList<media::MediaDeviceInfo>& devices, const QString& id) {
    return std::any_of(devices.begin(), devices.end(),
                       [&id](const media::MediaDeviceInfo& d) { return d.deviceId == id; });
}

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

StudioController::StudioController(LiveApi& live, StudioApi& api, StudioPrefs& prefs,
                                   StudioPlatform platform, StudioTiming timing, QObject* parent)
    : QObject(parent)
    , live_(&live)
    , api_(&api)
    , prefs_(&prefs)
    , platform_(platform)
    , timing_(std::move(timing))
    , cameraId_(prefs.cameraId())
    , microphoneId_(prefs.microphoneId())
    , orientation_(orientationFromText(prefs.orientation()))
    , mirrorPreview_(prefs.mirror())
    , safeAreas_(prefs.safeAreas())
    , overlays_{{Overlay::logo, true},
                {Overlay::offer, true},
                {Overlay::comments, true},
                {Overlay::productCard, true}}
    , mix_(prefs.micDb(), prefs.musicDb())
    , frameChecksPausedUntil_(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)) {
    clockTimer_.setInterval(timing_.clockTick);
    refreshTimer_.setInterval(timing_.refresh);
    frameTimer_.setInterval(timing_.frameCheck);
    micStatusTimer_.setInterval(timing_.micStatus);
    mixTimer_.setInterval(timing_.debounce);
    mixTimer_.setSingleShot(true);
    lookTimer_.setInterval(timing_.debounce);
    lookTimer_.setSingleShot(true);
    connect(&clockTimer_, &QTimer::timeout, this, &StudioController::notify);
    connect(&refreshTimer_, &QTimer::timeout, this, [this] { refresh(); });
    connect(&frameTimer_, &QTimer::timeout, this, [this] { checkFrame(); });
    connect(&micStatusTimer_, &QTimer::timeout, this, &StudioController::onMicStatusTick);
    connect(&mixTimer_, &QTimer::timeout, this, [this] { pushMix(); });
    connect(&lookTimer_, &QTimer::timeout, this, [this] { pushLook(); });
}

StudioController::~StudioController() {
    dispose();
}

QString StudioController::shortName(const QString& label) {
    static const QRegularExpression usbId(
        QStringLiteral("\\s*\\([0-9a-fA-F]{4}:[0-9a-fA-F]{4}\\)"));
    static const QRegularExpression generic(
        QStringLiteral("^(microphone( array)?|micrófono( interno)?|mic|headset microphone|"
                       "auriculares|line in|entrada de línea)\\s*\\((.+)\\)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    QString name = QString(label).remove(usbId).trimmed();
    const QRegularExpressionMatch match = generic.match(name);
    if (match.hasMatch())
        name = match.captured(4).trimmed();
    return name.isEmpty() ? label : name;
}

std::optional<media::MediaDeviceInfo> StudioController::camera() const {
    return findDevice(cameras_, cameraId_);
}

std::optional<media::MediaDeviceInfo> StudioController::microphone() const {
    return findDevice(microphones_, microphoneId_);
}

MicStatus micStatusAt(bool hasTrack, bool muted, const std::optional<QDateTime>& lastHeardAt,
                      const QDateTime& now) {
    if (!hasTrack)
        return MicStatus::missing;
    if (muted)
        return MicStatus::muted;
    if (!lastHeardAt)
        return MicStatus::silent;
    const qint64 ago = lastHeardAt->msecsTo(now);
    if (ago < 2000)
        return MicStatus::hearing;
    if (ago <= 12000)
        return MicStatus::quiet;
    return MicStatus::silent;
}

MicStatus StudioController::micStatus() const {
    return micStatusAt(micTrack_ != nullptr, micMuted_, lastHeardAt_, now());
}

bool StudioController::canGoLive() const {
    return phase_ == StudioPhase::setup && cameraTrack_ && title_.trimmed().size() > 2 &&
           !chosenIds_.isEmpty() && !holdReason_;
}

std::chrono::milliseconds StudioController::onAirFor() const {
    if (!onAirSince_)
        return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(std::max<qint64>(0, onAirSince_->msecsTo(now())));
}

VideoChoice StudioController::videoChoice() const {
    return VideoChoice::fromPrefs(*prefs_);
}

bool StudioController::studioAudio() const {
    return !prefs_->noiseSuppression() && !prefs_->autoGain();
}

std::optional<LiveProduct> StudioController::pinned() const {
    for (const LiveProduct& p : liveProducts_) {
        if (p.pinned)
            return p;
    }
    return std::nullopt;
}

int StudioController::pendingOffers() const {
    return int(std::count_if(offers_.begin(), offers_.end(),
                             [](const LiveOffer& o) { return o.isPending(); }));
}

QCoro::Task<> StudioController::start() {
    QPointer<StudioController> self(this);
    starting_ = true;
    notify();
    co_await loadListings();
    if (!self || disposed_)
        co_return;
    co_await refreshDevices();
    if (!self || disposed_)
        co_return;
    if (platform_.media && !deviceChanges_) {
        deviceChanges_ = connect(platform_.media, &media::MediaDevices::devicesChanged, this,
                                 [this] { refreshDevices(); });
    }
    starting_ = false;
    notify();
    co_await openDevices();
}

void StudioController::dispose() {
    if (disposed_)
        return;
    disposed_ = true;
    // Callers waiting for a running opening end with it.
    if (opening_) {
        opening_ = false;
        Q_EMIT devicesOpened();
    }
    stopOnAirTimers();
    mixTimer_.stop();
    lookTimer_.stop();
    QObject::disconnect(deviceChanges_);
    stopMicProbe();
    releaseCapture();
    micLevel_.set(0);
    musicLevel_.set(0);
    disconnectWithoutWaiting();
    stopCameraAndMic();
    holdAwake(false);
}

void StudioController::notify() {
    if (!disposed_)
        Q_EMIT changed();
}

void StudioController::setTitle(const QString& title) {
    title_ = title;
    notify();
}

bool StudioController::hasCamera(const QString& id) const {
    return hasDevice(cameras_, id);
}

bool StudioController::hasMicrophone(const QString& id) const {
    return hasDevice(microphones_, id);
}

} // namespace zo
