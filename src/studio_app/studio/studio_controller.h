// The live studio's engine and the single source of truth of everything the En vivo page
// shows: devices and their open tracks, the preview settings, the live title and chosen
// products, the scene, overlays, audio mix and image look, and while on air the LiveKit room,
// the session's numbers and the frame-check verdict. Every change ends with one changed().
//
// Operations the seller triggers never throw: they answer an error text (or none) or leave
// their message in error(). Asynchronous operations complete after their effects.
#pragma once

#include "audio_mix.h"
#include "data/studio_product.h"
#include "live/live_records.h"
#include "livekit/room.h"
#include "media/media_devices.h"
#include "studio_level.h"
#include "studio_platform.h"
#include "studio_profile.h"
#include "video_look.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zo {

class LiveApi;
class StudioApi;
class StudioPrefs;

// Declaration order matters: screens map these to texts.
enum class StudioPhase { setup, connecting, onAir, ending, cut };
enum class MicStatus { missing, muted, hearing, quiet, silent };

// The microphone's status: missing without a track, muted, else hearing for 2 seconds after
// the last loud level, quiet up to 12 seconds, then silent (also when nothing was heard yet).
MicStatus micStatusAt(bool hasTrack, bool muted, const std::optional<QDateTime>& lastHeardAt,
                      const QDateTime& now);

// Scene keys.
namespace Scene {
inline const QString camera = QStringLiteral("camera");
inline const QString product = QStringLiteral("product");
inline const QString cameraProduct = QStringLiteral("camera_product");
inline const QString screen = QStringLiteral("screen");
inline const QString pause = QStringLiteral("pause");
} // namespace Scene

// Overlay keys, all visible at start.
namespace Overlay {
inline const QString logo = QStringLiteral("logo");
inline const QString offer = QStringLiteral("offer");
inline const QString comments = QStringLiteral("comments");
inline const QString productCard = QStringLiteral("product_card");
} // namespace Overlay

class StudioController : public QObject {
    Q_OBJECT
public:
    // An error text for the seller, or none.
    using Outcome = std::optional<QString>;
    // Runs the live-rules gate again; true when the rules are accepted now.
    using RetryRules = std::function<QCoro::Task<bool>()>;

    static inline const QString kDefaultPauseMessage = QStringLiteral("Nos vemos pronto");

    // The APIs and preferences stay the caller's and must outlive the controller. Reads the
    // chosen devices and the preview, mix and quality preferences.
    StudioController(LiveApi& live, StudioApi& api, StudioPrefs& prefs, StudioPlatform platform,
                     StudioTiming timing = {}, QObject* parent = nullptr);
    ~StudioController() override;

    // "Micrófono (USB Audio) (0d8c:0014)" → "USB Audio"; a label that would shorten to
    // nothing comes back as given.
    static QString shortName(const QString& label);

    // ---- State ----
    StudioPhase phase() const { return phase_; }
    const std::optional<QString>& error() const { return error_; }
    const std::optional<QString>& holdReason() const { return holdReason_; }
    bool starting() const { return starting_; }
    const QList<ShowableListing>& listings() const { return listings_; }
    // The products chosen for the live, each once, in the order they were chosen.
    const QStringList& chosenIds() const { return chosenIds_; }
    bool isChosen(const QString& listingId) const { return chosenIds_.contains(listingId); }

    const QList<media::MediaDeviceInfo>& cameras() const { return cameras_; }
    const QList<media::MediaDeviceInfo>& microphones() const { return microphones_; }
    const std::optional<QString>& cameraId() const { return cameraId_; }
    const std::optional<QString>& microphoneId() const { return microphoneId_; }
    StudioOrientation orientation() const { return orientation_; }
    bool mirrorPreview() const { return mirrorPreview_; }
    bool safeAreas() const { return safeAreas_; }
    bool viewerPreview() const { return viewerPreview_; }
    bool micMuted() const { return micMuted_; }
    bool cameraOn() const { return cameraOn_; }
    // The meters, observed apart from changed() (they move every 150 ms).
    const StudioLevel& micLevel() const { return micLevel_; }
    const StudioLevel& musicLevel() const { return musicLevel_; }
    const std::optional<QDateTime>& lastHeardAt() const { return lastHeardAt_; }
    // The open tracks; null when none is open. They stay the controller's.
    media::LocalVideoTrack* cameraTrack() const { return cameraTrack_.get(); }
    media::LocalAudioTrack* micTrack() const { return micTrack_.get(); }
    bool opening() const { return opening_; }
    // The capture options recorded on the open microphone.
    const MicrophoneCaptureProfile& microphoneProfile() const { return micProfile_; }

    const QString& scene() const { return scene_; }
    const QString& sceneBeforePause() const { return sceneBeforePause_; }
    bool unmuteAfterPause() const { return unmuteAfterPause_; }
    const QMap<QString, bool>& overlays() const { return overlays_; }
    // An absent key counts as visible.
    bool overlayVisible(const QString& key) const { return overlays_.value(key, true); }
    const AudioMix& mix() const { return mix_; }
    const VideoLook& look() const { return look_; }
    const QString& pauseMessage() const { return pauseMessage_; }

    // Screen and computer-sound capture.
    media::LocalVideoTrack* screenTrack() const { return capture_.video.get(); }
    media::LocalAudioTrack* musicTrack() const { return capture_.audio.get(); }
    const media::DisplayMedia& captureStream() const { return capture_; }
    const std::optional<QString>& screenName() const { return screenName_; }
    const std::optional<QString>& screenSourceId() const { return screenSourceId_; }
    bool musicOn() const { return musicOn_; }

    // The live.
    const std::optional<QString>& sessionId() const { return sessionId_; }
    const QString& title() const { return title_; }
    const std::optional<QDateTime>& onAirSince() const { return onAirSince_; }
    bool reconnecting() const { return reconnecting_; }
    livekit::ConnectionQuality connectionQuality() const { return connectionQuality_; }
    // Camera send bitrate in kbit/s while on air.
    const std::optional<int>& sendKbps() const { return sendKbps_; }
    const std::optional<LiveState>& liveState() const { return liveState_; }
    const QList<LiveProduct>& liveProducts() const { return liveProducts_; }
    const QList<LiveOffer>& offers() const { return offers_; }
    const QList<LiveMessage>& chat() const { return chat_; }
    const LiveProductStatsMap& productStats() const { return productStats_; }
    const std::optional<FrameVerdict>& verdict() const { return verdict_; }
    bool cutForSexual() const { return cutForSexual_; }
    const std::optional<QString>& queuedPin() const { return queuedPin_; }
    // The room of the live (also after a lost connection, until the next live); null before.
    livekit::Room* room() const { return room_.get(); }
    bool checkingFrame() const { return checkingFrame_; }
    const QDateTime& frameChecksPausedUntil() const { return frameChecksPausedUntil_; }
    bool micPermissionAsked() const { return micPermissionAsked_; }
    MicStatus lastMicStatus() const { return lastMicStatus_; }
    bool disposed() const { return disposed_; }

    // ---- Derived ----
    std::optional<media::MediaDeviceInfo> camera() const;
    std::optional<media::MediaDeviceInfo> microphone() const;
    MicStatus micStatus() const;
    bool canGoLive() const;
    std::chrono::milliseconds onAirFor() const;
    VideoChoice videoChoice() const;
    // Music-grade microphone publishing: noise suppression and automatic gain both off.
    bool studioAudio() const;
    // The first pinned live product.
    std::optional<LiveProduct> pinned() const;
    // How many offers of the inbox wait for an answer.
    int pendingOffers() const;

    // ---- Lifecycle ----
    // Loads the listings, lists the devices, follows device changes, opens the devices.
    QCoro::Task<> start();
    // Releases every track, the room, the timers and the probes; nothing is announced after.
    void dispose();

    // ---- Devices and preview ----
    QCoro::Task<> refreshDevices();
    // Reopens camera and microphone; nothing on air. Asked while an opening runs, that
    // opening opens them once more when it ends (the latest choice wins) and this call
    // completes after it.
    QCoro::Task<> openDevices();
    QCoro::Task<> selectCamera(QString deviceId);
    QCoro::Task<> selectMicrophone(QString deviceId);
    QCoro::Task<> setOrientation(StudioOrientation orientation);
    void toggleMirror();
    void toggleSafeAreas();
    void toggleViewerPreview();
    void toggleCamera();
    void setMonitoring(bool on);
    QCoro::Task<bool> applyCameraAuto();
    QCoro::Task<Outcome> applyVideoSettings();
    QCoro::Task<Outcome> applyAudioSettings();
    void setTitle(const QString& title);

    // ---- Going live ----
    // Nothing unless canGoLive() and a camera track is open; failures land in error().
    QCoro::Task<> goLive(RetryRules retryRules = {});
    QCoro::Task<> end();
    // Clears the live's state and returns to setup (after a cut).
    void backToSetup();
    // Rereads the session's numbers; failures keep the last ones.
    QCoro::Task<> refresh();
    // Screens and windows with 320 × 180 thumbnails; throws media::MediaError.
    QCoro::Task<QList<media::CaptureSource>> screenSources();
    QCoro::Task<Outcome> startScreenShare(media::CaptureSource source);
    QCoro::Task<Outcome> stopScreenShare();
    QCoro::Task<Outcome> setMusic(bool on);

    // ---- Scenes, overlays, mix, look, products ----
    QCoro::Task<Outcome> setScene(QString key);
    QCoro::Task<Outcome> togglePause();
    QCoro::Task<Outcome> setOverlay(QString key, bool visible);
    QCoro::Task<Outcome> toggleProductCard();
    void setMicMuted(bool muted);
    void toggleMute();
    void setMusicMuted(bool muted);
    void setMix(const AudioMix& mix);
    void setLook(const VideoLook& look);
    QCoro::Task<Outcome> setPauseMessage(QString text);
    QCoro::Task<> loadListings();
    QCoro::Task<Outcome> setInLive(QString listingId, bool in);
    // On air: into the live when needed, then pinned. Before: chosen and queued.
    QCoro::Task<Outcome> show(QString listingId);
    QCoro::Task<Outcome> pin(QString listingId);
    QCoro::Task<Outcome> unpin();
    void cancelQueuedPin();

    // ---- Frame check ----
    // One check of what is on air (the 15-second timer runs it).
    QCoro::Task<> checkFrame();

Q_SIGNALS:
    void changed();
    // An opening of the devices (with the reopenings asked for meanwhile) has ended; also
    // on disposal during one.
    void devicesOpened();

private:
    // Lifecycle and notification (studio_controller.cpp).
    void notify();
    QDateTime now() const { return timing_.currentTime(); }
    bool hasCamera(const QString& id) const;
    bool hasMicrophone(const QString& id) const;

    // Devices (studio_devices.cpp).
    QCoro::Task<std::unique_ptr<media::LocalAudioTrack>>
    openMicrophone(std::optional<QString> deviceId);
    QCoro::Task<> listDevices();
    // One pass of openDevices; false when a device failed to open.
    QCoro::Task<bool> openCameraAndMic();
    void startMicProbe();
    void stopMicProbe();
    void onMicLevel(double level);
    void onMicStatusTick();
    void stopCameraAndMic();
    void applyCameraAutoLater();

    // Going live (studio_going_live.cpp).
    QCoro::Task<> goLiveSteps(RetryRules retryRules, std::optional<QString>* scheduled);
    QCoro::Task<> sendStudioState();
    void watchRoom();
    QCoro::Task<> publishCamera();
    QCoro::Task<> publishMicrophone();
    QCoro::Task<> publishCaptureTracks();
    QCoro::Task<> abandon(std::optional<QString> sessionId);
    QCoro::Task<> disconnect();
    void disconnectWithoutWaiting();
    std::unique_ptr<livekit::Room> takeRoom();
    void onRoomDisconnected();
    void startOnAirTimers();
    void stopOnAirTimers();
    void resetLiveState();
    void holdAwake(bool on);

    // Screen and computer sound (studio_capture.cpp).
    QCoro::Task<Outcome> restartCapture(bool screenVideo, std::optional<QString> sourceId,
                                        bool computerSound);
    QCoro::Task<> unpublishCapture();
    void releaseCapture();
    void onMusicLevel(double level);

    // Scenes, mix, look and products (studio_scenes.cpp).
    using Push = std::function<QCoro::Task<>(const QString& sessionId)>;
    QCoro::Task<Outcome> push(Push call);
    QCoro::Task<Outcome> run(Push call);
    QCoro::Task<Outcome> pushScene();
    QCoro::Task<Outcome> pushOverlays();
    QCoro::Task<Outcome> pushMix();
    QCoro::Task<Outcome> pushLook();
    QCoro::Task<Outcome> pushPauseMessage();
    void scheduleMixPush();
    QJsonObject overlaysJson() const;

    LiveApi* live_;
    StudioApi* api_;
    StudioPrefs* prefs_;
    StudioPlatform platform_;
    StudioTiming timing_;

    StudioPhase phase_ = StudioPhase::setup;
    std::optional<QString> error_;
    std::optional<QString> holdReason_;
    bool starting_ = true;
    QList<ShowableListing> listings_;
    QStringList chosenIds_;

    QList<media::MediaDeviceInfo> cameras_;
    QList<media::MediaDeviceInfo> microphones_;
    std::optional<QString> cameraId_;
    std::optional<QString> microphoneId_;
    StudioOrientation orientation_ = StudioOrientation::vertical;
    bool mirrorPreview_ = false;
    bool safeAreas_ = true;
    bool viewerPreview_ = false;
    bool micMuted_ = false;
    bool cameraOn_ = true;
    StudioLevel micLevel_;
    StudioLevel musicLevel_;
    std::optional<QDateTime> lastHeardAt_;
    std::unique_ptr<media::LocalVideoTrack> cameraTrack_;
    std::unique_ptr<media::LocalAudioTrack> micTrack_;
    MicrophoneCaptureProfile micProfile_;
    bool opening_ = false;
    // A choice changed while the devices were opening: open them once more.
    bool reopenWanted_ = false;

    QString scene_ = Scene::camera;
    QString sceneBeforePause_ = Scene::camera;
    bool unmuteAfterPause_ = false;
    QMap<QString, bool> overlays_;
    AudioMix mix_;
    VideoLook look_;
    QString pauseMessage_ = kDefaultPauseMessage;

    media::DisplayMedia capture_;
    std::optional<QString> screenName_;
    std::optional<QString> screenSourceId_;
    bool musicOn_ = false;

    std::optional<QString> sessionId_;
    QString title_;
    std::optional<QDateTime> onAirSince_;
    bool reconnecting_ = false;
    livekit::ConnectionQuality connectionQuality_ = livekit::ConnectionQuality::unknown;
    std::optional<int> sendKbps_;
    std::optional<LiveState> liveState_;
    QList<LiveProduct> liveProducts_;
    QList<LiveOffer> offers_;
    QList<LiveMessage> chat_;
    LiveProductStatsMap productStats_;
    std::optional<FrameVerdict> verdict_;
    bool cutForSexual_ = false;
    std::optional<QString> queuedPin_;

    std::unique_ptr<livekit::Room> room_;
    QList<QMetaObject::Connection> roomConnections_;
    QString cameraPublication_;
    std::optional<QString> screenPublication_;
    std::optional<QString> musicPublication_;

    QTimer clockTimer_;
    QTimer refreshTimer_;
    QTimer frameTimer_;
    QTimer mixTimer_;
    QTimer lookTimer_;
    QTimer micStatusTimer_;
    // Refreshes may overlap; only the newest one's answers are kept.
    quint64 refreshSeq_ = 0;
    quint64 appliedRefresh_ = 0;
    bool checkingFrame_ = false;
    QDateTime frameChecksPausedUntil_;

    QMetaObject::Connection deviceChanges_;
    std::unique_ptr<media::LevelProbe> micProbe_;
    std::unique_ptr<media::LevelProbe> musicProbe_;
    bool micPermissionAsked_ = false;
    MicStatus lastMicStatus_ = MicStatus::missing;
    bool awake_ = false;
    bool disposed_ = false;
};

} // namespace zo
