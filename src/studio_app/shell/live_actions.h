// The two live actions every section shares (going live and ending the live), the
// shortcuts' pause and product-card actions, and what the live status pill shows. The
// screens supply the toasts, the rules screen and the confirmation (live_actions_ui.h).
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace zo {

class StudioController;
class StudioHub;
enum class StudioPhase;

namespace LiveTexts {
inline const QString notReady = QObject::tr("Todavía falta algo para salir en vivo.");
inline const QString noCamera = QObject::tr("Conectá una cámara.");
inline const QString noTitle = QObject::tr("Escribí el título del vivo.");
inline const QString noProducts = QObject::tr("Elegí al menos un producto para mostrar.");
inline const QString endTitle = QObject::tr("¿Terminar el vivo?");
inline const QString endMessage =
    QStringLiteral("Quien está mirando deja de verte. Las ofertas que aceptaste siguen valiendo "
                   "30 minutos para que las paguen.");
inline const QString endConfirm = QObject::tr("Terminar vivo");
inline const QString productCardShown = QObject::tr("Tarjeta de producto visible");
inline const QString productCardHidden = QObject::tr("Tarjeta de producto oculta");
} // namespace LiveTexts

// The first reason, in this order, why the seller cannot go live: the hold reason, no
// camera, a title of fewer than 3 characters, no product chosen; none when nothing is missing.
std::optional<QString> whatIsMissing(const StudioController& studio);
std::optional<QString> whatIsMissing(const StudioHub& hub);

// What an action needs from the screen that runs it.
struct LiveActionScreen {
    std::function<bool()> exists;                   // the screen is still shown
    std::function<void(const QString&)> showError;  // an error toast
    std::function<void(const QString&)> showNotice; // a toast
    std::function<QCoro::Task<bool>()> ensureRules; // the live-rules gate; true when accepted
    std::function<QCoro::Task<bool>()> confirmEnd;  // the confirmation to end the live
};

// Nothing while on air, connecting or ending. Not ready: the missing thing as an error.
// Otherwise the rules gate, then the controller's goLive (with the gate as its retry step),
// and its error, when it did not get on air.
QCoro::Task<> goLive(StudioHub& hub, LiveActionScreen screen);
// Only on air: asks, then ends the live.
QCoro::Task<> endLive(StudioHub& hub, LiveActionScreen screen);
// The pause scene on or off; its error as a toast.
QCoro::Task<> togglePause(StudioHub& hub, LiveActionScreen screen);
// Shows or hides the product card and says which at once.
void toggleProductCard(StudioHub& hub, const LiveActionScreen& screen);

// What the status pill in the middle of the top bar shows.
struct LiveStatus {
    enum class Tone { onAir, working, cut };
    Tone tone = Tone::working;
    QString label;
    std::optional<QString> clock; // the time on air
    friend bool operator==(const LiveStatus&, const LiveStatus&) = default;
};
// On air: "En vivo" ("En pausa" in the pause scene) and the clock. Otherwise "Conectando…",
// "Terminando…", "Preparando", or "Vivo cortado".
LiveStatus liveStatus(StudioPhase phase, const QString& scene, std::chrono::milliseconds onAirFor);
LiveStatus liveStatus(const StudioController& studio);

} // namespace zo
