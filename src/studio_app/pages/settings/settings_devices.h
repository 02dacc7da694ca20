// The general card (camera, resolution, frame rate, camera automatics, the camera preview
// and "Probar cámara"), the microphone card (microphone, level, processing, monitoring) and
// the microphone dialog. Changes are saved in the preferences and applied through the
// studio controller.
#pragma once

#include "settings_widgets.h"

#include <QCoro/QCoroTask>

namespace zo::ui {
class LevelBars;
class SButton;
class SDropdown;
class SText;
} // namespace zo::ui

namespace zo {

class FrameFeed;
class StageView;
class StudioController;
class StudioHub;

namespace settings {

// The drop-down items of the cameras or microphones.
QList<ui::SDropdown::Item> deviceItems(const QList<media::MediaDeviceInfo>& devices, bool cameras);

class GeneralCard : public SettingsCard {
    Q_OBJECT
public:
    explicit GeneralCard(StudioHub& hub, QWidget* parent = nullptr);
    ~GeneralCard() override;
    void sync() override;

    // The preview follows the camera from now on (the page starts it after its first paint).
    void startPreview();
    bool previewStarted() const { return m_previewStarted; }
    FrameFeed& previewFeed() const { return *m_feed; }

    QCoro::Task<> chooseCamera(QString id);
    QCoro::Task<> chooseResolution(int resolution);
    QCoro::Task<> chooseFps(int fps);
    QCoro::Task<> setAutomatic(bool focus, bool on);
    QCoro::Task<> testCamera();

private:
    StudioController& studio() const;
    void syncCameras();

    StudioHub* m_hub;
    FrameFeed* m_feed;
    bool m_previewStarted = false;
    QString m_shownCameras;
    QWidget* m_cameraHost;
    ui::SDropdown* m_resolution;
    ui::SDropdown* m_fps;
    SwitchRow* m_focus;
    SwitchRow* m_light;
    StageView* m_stage;
    ui::SButton* m_test;
    bool m_testing = false;
};

class MicCard : public SettingsCard {
    Q_OBJECT
public:
    explicit MicCard(StudioHub& hub, QWidget* parent = nullptr);
    void sync() override;
    QString levelShown() const;

    QCoro::Task<> chooseMicrophone(QString id);
    QCoro::Task<> setProcessing(int which, bool on); // 0 noise, 1 echo, 2 gain
    void setMonitoring(bool on);

private:
    StudioController& studio() const;
    void syncLevel();

    StudioHub* m_hub;
    QString m_shownMics;
    QWidget* m_micHost;
    ui::LevelBars* m_bars;
    ui::SText* m_level;
    QWidget* m_levelRow;
    QList<SwitchRow*> m_switches;
};

// The microphone dialog: the chosen device, its level and status, the processing as set.
QCoro::Task<> showMicrophoneDialog(QWidget* context, StudioHub& hub);

} // namespace settings
} // namespace zo
