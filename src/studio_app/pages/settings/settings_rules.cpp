/*
 * Turns stored preferences, device lists and measurements into the texts, choices, tones and sizes
 * that the settings cards show, and holds no widgets. Nearly all of it is free functions that
 * compute their result from their arguments and keep no state between calls, so a caller asks
 * again whenever an input changes. The health part funnels one input snapshot through the speed
 * and row helpers into a single report. Logo handling goes from sniffing the bytes to a bounded
 * decode and, for large pictures, a scaled re-encode. The shortcut recorder is the one stateful
 * piece: it edits a working copy and keeps the opened set aside for comparison.
 */
#include "settings_rules.h"

#include "prefs/studio_prefs.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QObject>

#include <algorithm>
#include <cmath>

namespace zo::settings {

namespace {

// Lets the free functions here translate without a class of their own; the texts are looked up in
// QObject's translation context.
QString tr(const char* text) {
    return QObject::tr(text);
}

} // namespace

// Keys are plain literals, not translated, so they stay the same in every interface language. The
// switch has no default, which lets the compiler warn when a new Card is not handled; a value
// outside the enumeration gives an empty string.
QString cardKey(Card card) {
    switch (card) {
    case Card::general:
        return QStringLiteral("general");
    case Card::mic:
        return QStringLiteral("mic");
    case Card::health:
        return QStringLiteral("health");
    case Card::branding:
        return QStringLiteral("branding");
    case Card::safeArea:
        return QStringLiteral("safeArea");
    case Card::stream:
        return QStringLiteral("stream");
    case Card::shortcuts:
        return QStringLiteral("shortcuts");
    case Card::notifications:
        return QStringLiteral("notifications");
    }
    return {};
}

// The position in this list is the entry index, 0 to 6, so reordering it changes what an index
// leads to. The health and safe area cards have no entry.
QList<NavEntry> navEntries() {
    return {{tr("General"), Card::general},       {tr("Cámara y video"), Card::general},
            {tr("Micrófono y audio"), Card::mic}, {tr("Branding"), Card::branding},
            {tr("Atajos"), Card::shortcuts},      {tr("Notificaciones"), Card::notifications},
            {tr("Transmisión"), Card::stream}};
}

int usableWidth(int pageWidth, int sidePaddings) {
    return std::max(kMinUsableWidth, pageWidth - sidePaddings);
}

bool wideLayout(int usable) {
    return usable >= kWideFrom;
}

// The product is taken in 64 bits so that a large width cannot overflow before the division. At
// 1535 the column is 313; at 1400 the division gives 285, which is raised to 290; at 1920 it gives
// 391, which is cut to 360.
int healthColumnWidth(int usable) {
    return std::clamp(int(qint64(usable) * 313 / 1535), 290, 360);
}

// The first string of each pair is the stored value and must stay untranslated; just the label may
// change with the language. The same holds for the other choice lists below.
QList<Choice> resolutionChoices() {
    return {{QStringLiteral("1080"), tr("1080p (1920 x 1080)")},
            {QStringLiteral("720"), tr("720p (1280 x 720)")},
            {QStringLiteral("540"), tr("540p (960 x 540)")}};
}

QList<Choice> fpsChoices() {
    return {{QStringLiteral("24"), tr("24 FPS")},
            {QStringLiteral("30"), tr("30 FPS")},
            {QStringLiteral("60"), tr("60 FPS")}};
}

// "auto" is a stored value of its own, separate from "vp8", even though its label names VP8.
QList<Choice> codecChoices() {
    return {{QStringLiteral("auto"), tr("Automático (VP8)")},
            {QStringLiteral("h264"), tr("H.264")},
            {QStringLiteral("vp8"), tr("VP8")},
            {QStringLiteral("vp9"), tr("VP9")}};
}

// The frame rate matters from 720 up: 540 gives 2500 at any rate, 720 gives 2500 at 30 FPS and
// 4500 at 60, and 1080 gives 4500 at 30 and 6000 at 60.
int recommendedBitrate(int resolution, int fps) {
    if (resolution < 1080)
        return resolution < 720 || fps < 60 ? 2500 : 4500;
    return fps < 60 ? 4500 : 6000;
}

QList<int> bitrateChoices(int current) {
    QList<int> out{2500, 4500, 6000, 8000};
    // A stored bitrate outside the four presets is added so that the drop-down can still show it:
    // 3000 gives 2500, 3000, 4500, 6000, 8000.
    if (!out.contains(current))
        out.append(current);
    std::sort(out.begin(), out.end());
    return out;
}

QString bitrateLabel(int kbps, int recommended) {
    if (kbps == recommended)
        return QObject::tr("%1 Kbps (Recomendado)").arg(kbps);
    return QObject::tr("%1 Kbps").arg(kbps);
}

// Compares the current bitrate with the recommendation for the same resolution and rate. For 720
// at 30 FPS with 4500 set, the recommendation is 2500, so the note names 2500 instead of
// confirming the choice.
QString bitrateNote(int resolution, int fps, int current) {
    const int r = recommendedBitrate(resolution, fps);
    const QString f = QObject::tr("%1p a %2 FPS").arg(resolution).arg(fps);
    if (current == r)
        return QObject::tr("Recomendado para %1").arg(f);
    return QObject::tr("Para %1 recomendamos %2 Kbps").arg(f).arg(r);
}

QStringList deviceLabels(const QList<media::MediaDeviceInfo>& devices, bool cameras) {
    QStringList out;
    for (qsizetype i = 0; i < devices.size(); ++i) {
        // A label made only of spaces counts as empty. The number in the substitute name is the
        // position in the whole list, not a count of unnamed devices: an unnamed, a named and
        // another unnamed camera give "Cámara 1", the name, "Cámara 3".
        const QString label = devices[i].label.trimmed();
        if (label.isEmpty())
            out << (cameras ? QObject::tr("Cámara %1") : QObject::tr("Micrófono %1")).arg(i + 1);
        else
            out << StudioController::shortName(label);
    }
    return out;
}

QString gainText(double db) {
    const long rounded = std::lround(db);
    return (db > 0 ? QStringLiteral("+") : QString()) + QString::number(rounded) +
           QStringLiteral(" dB");
}

// The checks run in order of priority: no track wins over muted, and muted wins over any reading.
QString levelText(bool hasTrack, bool muted, double v) {
    if (!hasTrack)
        return QStringLiteral("—");
    if (muted)
        return tr("Mudo");
    // Returning here also keeps zero and negative readings away from the logarithm below, which
    // has no finite result for them.
    if (v <= 0.02)
        return tr("< -60 dB");
    if (v >= 0.999)
        return tr("> -16 dB");
    // Maps the meter's position back to decibels: 0.5 gives 40 × log10(0.208) = -27.2, shown as
    // "-27 dB". Positions just above 0.02 still land under -60 (0.05 gives about -67), so the
    // rounded result is checked once more.
    const double db = 40 * std::log10(v / 2.4);
    if (std::lround(db) < -60)
        return tr("< -60 dB");
    return QString::number(std::lround(db)) + QStringLiteral(" dB");
}

QString micStatusText(MicStatus status) {
    switch (status) {
    case MicStatus::missing:
        return tr("Sin micrófono abierto");
    case MicStatus::muted:
        return tr("Silenciado: la gente no te escucha");
    case MicStatus::hearing:
        return tr("Te está escuchando");
    case MicStatus::quiet:
        return tr("Encendido");
    case MicStatus::silent:
        return tr("No llega sonido: revisá el cable, el volumen o elegí otro micrófono");
    }
    return {};
}

QList<Choice> watermarkPositions() {
    return {{QStringLiteral("top_left"), tr("Superior izquierda")},
            {QStringLiteral("top_right"), tr("Superior derecha")},
            {QStringLiteral("bottom_left"), tr("Inferior izquierda")},
            {QStringLiteral("bottom_right"), tr("Inferior derecha")}};
}

QList<Choice> watermarkSizes() {
    return {{QStringLiteral("small"), tr("Pequeño")},
            {QStringLiteral("medium"), tr("Mediano")},
            {QStringLiteral("large"), tr("Grande")}};
}

QString choiceLabel(const QList<Choice>& choices, const QString& value) {
    for (const Choice& c : choices)
        if (c.value == value)
            return c.label;
    return value;
}

int shownOpacity(int stored) {
    return std::clamp(stored, kOpacityMin, kOpacityMax);
}

// Steps are counted from the minimum, not from zero, and the result is clamped afterwards. 47.6 is
// 7.52 steps above 10, rounds to 8 and gives 50; 103 rounds to 105 and is held to 100.
int opacityFromSlider(double value) {
    const long steps = std::lround((value - kOpacityMin) / kOpacityStep);
    return shownOpacity(kOpacityMin + int(steps) * kOpacityStep);
}

// The last two numbers are the top and the height as fractions of the frame. The title zone ends
// at 0.46 and the products zone starts at 0.54, leaving a gap between them. The first entry
// doubles as the fallback of safeZoneFor, so it has to stay first.
QList<SafeZone> safeZones() {
    return {{QStringLiteral("title_products"), tr("Título + productos"),
             tr("Área segura\n(títulos y productos)"), 0, 1},
            {QStringLiteral("title"), tr("Solo título"), tr("Área segura\n(título)"), 0, 0.46},
            {QStringLiteral("products"), tr("Solo productos"), tr("Área segura\n(productos)"), 0.54,
             0.46},
            {QStringLiteral("none"), tr("Sin zona"), tr("Sin zona segura"), 0, 0}};
}

SafeZone safeZoneFor(const QString& value) {
    const QList<SafeZone> zones = safeZones();
    for (const SafeZone& z : zones)
        if (z.value == value)
            return z;
    // An unknown value borrows the first zone's label and geometry but keeps its own value, so the
    // caller still sees what was stored.
    SafeZone fallback = zones.first();
    fallback.value = value;
    return fallback;
}

// The size checks ask for more than the compared bytes: at least nine for PNG and four for JPEG.
// Shorter input, including empty input, yields no format.
std::optional<LogoFormat> sniffLogo(const QByteArray& b) {
    if (b.size() > 8 && b.startsWith("\x89\x50\x4E\x47"))
        return LogoFormat::png;
    if (b.size() > 3 && b.startsWith("\xFF\xD8\xFF"))
        return LogoFormat::jpeg;
    return std::nullopt;
}

// Sniffs the format, checks the claimed size, decodes under a memory limit, and then either hands
// the input back or scales and encodes it again. Each failing step returns nothing, so a result
// means the picture was really decoded.
std::optional<FittedLogo> fitLogo(const QByteArray& bytes) {
    const auto format = sniffLogo(bytes);
    if (!format)
        return std::nullopt;
    const bool png = *format == LogoFormat::png;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, png ? "png" : "jpeg");
    // Holds the reader to the sniffed format instead of letting it probe the content for another
    // one.
    reader.setDecideFormatFromContent(false);
    // Applies the orientation stored in the picture's metadata while reading, so the sizes
    // compared and scaled below are those of the upright image.
    reader.setAutoTransform(true);
    // The header's size first: a tiny file that claims a huge picture is refused unread.
    const QSize claimed = reader.size();
    if (!claimed.isValid() || claimed.isEmpty() ||
        qint64(claimed.width()) * claimed.height() > kLogoMaxPixels)
        return std::nullopt;
    // The limit is in mebibytes. 50,000,000 pixels at 4 bytes each are 190.7 MiB; the division
    // truncates to 190 and the added one rounds up to 191, so the largest admitted picture still
    // fits at that depth.
    reader.setAllocationLimit(int(qint64(kLogoMaxPixels) * 4 / (1024 * 1024)) + 1);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    const QString ext = png ? QStringLiteral("png") : QStringLiteral("jpg");
    // Both sides must fit. The input bytes are returned as they came, which avoids a second lossy
    // pass for a small JPEG; the size reported is that of the decoded image.
    if (image.width() <= kLogoMaxSide && image.height() <= kLogoMaxSide)
        return FittedLogo{bytes, ext, image.size()};
    // The longer side becomes 300 and the other follows in proportion: 1200 × 800 becomes 300 ×
    // 200. A very thin picture would round to zero, as 4000 × 5 gives 0.375, so the short side is
    // held to at least 1.
    const QSize target =
        image.height() > image.width()
            ? QSize(std::max(
                        1, int(std::lround(double(image.width()) * kLogoMaxSide / image.height()))),
                    kLogoMaxSide)
            : QSize(kLogoMaxSide, std::max(1, int(std::lround(double(image.height()) *
                                                              kLogoMaxSide / image.width()))));
    // Smooth scaling averages the covered pixels when shrinking.
    const QImage scaled = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray out;
    QBuffer sink(&out);
    sink.open(QIODevice::WriteOnly);
    QImageWriter writer(&sink, png ? "png" : "jpeg");
    if (!png)
        writer.setQuality(90);
    // JPEG has no alpha channel, so its pixels are brought to plain RGB first; PNG is written from
    // the scaled image directly and keeps its transparency.
    if (!writer.write(png ? scaled : scaled.convertToFormat(QImage::Format_RGB32)))
        return std::nullopt;
    return FittedLogo{out, ext, scaled.size()};
}

// Counts in units of 1024 × 1024 bytes, the same unit in which kLogoMaxBytes is exactly 2.
QString logoTooLargeText(qint64 bytes) {
    const double mib = double(bytes) / (1024.0 * 1024.0);
    return QObject::tr("El logo pesa %1 MB: el máximo es 2 MB.").arg(mib, 0, 'f', 1);
}

QString logoPath(const QString& userId, qint64 epochMs, const QString& ext) {
    return userId + QStringLiteral("/logo-") + QString::number(epochMs) + u'.' + ext;
}

QString percentText(double fraction) {
    return QString::number(std::lround(fraction * 100)) + u'%';
}

// On air without a bitrate yet the result is empty, even if an earlier test left an upload speed:
// a test figure is not passed off as the live rate. A live 4500 kbit/s gives 4.5.
std::optional<double> healthSpeed(const HealthInput& in) {
    if (in.onAir && in.liveKbps)
        return *in.liveKbps / 1000.0;
    if (in.onAir)
        return std::nullopt;
    return in.uploadMbps;
}

namespace {

QString oneDecimal(double v) {
    return QString::number(v, 'f', 1);
}

// Builds a CPU or memory row. Being unavailable takes precedence over still measuring, and a
// missing value counts as 0, which leaves an empty green bar. Both limits are inclusive: 0.75 with
// limits 0.85 and 0.7 gives "75%" in amber. Only the bar is clamped to 0 … 1, not the text.
HealthRow loadRow(const QString& name, bool available, std::optional<double> value, double redFrom,
                  double amberFrom, const QString& help, const QString& unavailableHelp) {
    HealthRow row;
    row.name = name;
    if (!available)
        row.value = tr("No disponible");
    else if (!value)
        row.value = tr("Midiendo…");
    else
        row.value = percentText(*value);
    const double v = value.value_or(0);
    row.fraction = std::clamp(v, 0.0, 1.0);
    row.tone = v >= redFrom ? Tone::red : v >= amberFrom ? Tone::amber : Tone::green;
    row.help = available ? help : unavailableHelp;
    return row;
}

} // namespace

// Collects the warnings first, because the pill and the verdict are derived from them; the rows,
// the footer and the test button follow. The order in which warnings are added matters: the
// verdict shows the first one, so processor comes before memory and memory before the connection.
HealthReport healthReport(const HealthInput& in) {
    HealthReport r;
    const std::optional<double> speed = healthSpeed(in);
    const bool liveRate = in.onAir && in.liveKbps.has_value();
    if (in.systemAvailable && in.cpu && *in.cpu > 0.85)
        r.warnings << QObject::tr("Tu procesador está al %1. Cerrá programas que no uses o bajá "
                                  "la resolución a 720p.")
                          .arg(percentText(*in.cpu));
    if (in.systemAvailable && in.ram && *in.ram > 0.9)
        r.warnings << QObject::tr("La memoria está casi llena (%1). Cerrá pestañas y programas "
                                  "que no uses.")
                          .arg(percentText(*in.ram));
    if (in.grade == LinkGrade::poor) {
        QString w = tr("Tu conexión está débil");
        if (speed)
            w += QObject::tr(" (%1 Mbps de subida)").arg(oneDecimal(*speed));
        w += tr(". Acercate al router o usá cable, y prendé «Optimizar para poca conexión».");
        r.warnings << w;
    }
    if (in.grade == LinkGrade::fair)
        r.warnings << tr("Tu conexión está regular. Si se traba, prendé «Optimizar para poca "
                         "conexión» o bajá el bitrate.");
    // A running test holds back the failure of the previous one, so the warning does not stay up
    // while a new measurement is under way.
    if (in.grade == LinkGrade::unknown && !in.testing && in.lastTestFailed)
        r.warnings << tr("No pudimos medir tu conexión. Revisá que tengas internet y medí de "
                         "nuevo.");

    // Any warning outranks measuring. A missing processor reading counts only where the system can
    // report one; otherwise the report would never leave this state. A missing memory reading
    // alone does not count.
    r.measuring = r.warnings.isEmpty() &&
                  (in.grade == LinkGrade::unknown || (in.systemAvailable && !in.cpu.has_value()));
    if (!r.warnings.isEmpty()) {
        r.pill = r.warnings.size() == 1 ? tr("1 aviso")
                                        : QObject::tr("%1 avisos").arg(r.warnings.size());
        r.pillTone = Tone::amber;
        r.verdictTone = Tone::amber;
        r.verdictTitle = tr("Tu equipo necesita atención");
        r.verdictText = r.warnings.first();
    } else if (r.measuring) {
        r.pill = tr("Midiendo");
        r.pillTone = Tone::violet;
        r.verdictTone = Tone::violet;
        r.verdictTitle = tr("Estamos revisando tu equipo");
        r.verdictText = tr("En unos segundos te decimos si está listo para transmitir.");
    } else {
        r.pill = tr("Todo en orden");
        r.pillTone = Tone::green;
        r.verdictTone = Tone::green;
        r.verdictTitle = tr("Tu equipo está listo para transmitir");
        r.verdictText = tr("Rendimiento óptimo para transmisiones en vivo de alta calidad.");
    }

    r.rows << loadRow(tr("CPU"), in.systemAvailable, in.cpu, 0.85, 0.7,
                      tr("Uso del procesador de esta computadora."),
                      tr("Este equipo no informa el uso del procesador."));
    QString ramHelp = tr("Memoria en uso.");
    // Both amounts are needed for the detailed text, otherwise the generic one stays. 8192 of
    // 16384 MB reads "8.0 GB usados de 16.0 GB".
    if (in.ramUsedMb && in.ramTotalMb)
        ramHelp = QObject::tr("%1 GB usados de %2 GB")
                      .arg(oneDecimal(*in.ramUsedMb / 1024.0), oneDecimal(*in.ramTotalMb / 1024.0));
    r.rows << loadRow(tr("Memoria RAM"), in.systemAvailable, in.ram, 0.9, 0.8, ramHelp,
                      tr("Este equipo no informa el uso de memoria."));

    // Shared by the network and latency rows when they have no number.
    const QString unmeasured = in.testing ? tr("Midiendo…") : tr("Sin medir");
    HealthRow net;
    net.name = tr("Red (subida)");
    net.value = speed ? oneDecimal(*speed) + QStringLiteral(" Mbps") : unmeasured;
    // A full bar is 10 Mbit/s, so 4.5 fills 0.45 of it. The tone comes from the link grade and not
    // from this number, and an unknown grade shows green.
    net.fraction = std::clamp(speed.value_or(0) / 10.0, 0.0, 1.0);
    net.tone = in.grade == LinkGrade::poor   ? Tone::red
               : in.grade == LinkGrade::fair ? Tone::amber
                                             : Tone::green;
    net.help = liveRate ? tr("Lo que está mandando el vivo ahora (la barra llega hasta 10 Mbps).")
                        : tr("Subida medida con una prueba corta (la barra llega hasta 10 Mbps).");
    r.rows << net;

    HealthRow latency;
    latency.name = tr("Latencia");
    latency.value = in.latencyMs ? QString::number(*in.latencyMs) + tr(" ms") : unmeasured;
    latency.fraction = std::clamp(in.latencyMs.value_or(0) / 250.0, 0.0, 1.0);
    // Up to 90 ms is green, up to 160 amber, above that red; no measurement is green. 120 ms fills
    // 0.48 of the bar in amber.
    latency.tone = !in.latencyMs || *in.latencyMs <= 90 ? Tone::green
                   : *in.latencyMs <= 160               ? Tone::amber
                                                        : Tone::red;
    latency.help =
        tr("Lo que tarda un dato en ir y volver. Menos es mejor (la barra llega hasta 250 ms).");
    r.rows << latency;

    // The first match wins: a live rate hides the state of the test, and a running test hides the
    // time of the last one. On air without a bitrate the test's state still shows.
    r.footer = liveRate      ? FooterLine::live
               : in.testing  ? FooterLine::testing
               : in.testedAt ? FooterLine::tested
                             : FooterLine::none;
    // A test can be started on air as long as no live bitrate has arrived.
    r.canTest = !in.testing && !liveRate;
    return r;
}

QString actionLabel(const QString& action) {
    if (action == Shortcuts::live)
        return tr("Iniciar/Detener transmisión");
    if (action == Shortcuts::pause)
        return tr("Pausar/Continuar");
    if (action == Shortcuts::products)
        return tr("Mostrar/Ocultar productos");
    return action;
}

// The copy into m_opened has to happen before the argument is moved into m_working. Members are
// initialized in the order the class declares them, so swapping the two declarations would copy
// from an object already moved from.
ShortcutRecorder::ShortcutRecorder(Shortcuts opened)
    : m_opened(opened)
    , m_working(std::move(opened)) {}

// Only one action is recorded at a time: choosing another row moves the recording there, and
// choosing the same row ends it. Either way the previous error is dropped.
void ShortcutRecorder::toggle(const QString& action) {
    m_error.reset();
    if (m_recording == action)
        m_recording.reset();
    else
        m_recording = action;
}

// Returning true means the key was consumed, even when it was refused. A refused combination sets
// an error and leaves the recording on, so the next key press is another try.
bool ShortcutRecorder::press(Qt::KeyboardModifiers modifiers, int key) {
    if (!m_recording)
        return false;
    // Tested before the modifiers, so Escape cancels with or without Ctrl and cannot become part
    // of a shortcut.
    if (key == Qt::Key_Escape) {
        m_recording.reset();
        m_error.reset();
        return true;
    }
    // A key without a name is swallowed and leaves an earlier error standing.
    const std::optional<QString> name = describeKey(key);
    if (!name)
        return true;
    // Shift or Alt may accompany Ctrl or Meta but are not enough by themselves.
    if (!(modifiers & (Qt::ControlModifier | Qt::MetaModifier))) {
        m_error = tr("El atajo tiene que llevar Ctrl (o Cmd en Mac). Probá de nuevo.");
        return true;
    }
    const QString combination = combinationText(modifiers, *name);
    for (const QString& other : m_working.actions()) {
        // The recorded action is skipped so that pressing its present combination again is
        // accepted rather than reported as a conflict with itself.
        if (other == *m_recording)
            continue;
        if (m_working.combination(other) == combination) {
            m_error = QObject::tr("%1 ya es «%2». Elegí otra combinación.")
                          .arg(spacedCombination(combination), actionLabel(other));
            return true;
        }
    }
    // Changes the working copy only; m_opened stays as it was for canSave to compare against.
    m_working.set(*m_recording, combination);
    m_recording.reset();
    m_error.reset();
    return true;
}

namespace {

// Compares any two sets, not just against the defaults, and looks at these three actions alone. A
// new action has to be added here too, or canReset and canSave would not notice changes to it.
bool sameDefaults(const Shortcuts& a, const Shortcuts& b) {
    for (const QString& action : {Shortcuts::live, Shortcuts::pause, Shortcuts::products})
        if (a.combination(action) != b.combination(action))
            return false;
    return true;
}

} // namespace

// Leaves m_opened alone, so after a reset saving is possible only if the opened set differed from
// the defaults.
void ShortcutRecorder::reset() {
    m_working = Shortcuts::defaults();
    m_recording.reset();
    m_error.reset();
}

bool ShortcutRecorder::canReset() const {
    return !sameDefaults(m_working, Shortcuts::defaults());
}

// Nothing can be saved in the middle of a recording, nor when the edits lead back to the opened
// combinations.
bool ShortcutRecorder::canSave() const {
    return !m_recording && !sameDefaults(m_working, m_opened);
}

// Each entry pairs its texts with pointers to the getter and setter of one preference, so a caller
// can read and write all switches in one loop. The desktop switch must stay first, because
// notifyTooltip treats index 0 as the one the others depend on.
QList<NotifySwitch> notifySwitches() {
    return {{tr("Avisos del sistema"),
             tr("Avisos de Windows o macOS, también con Studio minimizado."),
             &StudioPrefs::notifyDesktop, &StudioPrefs::setNotifyDesktop},
            {tr("Sonido"), tr("Que el aviso suene."), &StudioPrefs::notifySound,
             &StudioPrefs::setNotifySound},
            {tr("Silenciar al aire"),
             tr("Sin avisos del sistema mientras estás al aire: quedan en la campanita."),
             &StudioPrefs::quietWhileLive, &StudioPrefs::setQuietWhileLive},
            {tr("Ventas y pedidos"), tr("Ventas, pagos y pedidos nuevos."),
             &StudioPrefs::notifyOrders, &StudioPrefs::setNotifyOrders},
            {tr("Ofertas"), tr("Ofertas y contraofertas de tus compradores."),
             &StudioPrefs::notifyOffers, &StudioPrefs::setNotifyOffers},
            {tr("Mensajes"), tr("Mensajes y preguntas del chat."), &StudioPrefs::notifyMessages,
             &StudioPrefs::setNotifyMessages}};
}

QString notifyTooltip(int index, bool desktopOn) {
    const QList<NotifySwitch> all = notifySwitches();
    // An index outside the list gives an empty tooltip instead of reading past its end.
    if (index < 0 || index >= all.size())
        return {};
    QString text = all[index].text;
    if (index > 0 && !desktopOn)
        text += tr(" (Prendé «Avisos del sistema» para recibirlos.)");
    return text;
}

// Only picks the wording; it resets nothing itself.
QString resetDoneText(bool onAir) {
    return onAir ? tr("Listo. La cámara y el micrófono al aire siguen igual: el resto se aplica "
                      "en tu próximo vivo.")
                 : tr("Listo, volviste a los valores por defecto.");
}

} // namespace zo::settings
