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

    static inline const QString kDefaultPauseMessage = QObject::tr("Nos vemos pronto");

    // The APIs and preferences stay the caller's and must outlive the controller. Reads the
    // chosen devices and the preview, mix and quality preferences.
    StudioController(LiveApi& live, StudioApi& api, StudioPrefs& prefs, StudioPlatform platform,
                     StudioTiming timing = {}, QObject* parent = nullptr);
    ~StudioController() override;

    // "Micrófono (USB Audio) (0d8c:0014)" → "USB Audio"; a label that would shorten to
    // nothing comes back as given.
    static QString shortName(const QString& label);

    // ---- State ----
    StudioPhase phase() const { return m_phase; }
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<QString>& holdReason() const { return m_holdReason; }
    bool starting() const { return m_starting; }
    const QList<ShowableListing>& listings() const { return m_listings; }
    // The products chosen for the live, each once, in the order they were chosen.
    const QStringList& chosenIds() const { return m_chosenIds; }
    bool isChosen(const QString& listingId) const { return m_chosenIds.contains(listingId); }

    const QList<media::MediaDeviceInfo>& cameras() const { return m_cameras; }
    const QList<media::MediaDeviceInfo>& microphones() const { return m_microphones; }
    const std::optional<QString>& cameraId() const { return m_cameraId; }
    const std::optional<QString>& microphoneId() const { return m_microphoneId; }
    StudioOrientation orientation() const { return m_orientation; }
    bool mirrorPreview() const { return m_mirrorPreview; }
    bool safeAreas() const { return m_safeAreas; }
    bool viewerPreview() const { return m_viewerPreview; }
    bool micMuted() const { return m_micMuted; }
    bool cameraOn() const { return m_cameraOn; }
    // The meters, observed apart from changed() (they move every 150 ms).
    const StudioLevel& micLevel() const { return m_micLevel; }
    const StudioLevel& musicLevel() const { return m_musicLevel; }
    const std::optional<QDateTime>& lastHeardAt() const { return m_lastHeardAt; }
    // The open tracks; null when none is open. They stay the controller's.
    media::LocalVideoTrack* cameraTrack() const { return m_cameraTrack.get(); }
    media::LocalAudioTrack* micTrack() const { return m_micTrack.get(); }
    bool opening() const { return m_opening; }
    // The capture options recorded on the open microphone.
    const MicrophoneCaptureProfile& microphoneProfile() const { return m_micProfile; }

    const QString& scene() const { return m_scene; }
    const QString& sceneBeforePause() const { return m_sceneBeforePause; }
    bool unmuteAfterPause() const { return m_unmuteAfterPause; }
    const QMap<QString, bool>& overlays() const { return m_overlays; }
    // An absent key counts as visible.
    bool overlayVisible(const QString& key) const { return m_overlays.value(key, true); }
    const AudioMix& mix() const { return m_mix; }
    const VideoLook& look() const { return m_look; }
    const QString& pauseMessage() const { return m_pauseMessage; }

    // Screen and computer-sound capture.
    media::LocalVideoTrack* screenTrack() const { return m_capture.video.get(); }
    media::LocalAudioTrack* musicTrack() const { return m_capture.audio.get(); }
    const media::DisplayMedia& captureStream() const { return m_capture; }
    const std::optional<QString>& screenName() const { return m_screenName; }
    const std::optional<QString>& screenSourceId() const { return m_screenSourceId; }
    bool musicOn() const { return m_musicOn; }

    // The live.
    const std::optional<QString>& sessionId() const { return m_sessionId; }
    const QString& title() const { return m_title; }
    const std::optional<QDateTime>& onAirSince() const { return m_onAirSince; }
    bool reconnecting() const { return m_reconnecting; }
    livekit::ConnectionQuality connectionQuality() const { return m_connectionQuality; }
    // Camera send bitrate in kbit/s while on air.
    const std::optional<int>& sendKbps() const { return m_sendKbps; }
    // How the camera currently gives way to a busy computer; none while it is sent as published.
    const std::optional<livekit::VideoAdaptation>& cameraAdaptation() const {
        return m_cameraAdaptation;
    }
    // What the link is estimated to carry for the live, in kbit/s (none before an estimate).
    const std::optional<int>& sendEstimateKbps() const { return m_sendEstimateKbps; }
    const std::optional<LiveState>& liveState() const { return m_liveState; }
    const QList<LiveProduct>& liveProducts() const { return m_liveProducts; }
    const QList<LiveOffer>& offers() const { return m_offers; }
    const QList<LiveMessage>& chat() const { return m_chat; }
    const LiveProductStatsMap& productStats() const { return m_productStats; }
    const std::optional<FrameVerdict>& verdict() const { return m_verdict; }
    bool cutForSexual() const { return m_cutForSexual; }
    const std::optional<QString>& queuedPin() const { return m_queuedPin; }
    // The room of the live (also after a lost connection, until the next live); null before.
    livekit::Room* room() const { return m_room.get(); }
    bool checkingFrame() const { return m_checkingFrame; }
    const QDateTime& frameChecksPausedUntil() const { return m_frameChecksPausedUntil; }
    bool micPermissionAsked() const { return m_micPermissionAsked; }
    MicStatus lastMicStatus() const { return m_lastMicStatus; }
    bool disposed() const { return m_disposed; }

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
    QDateTime now() const { return m_timing.currentTime(); }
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

    LiveApi* m_live;
    StudioApi* m_api;
    StudioPrefs* m_prefs;
    StudioPlatform m_platform;
    StudioTiming m_timing;

    StudioPhase m_phase = StudioPhase::setup;
    std::optional<QString> m_error;
    std::optional<QString> m_holdReason;
    bool m_starting = true;
    QList<ShowableListing> m_listings;
    QStringList m_chosenIds;

    QList<media::MediaDeviceInfo> m_cameras;
    QList<media::MediaDeviceInfo> m_microphones;
    std::optional<QString> m_cameraId;
    std::optional<QString> m_microphoneId;
    StudioOrientation m_orientation = StudioOrientation::vertical;
    bool m_mirrorPreview = false;
    bool m_safeAreas = true;
    bool m_viewerPreview = false;
    bool m_micMuted = false;
    bool m_cameraOn = true;
    StudioLevel m_micLevel;
    StudioLevel m_musicLevel;
    std::optional<QDateTime> m_lastHeardAt;
    std::unique_ptr<media::LocalVideoTrack> m_cameraTrack;
    std::unique_ptr<media::LocalAudioTrack> m_micTrack;
    MicrophoneCaptureProfile m_micProfile;
    bool m_opening = false;
    // A choice changed while the devices were opening: open them once more.
    bool m_reopenWanted = false;

    QString m_scene = Scene::camera;
    QString m_sceneBeforePause = Scene::camera;
    bool m_unmuteAfterPause = false;
    QMap<QString, bool> m_overlays;
    AudioMix m_mix;
    VideoLook m_look;
    QString m_pauseMessage = kDefaultPauseMessage;

    media::DisplayMedia m_capture;
    std::optional<QString> m_screenName;
    std::optional<QString> m_screenSourceId;
    bool m_musicOn = false;

    std::optional<QString> m_sessionId;
    QString m_title;
    std::optional<QDateTime> m_onAirSince;
    bool m_reconnecting = false;
    livekit::ConnectionQuality m_connectionQuality = livekit::ConnectionQuality::unknown;
    std::optional<int> m_sendKbps;
    std::optional<livekit::VideoAdaptation> m_cameraAdaptation;
    std::optional<int> m_sendEstimateKbps;
    std::optional<LiveState> m_liveState;
    QList<LiveProduct> m_liveProducts;
    QList<LiveOffer> m_offers;
    QList<LiveMessage> m_chat;
    LiveProductStatsMap m_productStats;
    std::optional<FrameVerdict> m_verdict;
    bool m_cutForSexual = false;
    std::optional<QString> m_queuedPin;

    std::unique_ptr<livekit::Room> m_room;
    QList<QMetaObject::Connection> m_roomConnections;
    QString m_cameraPublication;
    std::optional<QString> m_screenPublication;
    std::optional<QString> m_musicPublication;

    QTimer m_clockTimer;
    QTimer m_refreshTimer;
    QTimer m_frameTimer;
    QTimer m_mixTimer;
    QTimer m_lookTimer;
    QTimer m_micStatusTimer;
    // Refreshes may overlap; only the newest one's answers are kept.
    quint64 m_refreshSeq = 0;
    quint64 m_appliedRefresh = 0;
    bool m_checkingFrame = false;
    QDateTime m_frameChecksPausedUntil;

    QMetaObject::Connection m_deviceChanges;
    std::unique_ptr<media::LevelProbe> m_micProbe;
    std::unique_ptr<media::LevelProbe> m_musicProbe;
    bool m_micPermissionAsked = false;
    MicStatus m_lastMicStatus = MicStatus::missing;
    bool m_awake = false;
    bool m_disposed = false;
};

} // namespace zo
