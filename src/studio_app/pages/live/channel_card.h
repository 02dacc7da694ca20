// One channel of the audio mixer: its name, a meter with the level in dB and, while the
// mixer is expanded, mute, level slider, settings and a "Más" menu.
#pragma once

#include <QWidget>

#include <functional>

class QMenu;

namespace zo::ui {
class IconButton;
class LevelBars;
class SText;
class SquareButton;
class StudioSlider;
class MiniButton;
} // namespace zo::ui

namespace zo {

class ChannelCard : public QWidget {
    Q_OBJECT
public:
    struct State {
        QString name{};
        bool hasTrack = false;
        bool muted = false;
        double db = 0;
        // False for the computer sound while nothing is captured: the meter row then says
        // so and offers "Activar".
        bool capturing = true;
        bool expanded = true;
        friend bool operator==(const State&, const State&) = default;
    };
    struct Actions {
        std::function<void()> toggleMute{};
        std::function<void(double db)> setDb{};
        std::function<void()> settings{};
        std::function<void(QMenu* menu)> fillMenu{};
        std::function<void()> activate{};       // computer sound only
        std::function<void()> toggleExpanded{}; // the collapse arrow (one card has it)
    };
    ChannelCard(char16_t icon, Actions actions, QWidget* parent = nullptr);

    void setState(const State& state);
    const State& state() const { return m_state; }
    // The meter (0..1); cheap, called every 150 ms.
    void setLevel(double level);

    static constexpr int kMinDb = -30;
    static constexpr int kMaxDb = 12;
    static inline const QString offLine = QObject::tr("Apagada · el sonido de tu compu");

    ui::LevelBars* meter() const { return m_bars; }
    ui::SText* dbText() const { return m_db; }
    ui::StudioSlider* slider() const { return m_slider; }
    ui::IconButton* muteButton() const { return m_mute; }
    ui::IconButton* expandButton() const { return m_expand; }
    QWidget* controlRow() const { return m_controls; }
    ui::MiniButton* activateButton() const { return m_activate; }
    QMenu* menu() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void rebuildBars();

    char16_t m_icon;
    Actions m_actions;
    State m_state;
    double m_level = 0;
    ui::SText* m_name;
    ui::IconButton* m_expand = nullptr;
    QWidget* m_meterRow;
    QWidget* m_barsHost;
    ui::LevelBars* m_bars = nullptr;
    ui::SText* m_db;
    QWidget* m_offRow;
    ui::MiniButton* m_activate;
    QWidget* m_controls;
    ui::IconButton* m_mute;
    ui::StudioSlider* m_slider;
    ui::IconButton* m_settings;
    ui::IconButton* m_more;
};

} // namespace zo
