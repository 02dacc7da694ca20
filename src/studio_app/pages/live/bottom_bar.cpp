/*
 * Lays out the mixer, the round buttons and the go-live button, and keeps them in step with the
 * studio. State flows one way through sync(), which reads the controller and the desk and pushes
 * the result into the child widgets; user input flows back through callbacks that call the
 * controller or the desk. The bar itself stores just whether the mixer is expanded. Sound levels
 * take a shorter path, from the level signals straight to the cards. Other studio changes are not
 * subscribed to here, so they appear when sync() is called.
 */
#include "bottom_bar.h"

#include "channel_card.h"
#include "live_desk.h"
#include "live_page_model.h"

#include "shell/live_actions_ui.h"
#include "shell/studio_hub.h"
#include "studio/studio_controller.h"
#include "ui/kit/buttons.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/icon_buttons.h"
#include "ui/kit/layout.h"
#include "ui/theme/icons.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace zo {

using namespace zo::ui;

namespace {

// The go-live button keeps this width whatever the window does; place() shares what is left
// between the mixer and the round buttons.
constexpr int kGoLiveWidth = 330;
constexpr int kMixerGap = 26;
constexpr int kButtonsGap = 22;

// The wide red button that starts and ends the live.
const SButton::Options goLiveOptions{.kind = SButton::Kind::live,
                                     .height = 66,
                                     .fontSize = 19,
                                     .padding = 24,
                                     .radius = 16,
                                     .titleFont = true,
                                     .glow = true};

} // namespace

// Creates the child widgets before the closing sync(), which uses them without null checks. The
// callbacks go through m_desk each time, so they act on the state at the moment of the click.
LiveBottomBar::LiveBottomBar(LiveDesk& desk, QWidget* parent)
    : QWidget(parent)
    , m_desk(&desk) {
    StudioController& studio = desk.studio();
    m_mixer = new QWidget(this);
    auto* mixerCol = new QVBoxLayout(m_mixer);
    mixerCol->setContentsMargins(0, 0, 0, 0);
    mixerCol->setSpacing(8);
    mixerCol->addWidget(
        new SText({.text = QObject::tr("Mezclador de audio"), .size = 14, .weight = 700}, m_mixer));
    auto* cards = new QHBoxLayout;
    cards->setSpacing(10);
    m_mic = new ChannelCard(
        icon::mic,
        {.toggleMute = [this] { m_desk->studio().toggleMute(); },
         .setDb =
             [this](double db) {
                 StudioController& s = m_desk->studio();
                 s.setMix(s.mix().copyWith({.micDb = db}));
             },
         .settings = [this] { m_desk->hub().go(StudioSection::settings); },
         .fillMenu =
             [this](QMenu* m) {
                 // ChannelCard::menu() runs this for every new menu, so the device list and the
                 // check mark are as current as the moment the menu opens.
                 StudioController& s = m_desk->studio();
                 for (const media::MediaDeviceInfo& mic : s.microphones()) {
                     // Copied because the action fires long after the loop, when the `mic`
                     // reference is no longer valid.
                     const QString id = mic.deviceId;
                     const bool chosen = s.microphoneId() == id;
                     connect(m->addAction((chosen ? QStringLiteral("✓ ") : QString()) +
                                          StudioController::shortName(mic.label)),
                             &QAction::triggered, this,
                             [this, id] { m_desk->studio().selectMicrophone(id); });
                 }
                 m->addSeparator();
                 connect(m->addAction(QObject::tr("Volumen original (0 dB)")), &QAction::triggered,
                         this, [this] {
                             StudioController& s = m_desk->studio();
                             s.setMix(s.mix().copyWith({.micDb = 0.0}));
                         });
             },
         .activate = {},
         .toggleExpanded = {}},
        m_mixer);
    m_music = new ChannelCard(
        icon::music_note,
        {.toggleMute =
             [this] {
                 StudioController& s = m_desk->studio();
                 s.setMusicMuted(!s.mix().musicMuted());
             },
         .setDb =
             [this](double db) {
                 StudioController& s = m_desk->studio();
                 s.setMix(s.mix().copyWith({.musicDb = db}));
             },
         .settings = [this] { showMusicHelp(); },
         .fillMenu =
             [this](QMenu* m) {
                 // Chooses only the wording. toggleMusic() looks at the track again when the entry
                 // is clicked.
                 const bool capturing = m_desk->studio().musicTrack() != nullptr;
                 connect(m->addAction(capturing ? QObject::tr("Apagar música de fondo")
                                                : QObject::tr("Activar música de fondo")),
                         &QAction::triggered, this, [this] { toggleMusic(); });
                 connect(m->addAction(QObject::tr("Cómo funciona")), &QAction::triggered, this,
                         [this] { showMusicHelp(); });
                 connect(m->addAction(QObject::tr("Volumen sugerido (-18 dB)")),
                         &QAction::triggered, this, [this] {
                             StudioController& s = m_desk->studio();
                             s.setMix(s.mix().copyWith({.musicDb = -18.0}));
                         });
             },
         .activate = [this] { toggleMusic(); },
         .toggleExpanded =
             [this] {
                 // One flag serves both cards: the microphone card has no expand button of its
                 // own, and sync() hands m_expanded to the two of them so they open and close
                 // together.
                 m_expanded = !m_expanded;
                 sync();
             }},
        m_mixer);
    cards->addWidget(m_mic, 1);
    cards->addWidget(m_music, 1);
    mixerCol->addLayout(cards);

    m_buttons = new QWidget(this);
    auto* row = new QHBoxLayout(m_buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_micButton = new RoundButton({icon::mic, QObject::tr("Micrófono")}, m_buttons);
    m_cameraButton = new RoundButton({icon::videocam, QObject::tr("Cámara")}, m_buttons);
    m_screenButton =
        new RoundButton({icon::screen_share, QStringLiteral("Compartir\npantalla")}, m_buttons);
    m_effectsButton = new RoundButton({icon::auto_awesome, QObject::tr("Efectos")}, m_buttons);
    m_productButton = new RoundButton({icon::push_pin, QObject::tr("Fijar producto")}, m_buttons);
    for (RoundButton* b :
         {m_micButton, m_cameraButton, m_screenButton, m_effectsButton, m_productButton})
        row->addWidget(b, 1);
    // These two actions do not depend on the state, or check it themselves, so they are set once.
    // The microphone, camera and screen buttons get theirs in sync().
    m_effectsButton->setAction([this] { m_desk->openLook(LookTool::effects); });
    m_productButton->setAction([this] { pinOrUnpin(); });

    m_goLive = new SButton(
        goLiveOptions,
        [this] {
            // The phase is read at the click, so one callback serves both directions. Any phase
            // but onAir goes to goLive(); while connecting or ending, the busy option set in
            // sync() keeps the button from being tapped.
            if (m_desk->studio().phase() == StudioPhase::onAir)
                endLive(this);
            else
                goLive(this);
        },
        this);
    // Levels change far more often than the rest, and this route spares a full sync() for each of
    // them.
    connect(&studio.micLevel(), &StudioLevel::changed, m_mic, &ChannelCard::setLevel);
    connect(&studio.musicLevel(), &StudioLevel::changed, m_music, &ChannelCard::setLevel);
    setMinimumHeight(150);
    sync();
}

// Rewrites every widget from the current state, so it can be called after any change and as often
// as needed. The cards skip a state equal to the one they already show.
void LiveBottomBar::sync() {
    StudioController& s = m_desk->studio();
    const auto mic = s.microphone();
    m_mic->setState({.name = mic ? QObject::tr("Micrófono (") +
                                       StudioController::shortName(mic->label) + QStringLiteral(")")
                                 : QObject::tr("Micrófono"),
                     .hasTrack = s.micTrack() != nullptr,
                     .muted = s.micMuted(),
                     .db = s.mix().micDb(),
                     .capturing = true,
                     .expanded = m_expanded});
    // The music card depends on a captured track: without one it shows its "off" line instead of
    // the meter and counts as muted, whatever the mix says. The microphone card passes capturing
    // as true, so a missing track does not switch it to that line.
    const bool capturing = s.musicTrack() != nullptr;
    m_music->setState({.name = QObject::tr("Música de fondo"),
                       .hasTrack = capturing,
                       .muted = s.mix().musicMuted() || !capturing,
                       .db = s.mix().musicDb(),
                       .capturing = capturing,
                       .expanded = m_expanded});
    // The connections only carry later changes, so the present level is handed over here as well.
    m_mic->setLevel(s.micLevel().value());
    m_music->setLevel(s.musicLevel().value());

    // In these looks the third value is true for something in use (sharing, effects, a pin) and
    // the fourth for a muted microphone or a camera that is off.
    m_micButton->setLook(
        {s.micMuted() ? icon::mic_off : icon::mic, QObject::tr("Micrófono"), false, s.micMuted()});
    // With no microphone track the button gets an empty function, so there is nothing to toggle.
    // The camera button follows the same rule.
    m_micButton->setAction(s.micTrack()
                               ? std::function<void()>([this] { m_desk->studio().toggleMute(); })
                               : std::function<void()>{});
    m_cameraButton->setLook({s.cameraOn() ? icon::videocam : icon::videocam_off,
                             QObject::tr("Cámara"), false, !s.cameraOn()});
    m_cameraButton->setAction(
        s.cameraTrack() ? std::function<void()>([this] { m_desk->studio().toggleCamera(); })
                        : std::function<void()>{});
    const bool sharing = s.screenTrack() != nullptr;
    m_screenButton->setLook(
        {sharing ? icon::stop_screen_share : icon::screen_share,
         sharing ? QObject::tr("Dejar de\ncompartir") : QStringLiteral("Compartir\npantalla"),
         sharing, false});
    // Asks for the track again at the click instead of capturing `sharing`, which may be out of
    // date by then.
    m_screenButton->setAction([this] {
        if (!m_desk->studio().screenTrack()) {
            m_desk->chooseScene(Scene::screen);
            return;
        }
        m_desk->stopSharing();
    });
    m_effectsButton->setLook(
        {icon::auto_awesome, QObject::tr("Efectos"), !s.look().isPlain(), false});
    // The label follows the actual pin, while the highlight also lights up for a queued one. With
    // only a queued pin the button still reads "Fijar producto", and pinOrUnpin() opens the
    // picker.
    const bool pinned = s.pinned().has_value();
    m_productButton->setLook(
        {icon::push_pin, pinned ? QObject::tr("Quitar producto") : QObject::tr("Fijar producto"),
         pinned || s.queuedPin().has_value(), false});

    const livepage::GoLiveLook look = livepage::goLiveLook(m_desk->view(), m_desk->siteName());
    // Any icon other than broadcast and stop becomes 0, which the busy option below takes as its
    // sign.
    const char16_t glyph = look.icon == livepage::GoLiveIcon::broadcast ? icon::sensors
                           : look.icon == livepage::GoLiveIcon::stop    ? icon::stop
                                                                        : char16_t(0);
    // Starts from a copy of the shared options so that size, font and glow stay the same and only
    // the parts that depend on the phase are replaced.
    SButton::Options options = goLiveOptions;
    options.label = look.label;
    options.icon = glyph;
    options.busy = glyph == 0; // connecting or ending: a spinner, not tappable
    options.tooltip = look.tooltip;
    options.dimmed = look.dimmed;
    m_goLive->setOptions(options);
    const int height = std::max({m_mixer->sizeHint().height(), m_buttons->sizeHint().height(), 66});
    if (sizeHint().height() != height + 24)
        updateGeometry();
    // Collapsing the mixer or changing a label alters the size hints without a resize event, so
    // the children are placed again here.
    place();
}

void LiveBottomBar::toggleMusic() {
    // Without a track the request is to turn music on, with one to turn it off.
    const bool on = m_desk->studio().musicTrack() == nullptr;
    m_desk->setMusic(on);
}

void LiveBottomBar::showMusicHelp() {
    auto dialog = showStudioDialog(
        this,
        [](StudioDialog* d) -> QWidget* {
            return new SText({.text = musicHelp,
                              .size = 14,
                              .color = &Tokens::mutedText,
                              .wrap = true,
                              .lineHeight = 1.3},
                             d);
        },
        musicHelpTitle, 480);
    Q_UNUSED(dialog);
}

void LiveBottomBar::pinOrUnpin() {
    // Only a product already pinned is removed; otherwise the picker opens.
    if (m_desk->studio().pinned()) {
        m_desk->run([](StudioController& s) { return s.unpin(); });
        return;
    }
    // The lambda captures nothing on purpose: captures live in the temporary closure, which is
    // gone after this statement, while parameters are copied into the coroutine's frame. The
    // QPointer is tested after each co_await because the desk may have been closed while the
    // picker or the request was pending.
    [](QPointer<LiveDesk> desk) -> QCoro::Task<> {
        auto picking = desk->pickProduct(QObject::tr("Fijar producto"),
                                         QObject::tr("Se muestra en la pantalla de quien mira."));
        const std::optional<QString> id = co_await std::move(picking);
        if (!desk || !id)
            co_return;
        auto showing = desk->studio().show(*id);
        const std::optional<QString> error = co_await std::move(showing);
        if (!desk)
            co_return;
        // An error has priority. On success a notice appears only off air, where the pin is not
        // visible yet; on air nothing more is said.
        if (error)
            desk->showError(*error);
        else if (desk->studio().phase() != StudioPhase::onAir)
            desk->showNotice(pinQueued);
    }(m_desk);
}

// The tallest of the three parts plus the 12 pixel margins above and below that place() takes off.
// With a mixer of 130 and buttons of 80 the height is 154.
QSize LiveBottomBar::sizeHint() const {
    const int height = std::max({m_mixer->sizeHint().height(), m_buttons->sizeHint().height(), 66});
    return {1200, height + 24};
}

void LiveBottomBar::resizeEvent(QResizeEvent*) {
    place();
}

// The bar has no layout of its own, so the three parts are positioned by hand. At a width of 1200
// the area is 1160 and 782 remain to share: the mixer gets 442 at x 20, the buttons 340 at x 488,
// and the go-live button starts at 850, 22 after them.
void LiveBottomBar::place() {
    const QRect area = rect().adjusted(20, 12, -20, -12);
    // Below a width of 418 nothing is left over; the clamp then gives the mixer and the buttons
    // zero width rather than a negative one.
    const int free = std::max(0, area.width() - kMixerGap - kButtonsGap - kGoLiveWidth);
    const int mixerW = free * 13 / 23;
    // Taken as the remainder, so no pixel is lost to the integer division above.
    const int buttonsW = free - mixerW;
    const int mixerH = std::min(area.height(), m_mixer->sizeHint().height());
    m_mixer->setGeometry(area.left(), area.top() + (area.height() - mixerH) / 2, mixerW, mixerH);
    const int buttonsH = m_buttons->sizeHint().height();
    m_buttons->setGeometry(area.left() + mixerW + kMixerGap,
                           area.top() + (area.height() - buttonsH) / 2, buttonsW, buttonsH);
    // QRect::right() is the last column inside the rectangle, one less than left plus width, hence
    // the + 1.
    m_goLive->setGeometry(area.right() + 1 - kGoLiveWidth, area.top() + (area.height() - 66) / 2,
                          kGoLiveWidth, 66);
}

} // namespace zo
