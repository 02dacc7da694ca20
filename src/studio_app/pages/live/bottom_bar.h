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

// The child widgets are owned by their Qt parents; the accessors lend plain pointers that are
// valid as long as the bar lives.
class LiveBottomBar : public QWidget {
    Q_OBJECT
public:
    explicit LiveBottomBar(LiveDesk& desk, QWidget* parent = nullptr);
    // Brings the whole bar up to date with the studio and the desk. Call it after a change of
    // either; only the level meters follow on their own.
    void sync();
    // The height follows the taller of mixer and buttons, so it shrinks when the mixer is
    // collapsed.
    QSize sizeHint() const override;

    bool expanded() const { return m_expanded; }
    ChannelCard* micCard() const { return m_mic; }
    ChannelCard* musicCard() const { return m_music; }
    ui::RoundButton* micButton() const { return m_micButton; }
    ui::RoundButton* cameraButton() const { return m_cameraButton; }
    ui::RoundButton* screenButton() const { return m_screenButton; }
    ui::RoundButton* effectsButton() const { return m_effectsButton; }
    ui::RoundButton* productButton() const { return m_productButton; }
    ui::SButton* goLiveButton() const { return m_goLive; }

    static inline const QString musicHelpTitle = QObject::tr("Música de fondo");
    static inline const QString musicHelp = QStringLiteral(
        "Lo que suena en tu computadora —Spotify, YouTube, un reproductor— sale en el vivo como "
        "una pista aparte, con su propio volumen. Poné la música en la compu y activala acá.\n\n"
        "Studio no reproduce nada: si usás «Monitoreo de audio», usá auriculares para que tu "
        "voz no se mezcle dos veces.\n\nRespetá los derechos de la música que pasás.");
    // Shown by pinOrUnpin() when a product was accepted while the studio is not on air.
    static inline const QString pinQueued = QObject::tr("Listo: se fija apenas salgas en vivo.");

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void place();
    void toggleMusic();
    void showMusicHelp();
    void pinOrUnpin();

    // Not owned. It is used without null checks, so the desk must outlive the bar.
    LiveDesk* m_desk;
    // Shared by both cards, and kept only here: it starts open with each new bar.
    bool m_expanded = true;
    QWidget* m_mixer;
    ChannelCard* m_mic;
    ChannelCard* m_music;
    QWidget* m_buttons;
    ui::RoundButton* m_micButton;
    ui::RoundButton* m_cameraButton;
    ui::RoundButton* m_screenButton;
    ui::RoundButton* m_effectsButton;
    ui::RoundButton* m_productButton;
    ui::SButton* m_goLive;
};

} // namespace zo
