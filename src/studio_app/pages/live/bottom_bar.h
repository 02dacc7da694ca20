// The bar along the bottom of the live page: the audio mixer (microphone and computer
// sound), five round action buttons and the go-live button.
#pragma once

#include <QWidget>

namespace zo {

class ChannelCard;
class GoLiveButton;
class LiveDesk;
class RoundAction;

class LiveBottomBar : public QWidget {
    Q_OBJECT
public:
    explicit LiveBottomBar(LiveDesk& desk, QWidget* parent = nullptr);
    void sync();
    QSize sizeHint() const override;

    bool expanded() const { return expanded_; }
    ChannelCard* micCard() const { return mic_; }
    ChannelCard* musicCard() const { return music_; }
    RoundAction* micButton() const { return micButton_; }
    RoundAction* cameraButton() const { return cameraButton_; }
    RoundAction* screenButton() const { return screenButton_; }
    RoundAction* effectsButton() const { return effectsButton_; }
    RoundAction* productButton() const { return productButton_; }
    GoLiveButton* goLiveButton() const { return goLive_; }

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
    RoundAction* micButton_;
    RoundAction* cameraButton_;
    RoundAction* screenButton_;
    RoundAction* effectsButton_;
    RoundAction* productButton_;
    GoLiveButton* goLive_;
};

} // namespace zo
