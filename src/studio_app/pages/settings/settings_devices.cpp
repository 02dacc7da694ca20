/*
 * Builds the camera and microphone settings cards, plus a dialog with microphone details, all of
 * them views on the studio controller and the preferences. A choice in a widget stores a
 * preference or selects a device, and the controller is asked to apply it; sync() copies the
 * resulting state back into the widgets. Device lists are compared by a text key first, so a sync
 * without changes leaves the dropdown in place. The microphone level has a lighter path of its
 * own, syncLevel(), driven by the controller's level signal.
 */
#include "settings_devices.h"

#include "pages/live/frame_feed.h"
#include "pages/live/stage_plan.h"
#include "pages/live/stage_view.h"
#include "prefs/studio_prefs.h"
#include "shell/studio_hub.h"
#include "studio/studio_controller.h"
#include "ui/kit/kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zo::settings {

namespace {

// Sums up in one string what a device dropdown shows, so a change of selection, list, label or
// search state is found with one comparison. Device "a" labelled "Cam", selected and not starting,
// gives "a|0|a=Cam"; with nothing selected it is "|0|a=Cam". The result is never empty, so it
// always differs from the empty key a card starts with.
QString devicesKey(const QList<media::MediaDeviceInfo>& devices, const std::optional<QString>& id,
                   bool starting) {
    QString key = id.value_or(QString()) + u'|' + (starting ? u'1' : u'0');
    for (const auto& d : devices)
        key += u'|' + d.deviceId + u'=' + d.label;
    return key;
}

} // namespace

// Pairs ids and labels by position, so deviceLabels() has to return one label for each device in
// the same order. The id is the value the dropdown's callback receives.
QList<ui::SDropdown::Item> deviceItems(const QList<media::MediaDeviceInfo>& devices, bool cameras) {
    const QStringList labels = deviceLabels(devices, cameras);
    QList<ui::SDropdown::Item> items;
    for (qsizetype i = 0; i < devices.size(); ++i)
        items.append({devices[i].deviceId, labels[i]});
    return items;
}

// ---- General ----

GeneralCard::GeneralCard(StudioHub& hub, QWidget* parent)
    : SettingsCard(Card::general, ui::icon::videocam, tr("General"),
                   tr("Configura tu cámara, micrófono y las opciones principales de tu estudio."),
                   nullptr, parent)
    , m_hub(&hub)
    , m_feed(new FrameFeed(this)) {
    // The feed is created in the initializer list because the stage takes it here: sync() gives
    // the track to the feed and the scene to the stage. The closing sync() needs the widgets above
    // it, so new ones belong before it.
    auto* columns = new QHBoxLayout;
    columns->setSpacing(20);
    auto* left = new QVBoxLayout;
    left->setSpacing(12);
    m_cameraHost = new QWidget;
    new QVBoxLayout(m_cameraHost);
    m_cameraHost->layout()->setContentsMargins(0, 0, 0, 0);
    left->addWidget(labelled(tr("Cámara"), m_cameraHost));

    auto* quality = new QHBoxLayout;
    quality->setSpacing(12);
    m_resolution = new ui::SDropdown({.value = QString::number(hub.prefs().resolution()),
                                      .items = dropdownItems(resolutionChoices()),
                                      .name = tr("Resolución")},
                                     [this](const QString& v) { chooseResolution(v.toInt()); });
    m_resolution->setObjectName(QStringLiteral("resolution"));
    quality->addWidget(labelled(tr("Resolución"), m_resolution), 3);
    m_fps = new ui::SDropdown({.value = QString::number(hub.prefs().fps()),
                               .items = dropdownItems(fpsChoices()),
                               .name = tr("FPS")},
                              [this](const QString& v) { chooseFps(v.toInt()); });
    m_fps->setObjectName(QStringLiteral("fps"));
    quality->addWidget(labelled(tr("FPS"), m_fps), 2);
    left->addLayout(quality);

    m_focus = new SwitchRow(
        tr("Enfoque automático"), {}, hub.prefs().autoFocus(),
        [this](bool on) { setAutomatic(true, on); },
        tr("Se aplica en el controlador de la cámara, si la cámara lo permite."));
    m_focus->setObjectName(QStringLiteral("autoFocus"));
    left->addWidget(m_focus);
    m_light = new SwitchRow(
        tr("Ajuste de luz automático"), {}, hub.prefs().autoLight(),
        [this](bool on) { setAutomatic(false, on); },
        tr("Exposición automática en el controlador de la cámara, si la cámara lo permite."));
    m_light->setObjectName(QStringLiteral("autoLight"));
    left->addWidget(m_light);
    left->addStretch();
    columns->addLayout(left, 3);

    auto* right = new QVBoxLayout;
    right->setSpacing(10);
    m_stage = new StageView(m_feed, nullptr,
                            {.radius = 12, .glow = false, .margin = 0, .textScale = 0.7});
    m_stage->setObjectName(QStringLiteral("cameraPreview"));
    m_stage->setMinimumSize(200, 200);
    right->addWidget(m_stage, 1);
    m_test = new ui::SButton({.label = tr("Probar cámara"),
                              .kind = ui::SButton::Kind::outline,
                              .icon = ui::icon::videocam,
                              .height = 36,
                              .fullWidth = true},
                             [this] { testCamera(); });
    m_test->setObjectName(QStringLiteral("testCamera"));
    right->addWidget(m_test);
    columns->addLayout(right, 2);
    body()->addLayout(columns, 1);
    sync();
}

GeneralCard::~GeneralCard() = default;

StudioController& GeneralCard::studio() const {
    return m_hub->studio();
}

// Until this is called sync() gives the feed a null track, so the preview shows no frames even if
// the camera is open. Calling it again only repeats the sync.
void GeneralCard::startPreview() {
    m_previewStarted = true;
    sync();
}

// Replaces the dropdown only when the key has changed, because rebuilding it on each sync would
// take away a list the user may have open. The key is stored before the rebuild and covers the
// starting flag, since the text for an empty list depends on it.
void GeneralCard::syncCameras() {
    const StudioController& s = studio();
    const QString key = devicesKey(s.cameras(), s.cameraId(), s.starting());
    if (key == m_shownCameras)
        return;
    m_shownCameras = key;
    clearLayout(m_cameraHost->layout());
    ui::SDropdown* box;
    if (s.cameras().isEmpty()) {
        const QString none = s.starting() ? tr("Buscando cámaras…") : tr("No encontramos cámaras");
        // The placeholder gets an empty callback, so picking its only entry selects no device.
        box = new ui::SDropdown(
            {.value = QString(), .items = {{QString(), none}}, .name = tr("Cámara")}, {});
    } else {
        box = new ui::SDropdown({.value = s.cameraId().value_or(QString()),
                                 .items = deviceItems(s.cameras(), true),
                                 .name = tr("Cámara")},
                                [this](const QString& id) { chooseCamera(id); });
    }
    box->setObjectName(QStringLiteral("camera"));
    m_cameraHost->layout()->addWidget(box);
}

// Can be called at any time: it reads everything from the controller and the preferences and keeps
// no copy besides the camera key. m_testing and m_previewStarted are the only inputs that belong
// to the card.
void GeneralCard::sync() {
    const StudioController& s = studio();
    const StudioPrefs& prefs = m_hub->prefs();
    syncCameras();
    m_resolution->setValue(QString::number(prefs.resolution()));
    m_fps->setValue(QString::number(prefs.fps()));
    m_focus->setChecked(prefs.autoFocus());
    m_light->setChecked(prefs.autoLight());

    const bool onAir = s.phase() == StudioPhase::onAir;
    // Busy covers both this card's own test and an opening started elsewhere. On air the button is
    // disabled as well, and testCamera() repeats that check for itself.
    m_test->setBusy(m_testing || s.opening());
    m_test->setEnabled(!onAir);
    m_test->setToolTip(onAir ? tr("Al aire la cámara no se vuelve a abrir.") : QString());

    // The preview: the camera scene with the look, once the page has been painted.
    m_feed->setTrack(m_previewStarted ? s.cameraTrack() : nullptr);
    // Built anew on each sync, so no field keeps a value from an earlier state. The scene is fixed
    // to the camera here, whatever scene the studio is using.
    StageContent content;
    content.scene = Scene::camera;
    content.forceCamera = true;
    content.camera = stage::cameraState(s.opening(), s.cameraTrack() != nullptr, s.cameraOn());
    content.mirror = s.mirrorPreview();
    content.look = s.look();
    content.watermark =
        stageWatermark(m_hub->settings(), m_hub->brandUrl(), s.overlayVisible(Overlay::logo));
    m_stage->setVertical(s.orientation() == StudioOrientation::vertical);
    m_stage->setContent(content);
}

// The id is taken by value because the dropdown's string may be gone once the coroutine waits. No
// outcome is kept from selectCamera(), so report() gets none and has only the controller to go by.
QCoro::Task<> GeneralCard::chooseCamera(QString id) {
    QPointer<GeneralCard> guard(this);
    co_await studio().selectCamera(id);
    if (guard)
        report(this, std::nullopt, studio());
}

// Choosing the value already stored returns at once: with 720 stored, picking 720 leaves the
// camera alone, while 1080 is stored and then applied. The preference is written before
// applyVideoSettings(), which is given no value of its own. Nothing here takes the preference back
// if applying fails; the outcome goes to report().
QCoro::Task<> GeneralCard::chooseResolution(int resolution) {
    if (resolution == m_hub->prefs().resolution())
        co_return;
    QPointer<GeneralCard> guard(this);
    m_hub->prefs().setResolution(resolution);
    const StudioController::Outcome outcome = co_await studio().applyVideoSettings();
    if (guard)
        report(this, outcome, studio());
}

QCoro::Task<> GeneralCard::chooseFps(int fps) {
    if (fps == m_hub->prefs().fps())
        co_return;
    QPointer<GeneralCard> guard(this);
    m_hub->prefs().setFps(fps);
    const StudioController::Outcome outcome = co_await studio().applyVideoSettings();
    if (guard)
        report(this, outcome, studio());
}

// One path for both switches: focus true means autofocus, false means automatic light. The
// preference is stored first and stays stored even when the camera refuses it. Success is silent;
// a message appears only without a camera or after a refusal.
QCoro::Task<> GeneralCard::setAutomatic(bool focus, bool on) {
    QPointer<GeneralCard> guard(this);
    if (focus)
        m_hub->prefs().setAutoFocus(on);
    else
        m_hub->prefs().setAutoLight(on);
    // Without a selected camera there is nothing to apply to, so the coroutine ends before the
    // first wait, and the guard is not needed for this message.
    if (!studio().cameraId()) {
        ui::toast(this, tr("Conectá una cámara y lo aplicamos apenas la elijas."));
        co_return;
    }
    const bool applied = co_await studio().applyCameraAuto();
    if (!guard || applied)
        co_return;
    ui::toast(this,
              focus ? tr("Esta cámara no deja cambiar el enfoque automático desde Studio.")
                    : tr("Esta cámara no deja cambiar el ajuste de luz automático desde Studio."),
              true);
}

// Reopens the devices through the controller and shows the button as busy meanwhile. The flag is
// raised before the first sync() and cleared before the second, since sync() is what passes it on
// to the button. An error takes precedence over the success message, and with neither an error nor
// a track no message appears.
QCoro::Task<> GeneralCard::testCamera() {
    if (studio().phase() == StudioPhase::onAir)
        co_return;
    QPointer<GeneralCard> guard(this);
    m_testing = true;
    sync();
    co_await studio().openDevices();
    if (!guard)
        co_return;
    m_testing = false;
    sync();
    if (studio().error())
        ui::toast(this, *studio().error(), true);
    else if (studio().cameraTrack())
        ui::toast(this, tr("Cámara y micrófono abiertos de nuevo. Mirate en la vista previa."));
}

// ---- Microphone ----

MicCard::MicCard(StudioHub& hub, QWidget* parent)
    : SettingsCard(Card::mic, ui::icon::mic, tr("Micrófono y audio"), {}, nullptr, parent)
    , m_hub(&hub) {
    m_micHost = new QWidget;
    new QVBoxLayout(m_micHost);
    m_micHost->layout()->setContentsMargins(0, 0, 0, 0);
    body()->addWidget(labelled(tr("Micrófono"), m_micHost));

    m_levelRow = new QWidget;
    auto* level = new QHBoxLayout(m_levelRow);
    level->setContentsMargins(0, 0, 0, 0);
    level->setSpacing(10);
    m_bars = new ui::LevelBars({.count = 20, .barWidth = 4, .height = 16, .gap = 2});
    m_bars->setObjectName(QStringLiteral("micBars"));
    level->addWidget(m_bars);
    m_level = new ui::SText({.size = 13, .weight = 600, .tabular = true});
    m_level->setObjectName(QStringLiteral("micLevel"));
    m_level->setMinimumWidth(70);
    level->addWidget(m_level, 1);
    auto* open = new ui::SquareButton(
        ui::icon::chevron_right, tr("Ver el micrófono"),
        [this] { showMicrophoneDialog(this, *m_hub); }, ui::SButton::Kind::outline, 32);
    open->setObjectName(QStringLiteral("micDialog"));
    level->addWidget(open);
    body()->addWidget(labelled(tr("Nivel de entrada"), m_levelRow));

    const StudioPrefs& prefs = hub.prefs();
    // The position in m_switches carries meaning: the names below, the indexes in sync() and the
    // numbers passed to setProcessing() all rely on 0 noise, 1 echo, 2 gain, 3 monitoring.
    // Inserting or moving a switch means changing all of these places together.
    m_switches << new SwitchRow(tr("Supresión de ruido"), tr("Elimina ruidos de fondo con IA"),
                                prefs.noiseSuppression(),
                                [this](bool on) { setProcessing(0, on); });
    m_switches << new SwitchRow(tr("Cancelación de eco"), tr("Evita el eco en tu transmisión"),
                                prefs.echoCancellation(),
                                [this](bool on) { setProcessing(1, on); });
    m_switches << new SwitchRow(
        tr("Ganancia automática"), {}, prefs.autoGain(), [this](bool on) { setProcessing(2, on); },
        tr("Sube o baja el volumen de tu voz solo, para que se oiga parejo."));
    m_switches << new SwitchRow(
        tr("Monitoreo de audio"), tr("Escucha tu micrófono · usá auriculares"), prefs.monitoring(),
        [this](bool on) { setMonitoring(on); },
        tr("Te escuchás por los parlantes o auriculares. Con parlantes se acopla: usá "
           "auriculares."));
    const QStringList names{QStringLiteral("noiseSuppression"), QStringLiteral("echoCancellation"),
                            QStringLiteral("autoGain"), QStringLiteral("monitoring")};
    for (int i = 0; i < m_switches.size(); ++i) {
        m_switches[i]->setObjectName(names[i]);
        body()->addWidget(m_switches[i]);
    }
    body()->addStretch();
    // Bound to syncLevel() and not to sync(), so a change of level updates the bars and the text
    // without comparing device lists or setting switches.
    connect(&hub.studio().micLevel(), &StudioLevel::changed, this, [this] { syncLevel(); });
    sync();
}

StudioController& MicCard::studio() const {
    return m_hub->studio();
}

QString MicCard::levelShown() const {
    return m_level->text();
}

// Bars and text are set from one reading of the level, so they cannot disagree. The text also
// depends on whether a track exists and on mute, which is why sync() calls this too.
void MicCard::syncLevel() {
    const StudioController& s = studio();
    const double v = s.micLevel().value();
    m_bars->setLevel(v);
    m_bars->setMuted(s.micMuted());
    m_level->setText(levelText(s.micTrack() != nullptr, s.micMuted(), v));
}

void MicCard::sync() {
    const StudioController& s = studio();
    const QString key = devicesKey(s.microphones(), s.microphoneId(), s.starting());
    // The level row and the switches below are refreshed even when the key is unchanged; only the
    // dropdown is spared.
    if (key != m_shownMics) {
        m_shownMics = key;
        clearLayout(m_micHost->layout());
        ui::SDropdown* box;
        if (s.microphones().isEmpty()) {
            const QString none =
                s.starting() ? tr("Buscando micrófonos…") : tr("No encontramos micrófonos");
            box = new ui::SDropdown(
                {.value = QString(), .items = {{QString(), none}}, .name = tr("Micrófono")}, {});
        } else {
            box = new ui::SDropdown({.value = s.microphoneId().value_or(QString()),
                                     .items = deviceItems(s.microphones(), false),
                                     .name = tr("Micrófono")},
                                    [this](const QString& id) { chooseMicrophone(id); });
        }
        box->setObjectName(QStringLiteral("microphone"));
        m_micHost->layout()->addWidget(box);
    }
    m_levelRow->setToolTip(tr("Tu voz ahora, en dB de escala completa (0 dB es lo máximo antes "
                              "de saturar). Incluye la ganancia de la mezcla (") +
                           gainText(s.mix().micDb()) + QStringLiteral(")."));
    const StudioPrefs& prefs = m_hub->prefs();
    m_switches[0]->setChecked(prefs.noiseSuppression());
    m_switches[1]->setChecked(prefs.echoCancellation());
    m_switches[2]->setChecked(prefs.autoGain());
    m_switches[3]->setChecked(prefs.monitoring());
    syncLevel();
}

QCoro::Task<> MicCard::chooseMicrophone(QString id) {
    QPointer<MicCard> guard(this);
    co_await studio().selectMicrophone(id);
    if (guard)
        report(this, std::nullopt, studio());
}

// The numbers are the switch positions: 0 stores noise suppression, 1 echo cancellation, and any
// other value automatic gain, so a fourth kind needs a branch of its own. The preference is stored
// before applyAudioSettings(), which takes no argument.
QCoro::Task<> MicCard::setProcessing(int which, bool on) {
    QPointer<MicCard> guard(this);
    StudioPrefs& prefs = m_hub->prefs();
    if (which == 0)
        prefs.setNoiseSuppression(on);
    else if (which == 1)
        prefs.setEchoCancellation(on);
    else
        prefs.setAutoGain(on);
    const StudioController::Outcome outcome = co_await studio().applyAudioSettings();
    if (guard)
        report(this, outcome, studio());
}

// Sets the stored preference and the running studio separately, without a wait, so no guard is
// needed. The headphone warning appears only when switching on.
void MicCard::setMonitoring(bool on) {
    m_hub->prefs().setMonitoring(on);
    studio().setMonitoring(on);
    if (on)
        ui::toast(this, tr("Ahora te escuchás. Usá auriculares para que no se acople."));
}

// ---- Microphone dialog ----

namespace {

// The dialog's body, which keeps itself up to date: it is not a settings card, so it listens to
// the controller, the preferences and the level directly. The connections use this as context, so
// Qt drops them when the widget is destroyed. The hub must outlive it.
class MicrophoneDetails : public QWidget {
public:
    explicit MicrophoneDetails(StudioHub& hub)
        : m_hub(&hub) {
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(10);
        // The full label, selectable: sellers copy it when asking for help.
        m_device = new QLabel;
        m_device->setObjectName(QStringLiteral("micDevice"));
        m_device->setWordWrap(true);
        m_device->setTextFormat(Qt::PlainText);
        m_device->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        m_device->setFont(ui::bodyFont(14, 600));
        col->addWidget(labelled(tr("Dispositivo"), m_device));
        auto* levelBox = new QWidget;
        auto* level = new QVBoxLayout(levelBox);
        level->setContentsMargins(0, 0, 0, 0);
        level->setSpacing(6);
        auto* barsRow = new QHBoxLayout;
        barsRow->setSpacing(12);
        m_bars = new ui::LevelBars({.count = 32, .barWidth = 5, .height = 24, .gap = 3});
        barsRow->addWidget(m_bars);
        m_level = new ui::SText({.size = 14, .weight = 700, .tabular = true});
        m_level->setObjectName(QStringLiteral("micDialogLevel"));
        barsRow->addWidget(m_level, 1);
        level->addLayout(barsRow);
        m_status = new ui::SText({.size = 12.5, .color = &ui::Tokens::mutedText, .wrap = true});
        m_status->setObjectName(QStringLiteral("micStatus"));
        level->addWidget(m_status);
        col->addWidget(labelled(tr("Nivel de entrada"), levelBox));
        auto* divider = new QWidget;
        divider->setFixedHeight(1);
        col->addWidget(divider);
        m_values = new QWidget;
        new QVBoxLayout(m_values);
        m_values->layout()->setContentsMargins(0, 0, 0, 0);
        m_values->layout()->setSpacing(2);
        col->addWidget(m_values);
        col->addWidget(new ui::SText(
            {.text = tr("El nivel está en dB de escala completa: 0 dB es lo máximo antes de "
                        "saturar. Una voz a medio metro anda entre -40 y -20 dB. La ganancia de "
                        "la mezcla se cambia en En vivo."),
             .size = 12.5,
             .color = &ui::Tokens::mutedText,
             .wrap = true,
             .lineHeight = 1.2}));
        StudioController& s = hub.studio();
        connect(&s, &StudioController::changed, this, [this] { sync(); });
        connect(&hub.prefs(), &StudioPrefs::changed, this, [this] { sync(); });
        connect(&s.micLevel(), &StudioLevel::changed, this, [this] { syncLevel(); });
        sync();
    }

protected:
    // A plain QLabel takes its text colour from the palette's WindowText role, so the theme's
    // colour has to be copied there by hand. This happens again on each show.
    void showEvent(QShowEvent* e) override {
        // The dialog's look is known once it is shown.
        QPalette palette = m_device->palette();
        palette.setColor(QPalette::WindowText, ui::Theme::of(this).colors.text);
        m_device->setPalette(palette);
        QWidget::showEvent(e);
    }

private:
    void syncLevel() {
        const StudioController& s = m_hub->studio();
        m_bars->setLevel(s.micLevel().value());
        m_bars->setMuted(s.micMuted());
        m_level->setText(levelText(s.micTrack() != nullptr, s.micMuted(), s.micLevel().value()));
        m_status->setText(micStatusText(s.micStatus()));
    }

    void sync() {
        const StudioController& s = m_hub->studio();
        const StudioPrefs& prefs = m_hub->prefs();
        const auto mic = s.microphone();
        // Three cases: no microphone, one whose label is blank after trimming, and a usable label.
        // The last is shown untrimmed, exactly as the device gives it.
        m_device->setText(!mic                             ? tr("Ningún micrófono elegido")
                          : mic->label.trimmed().isEmpty() ? tr("Micrófono sin nombre")
                                                           : mic->label);
        syncLevel();
        // Gives the feminine form that agrees with the three processing names; monitoring is
        // masculine in Spanish and so has its own pair of words below.
        const auto onOff = [](bool on) {
            return on ? QObject::tr("Encendida") : QObject::tr("Apagada");
        };
        const QList<std::pair<QString, QString>> rows{
            {tr("Ganancia de la mezcla"), gainText(s.mix().micDb())},
            {tr("Supresión de ruido"), onOff(prefs.noiseSuppression())},
            {tr("Cancelación de eco"), onOff(prefs.echoCancellation())},
            {tr("Ganancia automática"), onOff(prefs.autoGain())},
            {tr("Monitoreo de audio"), prefs.monitoring() ? tr("Encendido") : tr("Apagado")}};
        QString key;
        for (const auto& [name, value] : rows)
            key += name + value;
        // Leaves the rows alone when no name or value has changed. The device label and the level
        // were already refreshed above, so returning here skips only the rebuild of the rows.
        if (key == m_shownValues)
            return;
        m_shownValues = key;
        clearLayout(m_values->layout());
        for (const auto& [name, value] : rows)
            m_values->layout()->addWidget(new ui::ValueRow(name, value));
    }

    StudioHub* m_hub;
    QLabel* m_device;
    ui::LevelBars* m_bars;
    ui::SText* m_level;
    ui::SText* m_status;
    QWidget* m_values;
    QString m_shownValues;
};

} // namespace

// Finishes only when the dialog has been closed, so a caller that awaits it is held until then. A
// null context opens nothing. The hub is passed by reference and its address is kept by the
// dialog's body, so it has to live as long as the dialog does.
QCoro::Task<> showMicrophoneDialog(QWidget* context, StudioHub& hub) {
    if (!context)
        co_return;
    auto* dialog = new ui::StudioDialog(context, QObject::tr("Micrófono"), 500);
    dialog->setObjectName(QStringLiteral("microphoneDialog"));
    dialog->setBody(new MicrophoneDetails(hub));
    dialog->setActions(
        {new ui::SButton({.label = QObject::tr("Cerrar"), .kind = ui::SButton::Kind::outline},
                         [dialog] { dialog->reject(); })});
    dialog->open();
    co_await dialog->result();
}

} // namespace zo::settings
