// The Ajustes section's rules without widgets: the cards and the navigation, the stream
// quality choices and their recommendation, the microphone readings, the watermark and safe
// zone choices, the health check's warnings and verdict, the shortcuts editor's recorder and
// the notification switches.
#pragma once

#include "prefs/shortcuts.h"
#include "studio/studio_controller.h"
#include "system/link_grade.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zo::settings {

// The cards in page order; each has a stable key the page scrolls to.
enum class Card { general, mic, health, branding, safeArea, stream, shortcuts, notifications };
QString cardKey(Card card);

struct NavEntry {
    QString label;
    Card target;
};
// "General" and "Cámara y video" both lead to the general card.
QList<NavEntry> navEntries();

// Where the cards go: the page's width less its side paddings, never under 1120.
inline constexpr int kMinUsableWidth = 1120;
inline constexpr int kWideFrom = 1400;
int usableWidth(int pageWidth, int sidePaddings);
bool wideLayout(int usableWidth);
// The health column of the wide layout: usable × 313 / 1535, kept within 290 … 360.
int healthColumnWidth(int usableWidth);

// One choice of a drop-down: the value as stored and its label.
struct Choice {
    QString value;
    QString label;
};

// ---- Camera and stream quality ----
QList<Choice> resolutionChoices(); // 1080, 720, 540
QList<Choice> fpsChoices();        // 24, 30, 60
QList<Choice> codecChoices();      // auto, h264, vp8, vp9

// kbit/s for a resolution (short side) and frame rate.
int recommendedBitrate(int resolution, int fps);
// 2500, 4500, 6000, 8000 and the current value, each once, ascending.
QList<int> bitrateChoices(int current);
// "N Kbps", "N Kbps (Recomendado)" for the recommended one.
QString bitrateLabel(int kbps, int recommended);
// Under the drop-down: "Recomendado para 1080p a 30 FPS" or "Para … recomendamos R Kbps".
QString bitrateNote(int resolution, int fps, int current);

// The drop-down labels of the cameras or microphones, in list order: the trimmed label
// shortened, or "Cámara 2" / "Micrófono 1" for an empty one.
QStringList deviceLabels(const QList<media::MediaDeviceInfo>& devices, bool cameras);

// ---- Microphone ----
// "+3 dB", "0 dB", "-6 dB".
QString gainText(double db);
// The meter's reading: "—", "Mudo", "< -60 dB", "> -16 dB" or "-27 dB".
QString levelText(bool hasTrack, bool muted, double meter);
QString micStatusText(MicStatus status);

// ---- Brand and safe area ----
QList<Choice> watermarkPositions();
QList<Choice> watermarkSizes();
// The label of a stored value; the value itself when unknown.
QString choiceLabel(const QList<Choice>& choices, const QString& value);
inline constexpr int kOpacityMin = 10;
inline constexpr int kOpacityMax = 100;
inline constexpr int kOpacityStep = 5;
// A stored opacity held to 10 … 100.
int shownOpacity(int stored);
// A dragged slider value rounded to a whole percent and a step of 5.
int opacityFromSlider(double value);

struct SafeZone {
    QString value;
    QString label;
    QString preview; // the text inside the guide
    double top = 0;  // fraction of the frame's height
    double height = 1;
};
QList<SafeZone> safeZones();
// Any value that is not one of the four previews like "title_products".
SafeZone safeZoneFor(const QString& value);

// ---- Logo ----
inline constexpr qint64 kLogoMaxBytes = 2097152;
inline constexpr int kLogoMaxSide = 300;
// Larger than this in pixels is refused before decoding (a small file that claims huge
// dimensions).
inline constexpr int kLogoMaxPixels = 50'000'000;
enum class LogoFormat { png, jpeg };
// From the first bytes only, whatever the file's name says.
std::optional<LogoFormat> sniffLogo(const QByteArray& bytes);
struct FittedLogo {
    QByteArray bytes;
    QString ext; // "png" or "jpg"
    QSize size;
    friend bool operator==(const FittedLogo&, const FittedLogo&) = default;
};
// The bytes as stored: unchanged up to 300 × 300, else scaled (area averaging) so that the
// longer side is 300 and encoded again (PNG as PNG, JPEG at quality 90, upright). None for
// anything that is not a readable PNG or JPEG, or whose header claims more than
// kLogoMaxPixels. Safe on any thread.
std::optional<FittedLogo> fitLogo(const QByteArray& bytes);
// "El logo pesa 2.5 MB: el máximo es 2 MB."
QString logoTooLargeText(qint64 bytes);
// "<user id>/logo-<ms>.<ext>"
QString logoPath(const QString& userId, qint64 epochMs, const QString& ext);

// ---- Health ----
enum class Tone { green, amber, red, violet };

struct HealthInput {
    bool systemAvailable = true;
    std::optional<double> cpu;
    std::optional<double> ram;
    std::optional<qint64> ramUsedMb;
    std::optional<qint64> ramTotalMb;
    bool onAir = false;
    std::optional<int> liveKbps;
    std::optional<double> uploadMbps;
    std::optional<int> latencyMs;
    bool testing = false;
    bool lastTestFailed = false;
    std::optional<QDateTime> testedAt;
    LinkGrade grade = LinkGrade::unknown;
};

struct HealthRow {
    QString name;
    QString value;
    double fraction = 0; // 0 … 1
    Tone tone = Tone::green;
    QString help;
    friend bool operator==(const HealthRow&, const HealthRow&) = default;
};

enum class FooterLine { none, live, testing, tested };

struct HealthReport {
    QStringList warnings;
    bool measuring = false;
    QString pill;
    Tone pillTone = Tone::green;
    QList<HealthRow> rows; // CPU, Memoria RAM, Red (subida), Latencia
    FooterLine footer = FooterLine::none;
    bool canTest = true;
    Tone verdictTone = Tone::green;
    QString verdictTitle;
    QString verdictText;
};

// The speed shown: while live the live bitrate in Mbit/s, else the test's upload speed.
std::optional<double> healthSpeed(const HealthInput& in);
HealthReport healthReport(const HealthInput& in);
// "62%"
QString percentText(double fraction);

// ---- Shortcuts ----
// "Iniciar/Detener transmisión" …; any other action's label is its name.
QString actionLabel(const QString& action);

// The shortcuts editor's working state without its dialog.
class ShortcutRecorder {
public:
    explicit ShortcutRecorder(Shortcuts opened);

    const Shortcuts& working() const { return m_working; }
    const std::optional<QString>& recording() const { return m_recording; }
    const std::optional<QString>& error() const { return m_error; }

    // "Cambiar" on a row: records it; on the row being recorded ("Cancelar"): stops.
    void toggle(const QString& action);
    // A key-down while recording (a modifier on its own changes nothing). False when nothing
    // is recorded: the key passes through.
    bool press(Qt::KeyboardModifiers modifiers, int key);
    // "Restablecer": the three defaults, recording stopped.
    void reset();
    bool canReset() const;
    bool canSave() const;

private:
    Shortcuts m_opened;
    Shortcuts m_working;
    std::optional<QString> m_recording;
    std::optional<QString> m_error;
};

// ---- Notifications ----
struct NotifySwitch {
    QString title;
    QString text;
    bool (StudioPrefs::*get)() const;
    void (StudioPrefs::*set)(bool);
};
QList<NotifySwitch> notifySwitches();
// The tooltip of switch `index` (0 … 5): its text, and for 1 … 5 while desktop notices are
// off the reminder to turn them on.
QString notifyTooltip(int index, bool desktopOn);

// ---- Reset ----
QString resetDoneText(bool onAir);

} // namespace zo::settings
