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
    const State& state() const { return state_; }
    // The meter (0..1); cheap, called every 150 ms.
    void setLevel(double level);

    static constexpr int kMinDb = -30;
    static constexpr int kMaxDb = 12;
    static inline const QString offLine = QStringLiteral("Apagada · el sonido de tu compu");

    ui::LevelBars* meter() const { return bars_; }
    ui::SText* dbText() const { return db_; }
    ui::StudioSlider* slider() const { return slider_; }
    ui::IconButton* muteButton() const { return mute_; }
    ui::IconButton* expandButton() const { return expand_; }
    QWidget* controlRow() const { return controls_; }
    ui::MiniButton* activateButton() const { return activate_; }
    QMenu* menu() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void rebuildBars();

    char16_t icon_;
    Actions actions_;
    State state_;
    double level_ = 0;
    ui::SText* name_;
    ui::IconButton* expand_ = nullptr;
    QWidget* meterRow_;
    QWidget* barsHost_;
    ui::LevelBars* bars_ = nullptr;
    ui::SText* db_;
    QWidget* offRow_;
    ui::MiniButton* activate_;
    QWidget* controls_;
    ui::IconButton* mute_;
    ui::StudioSlider* slider_;
    ui::IconButton* settings_;
    ui::IconButton* more_;
};

} // namespace zo
