// The bar along the bottom of the live page: the audio mixer (microphone and computer
// sound), five round action buttons and the go-live button.
#pragma once

#include <QWidget>

namespace zo::ui {
class RoundButton;
class SButton;
} // namespace zo::ui

namespace zo {

class ChannelCard;
class LiveDesk;

class LiveBottomBar : public QWidget {
    Q_OBJECT
public:
    explicit LiveBottomBar(LiveDesk& desk, QWidget* parent = nullptr);
    void sync();
    QSize sizeHint() const override;

    bool expanded() const { return expanded_; }
    ChannelCard* micCard() const { return mic_; }
    ChannelCard* musicCard() const { return music_; }
    ui::RoundButton* micButton() const { return micButton_; }
    ui::RoundButton* cameraButton() const { return cameraButton_; }
    ui::RoundButton* screenButton() const { return screenButton_; }
    ui::RoundButton* effectsButton() const { return effectsButton_; }
    ui::RoundButton* productButton() const { return productButton_; }
    ui::SButton* goLiveButton() const { return goLive_; }

    static inline const QString musicHelpTitle = QStringLiteral("Música de fondo");
    static inline const QString musicHelp = QStringLiteral(
        "Lo que suena en tu computadora —Spotify, YouTube, un reproductor— sale en el vivo como "
        "una pista aparte, con su propio volumen. Poné la música en la compu y activala acá.\n\n"
        "Studio no reproduce nada: si usás «Monitoreo de audio», usá auriculares para que tu "
        "voz no se mezcle dos veces.\n\nRespetá los derechos de la música que pasás.");
    static inline const QString pinQueued = QStringLiteral("Listo: se fija apenas salgas en vivo.");

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void place();
    void toggleMusic();
    void showMusicHelp();
    void pinOrUnpin();

    LiveDesk* desk_;
    bool expanded_ = true;
    QWidget* mixer_;
    ChannelCard* mic_;
    ChannelCard* music_;
    QWidget* buttons_;
    ui::RoundButton* micButton_;
    ui::RoundButton* cameraButton_;
    ui::RoundButton* screenButton_;
    ui::RoundButton* effectsButton_;
    ui::RoundButton* productButton_;
    ui::SButton* goLive_;
};

} // namespace zo
