// The stream optimisation card: bitrate with its recommendation, encoder, low bandwidth and
// stability. Each change is saved in the preferences and applied through the controller.
#pragma once

#include "settings_widgets.h"

#include <QCoro/QCoroTask>

namespace zo::ui {
class SDropdown;
class SText;
} // namespace zo::ui

namespace zo {

class StudioHub;

namespace settings {

class StreamCard : public SettingsCard {
    Q_OBJECT
public:
    explicit StreamCard(StudioHub& hub, QWidget* parent = nullptr);
    void sync() override;

    QCoro::Task<> chooseBitrate(int kbps);
    QCoro::Task<> chooseCodec(QString codec);
    QCoro::Task<> setLowBandwidth(bool on);
    QCoro::Task<> setStability(bool on);

private:
    QCoro::Task<> apply();

    StudioHub* m_hub;
    QWidget* m_bitrateHost;
    QString m_shownBitrates;
    ui::SText* m_note;
    ui::SDropdown* m_codec;
    SwitchRow* m_low;
    SwitchRow* m_stable;
};

} // namespace settings
} // namespace zo
