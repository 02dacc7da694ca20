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

LiveBottomBar::LiveBottomBar(LiveDesk& desk, QWidget* parent)
    : QWidget(parent)
    , desk_(&desk) {
    StudioController& studio = desk.studio();
    mixer_ = new QWidget(this);
    auto* mixerCol = new QVBoxLayout(mixer_);
    mixerCol->setContentsMargins(0, 0, 0, 0);
    mixerCol->setSpacing(8);
    mixerCol->addWidget(new SText(
        {.text = QStringLiteral("Mezclador de audio"), .size = 14, .weight = 700}, mixer_));
    auto* cards = new QHBoxLayout;
    cards->setSpacing(10);
    mic_ = new ChannelCard(
        icon::mic,
        {.toggleMute = [this] { desk_->studio().toggleMute(); },
         .setDb =
             [this](double db) {
                 StudioController& s = desk_->studio();
                 s.setMix(s.mix().copyWith({.micDb = db}));
             },
         .settings = [this] { desk_->hub().go(StudioSection::settings); },
         .fillMenu =
             [this](QMenu* m) {
                 StudioController& s = desk_->studio();
                 for (const media::MediaDeviceInfo& mic : s.microphones()) {
                     const QString id = mic.deviceId;
                     const bool chosen = s.microphoneId() == id;
                     connect(m->addAction((chosen ? QStringLiteral("✓ ") : QString()) +
                                          StudioController::shortName(mic.label)),
                             &QAction::triggered, this,
                             [this, id] { desk_->studio().selectMicrophone(id); });
                 }
                 m->addSeparator();
                 connect(m->addAction(QStringLiteral("Volumen original (0 dB)")),
                         &QAction::triggered, this, [this] {
                             StudioController& s = desk_->studio();
                             s.setMix(s.mix().copyWith({.micDb = 0.0}));
                         });
             },
         .activate = {},
         .toggleExpanded = {}},
        mixer_);
    music_ = new ChannelCard(
        icon::music_note,
        {.toggleMute =
             [this] {
                 StudioController& s = desk_->studio();
                 s.setMusicMuted(!s.mix().musicMuted());
             },
         .setDb =
             [this](double db) {
                 StudioController& s = desk_->studio();
                 s.setMix(s.mix().copyWith({.musicDb = db}));
             },
         .settings = [this] { showMusicHelp(); },
         .fillMenu =
             [this](QMenu* m) {
                 const bool capturing = desk_->studio().musicTrack() != nullptr;
                 connect(m->addAction(capturing ? QStringLiteral("Apagar música de fondo")
                                                : QStringLiteral("Activar música de fondo")),
                         &QAction::triggered, this, [this] { toggleMusic(); });
                 connect(m->addAction(QStringLiteral("Cómo funciona")), &QAction::triggered, this,
                         [this] { showMusicHelp(); });
                 connect(m->addAction(QStringLiteral("Volumen sugerido (-18 dB)")),
                         &QAction::triggered, this, [this] {
                             StudioController& s = desk_->studio();
                             s.setMix(s.mix().copyWith({.musicDb = -18.0}));
                         });
             },
         .activate = [this] { toggleMusic(); },
         .toggleExpanded =
             [this] {
                 expanded_ = !expanded_;
                 sync();
             }},
        mixer_);
    cards->addWidget(mic_, 1);
    cards->addWidget(music_, 1);
    mixerCol->addLayout(cards);

    buttons_ = new QWidget(this);
    auto* row = new QHBoxLayout(buttons_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    micButton_ = new RoundButton({icon::mic, QStringLiteral("Micrófono")}, buttons_);
    cameraButton_ = new RoundButton({icon::videocam, QStringLiteral("Cámara")}, buttons_);
    screenButton_ =
        new RoundButton({icon::screen_share, QStringLiteral("Compartir\npantalla")}, buttons_);
    effectsButton_ = new RoundButton({icon::auto_awesome, QStringLiteral("Efectos")}, buttons_);
    productButton_ = new RoundButton({icon::push_pin, QStringLiteral("Fijar producto")}, buttons_);
    for (RoundButton* b :
         {micButton_, cameraButton_, screenButton_, effectsButton_, productButton_})
        row->addWidget(b, 1);
    effectsButton_->setAction([this] { desk_->openLook(LookTool::effects); });
    productButton_->setAction([this] { pinOrUnpin(); });

    goLive_ = new SButton(
        goLiveOptions,
        [this] {
            if (desk_->studio().phase() == StudioPhase::onAir)
                endLive(this);
            else
                goLive(this);
        },
        this);
    connect(&studio.micLevel(), &StudioLevel::changed, mic_, &ChannelCard::setLevel);
    connect(&studio.musicLevel(), &StudioLevel::changed, music_, &ChannelCard::setLevel);
    setMinimumHeight(150);
    sync();
}

void LiveBottomBar::sync() {
    StudioController& s = desk_->studio();
    const auto mic = s.microphone();
    mic_->setState({.name = mic ? QStringLiteral("Micrófono (") +
                                      StudioController::shortName(mic->label) + QStringLiteral(")")
                                : QStringLiteral("Micrófono"),
                    .hasTrack = s.micTrack() != nullptr,
                    .muted = s.micMuted(),
                    .db = s.mix().micDb(),
                    .capturing = true,
                    .expanded = expanded_});
    const bool capturing = s.musicTrack() != nullptr;
    music_->setState({.name = QStringLiteral("Música de fondo"),
                      .hasTrack = capturing,
                      .muted = s.mix().musicMuted() || !capturing,
                      .db = s.mix().musicDb(),
                      .capturing = capturing,
                      .expanded = expanded_});
    mic_->setLevel(s.micLevel().value());
    music_->setLevel(s.musicLevel().value());

    micButton_->setLook({s.micMuted() ? icon::mic_off : icon::mic, QStringLiteral("Micrófono"),
                         false, s.micMuted()});
    micButton_->setAction(s.micTrack()
                              ? std::function<void()>([this] { desk_->studio().toggleMute(); })
                              : std::function<void()>{});
    cameraButton_->setLook({s.cameraOn() ? icon::videocam : icon::videocam_off,
                            QStringLiteral("Cámara"), false, !s.cameraOn()});
    cameraButton_->setAction(s.cameraTrack()
                                 ? std::function<void()>([this] { desk_->studio().toggleCamera(); })
                                 : std::function<void()>{});
    const bool sharing = s.screenTrack() != nullptr;
    screenButton_->setLook(
        {sharing ? icon::stop_screen_share : icon::screen_share,
         sharing ? QStringLiteral("Dejar de\ncompartir") : QStringLiteral("Compartir\npantalla"),
         sharing, false});
    screenButton_->setAction([this] {
        if (!desk_->studio().screenTrack()) {
            desk_->chooseScene(Scene::screen);
            return;
        }
        desk_->stopSharing();
    });
    effectsButton_->setLook(
        {icon::auto_awesome, QStringLiteral("Efectos"), !s.look().isPlain(), false});
    const bool pinned = s.pinned().has_value();
    productButton_->setLook(
        {icon::push_pin,
         pinned ? QStringLiteral("Quitar producto") : QStringLiteral("Fijar producto"),
         pinned || s.queuedPin().has_value(), false});

    const livepage::GoLiveLook look = livepage::goLiveLook(desk_->view(), desk_->siteName());
    const char16_t glyph = look.icon == livepage::GoLiveIcon::broadcast ? icon::sensors
                           : look.icon == livepage::GoLiveIcon::stop    ? icon::stop
                                                                        : char16_t(0);
    SButton::Options options = goLiveOptions;
    options.label = look.label;
    options.icon = glyph;
    options.busy = glyph == 0; // connecting or ending: a spinner, not tappable
    options.tooltip = look.tooltip;
    options.dimmed = look.dimmed;
    goLive_->setOptions(options);
    const int height = std::max({mixer_->sizeHint().height(), buttons_->sizeHint().height(), 66});
    if (sizeHint().height() != height + 24)
        updateGeometry();
    place();
}

void LiveBottomBar::toggleMusic() {
    const bool on = desk_->studio().musicTrack() == nullptr;
    desk_->setMusic(on);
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
    if (desk_->studio().pinned()) {
        desk_->run([](StudioController& s) { return s.unpin(); });
        return;
    }
    [](QPointer<LiveDesk> desk) -> QCoro::Task<> {
        auto picking =
            desk->pickProduct(QStringLiteral("Fijar producto"),
                              QStringLiteral("Se muestra en la pantalla de quien mira."));
        const std::optional<QString> id = co_await std::move(picking);
        if (!desk || !id)
            co_return;
        auto showing = desk->studio().show(*id);
        const std::optional<QString> error = co_await std::move(showing);
        if (!desk)
            co_return;
        if (error)
            desk->showError(*error);
        else if (desk->studio().phase() != StudioPhase::onAir)
            desk->showNotice(pinQueued);
    }(desk_);
}

QSize LiveBottomBar::sizeHint() const {
    const int height = std::max({mixer_->sizeHint().height(), buttons_->sizeHint().height(), 66});
    return {1200, height + 24};
}

void LiveBottomBar::resizeEvent(QResizeEvent*) {
    place();
}

void LiveBottomBar::place() {
    const QRect area = rect().adjusted(20, 12, -20, -12);
    const int free = std::max(0, area.width() - kMixerGap - kButtonsGap - kGoLiveWidth);
    const int mixerW = free * 13 / 23;
    const int buttonsW = free - mixerW;
    const int mixerH = std::min(area.height(), mixer_->sizeHint().height());
    mixer_->setGeometry(area.left(), area.top() + (area.height() - mixerH) / 2, mixerW, mixerH);
    const int buttonsH = buttons_->sizeHint().height();
    buttons_->setGeometry(area.left() + mixerW + kMixerGap,
                          area.top() + (area.height() - buttonsH) / 2, buttonsW, buttonsH);
    goLive_->setGeometry(area.right() + 1 - kGoLiveWidth, area.top() + (area.height() - 66) / 2,
                         kGoLiveWidth, 66);
}

} // namespace zo
