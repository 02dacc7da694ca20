/*
 * Builds the controls for video quality and keeps them in step with the preferences. A choice made
 * by the user is stored first and then applied through apply(), which waits for the controller and
 * reports the outcome. sync() goes the other way and puts the stored values back into the
 * controls, so a change made elsewhere shows up here too.
 */
#include "settings_stream.h"

#include "prefs/studio_prefs.h"
#include "shell/studio_hub.h"
#include "studio/studio_controller.h"
#include "ui/kit/kit.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zo::settings {

StreamCard::StreamCard(StudioHub& hub, QWidget* parent)
    : SettingsCard(Card::stream, ui::icon::podcasts, tr("Optimización de transmisión"), {}, nullptr,
                   parent)
    , m_hub(&hub) {
    // Holds the bitrate dropdown, which sync() replaces because its items change with the
    // settings. The other controls are made once and only get new values.
    m_bitrateHost = new QWidget;
    new QVBoxLayout(m_bitrateHost);
    m_bitrateHost->layout()->setContentsMargins(0, 0, 0, 0);
    auto* bitrate = new QWidget;
    auto* col = new QVBoxLayout(bitrate);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    col->addWidget(m_bitrateHost);
    m_note =
        new ui::SText({.size = 12.5, .color = &ui::Tokens::mutedText, .wrap = true, .maxLines = 2});
    m_note->setObjectName(QStringLiteral("bitrateNote"));
    col->addWidget(m_note);
    body()->addWidget(labelled(tr("Bitrate de video"), bitrate));

    // The callback drops the task that chooseCodec() returns. That does not cancel it: a QCoro
    // task starts at once and runs on to its end.
    m_codec = new ui::SDropdown({.value = hub.prefs().codec(),
                                 .items = dropdownItems(codecChoices()),
                                 .name = tr("Codificador")},
                                [this](const QString& v) { chooseCodec(v); });
    m_codec->setObjectName(QStringLiteral("codec"));
    body()->addWidget(labelled(tr("Codificador"), m_codec));

    m_low = new SwitchRow(
        tr("Optimizar para poca conexión"), tr("Ajusta calidad automáticamente"),
        hub.prefs().lowBandwidth(), [this](bool on) { setLowBandwidth(on); },
        tr("Manda tres calidades a la vez: cada persona recibe la que aguanta "
           "su conexión."));
    m_low->setObjectName(QStringLiteral("lowBandwidth"));
    body()->addWidget(m_low);
    m_stable = new SwitchRow(
        tr("Modo estabilidad"), tr("Prioriza una transmisión sin cortes"), hub.prefs().stability(),
        [this](bool on) { setStability(on); },
        tr("Si la conexión flojea, baja la nitidez antes que trabarse."));
    m_stable->setObjectName(QStringLiteral("stability"));
    body()->addWidget(m_stable);
    body()->addStretch();
    // Fills the bitrate dropdown and the note, which are still empty at this point.
    sync();
}

void StreamCard::sync() {
    const StudioPrefs& prefs = m_hub->prefs();
    const int current = prefs.bitrateKbps();
    const int recommended = recommendedBitrate(prefs.resolution(), prefs.fps());
    // Both numbers shape the list. With a bitrate of 4000 and a recommendation of 6000 the key is
    // "4000/6000"; if a new resolution moves the recommendation to 4500, the key differs and the
    // labels are rebuilt although the bitrate is the same.
    const QString key = QString::number(current) + u'/' + QString::number(recommended);
    if (key != m_shownBitrates) {
        m_shownBitrates = key;
        clearLayout(m_bitrateHost->layout());
        QList<ui::SDropdown::Item> items;
        for (int kbps : bitrateChoices(current))
            items.append({QString::number(kbps), bitrateLabel(kbps, recommended)});
        auto* box = new ui::SDropdown(
            {.value = QString::number(current), .items = items, .name = tr("Bitrate de video")},
            [this](const QString& v) { chooseBitrate(v.toInt()); });
        box->setObjectName(QStringLiteral("bitrate"));
        m_bitrateHost->layout()->addWidget(box);
    }
    // Set outside the test above, because the note also depends on resolution and fps, which can
    // change while both numbers stay equal.
    m_note->setText(bitrateNote(prefs.resolution(), prefs.fps(), current));
    m_codec->setValue(prefs.codec());
    m_low->setChecked(prefs.lowBandwidth());
    m_stable->setChecked(prefs.stability());
}

QCoro::Task<> StreamCard::apply() {
    // The card can be destroyed while the controller works; the guard is then null and no report
    // is made on a dead widget.
    QPointer<StreamCard> guard(this);
    StudioController& studio = m_hub->studio();
    const StudioController::Outcome outcome = co_await studio.applyVideoSettings();
    if (guard)
        report(this, outcome, studio);
}

QCoro::Task<> StreamCard::chooseBitrate(int kbps) {
    // Picking the stored bitrate again ends here, with no write and nothing to apply.
    if (kbps == m_hub->prefs().bitrateKbps())
        co_return;
    m_hub->prefs().setBitrateKbps(kbps);
    co_await apply();
}

// The codec is taken by value, so the coroutine owns its text and does not depend on the
// dropdown's reference.
QCoro::Task<> StreamCard::chooseCodec(QString codec) {
    if (codec == m_hub->prefs().codec())
        co_return;
    m_hub->prefs().setCodec(codec);
    co_await apply();
}

// The preference is written before apply(), which passes no value on to the controller.
QCoro::Task<> StreamCard::setLowBandwidth(bool on) {
    m_hub->prefs().setLowBandwidth(on);
    co_await apply();
}

QCoro::Task<> StreamCard::setStability(bool on) {
    m_hub->prefs().setStability(on);
    co_await apply();
}

} // namespace zo::settings
