/*
 * Turns the studio controller's state into the plain values the live page draws. StudioView::of
 * takes a snapshot, and the other functions compute from that snapshot, plus the catalogue or site
 * name where one is passed in, without touching the controller's state. The results are therefore
 * only as fresh as the snapshot, which has to be taken again after a change.
 */
#include "live_page_model.h"

#include "live_catalog.h"
#include "live_texts.h"

#include "shell/live_actions.h"
#include "studio/frame_check.h"
#include "studio/studio_controller.h"

namespace zo::livepage {

StudioView StudioView::of(const StudioController& studio) {
    StudioView v;
    v.phase = studio.phase();
    v.holdReason = studio.holdReason();
    v.error = studio.error();
    v.reconnecting = studio.reconnecting();
    v.verdict = studio.verdict();
    // Without a chosen camera the label stays empty, which the checklist reads as no camera
    // connected.
    if (const auto camera = studio.camera())
        v.cameraLabel = camera->label;
    // Only whether a track exists is kept, so the view never holds on to the track itself.
    v.cameraTrack = studio.cameraTrack() != nullptr;
    v.cameraOn = studio.cameraOn();
    v.title = studio.title();
    v.micStatus = studio.micStatus();
    v.liveProducts = int(studio.liveProducts().size());
    v.chosenIds = studio.chosenIds();
    v.canGoLive = studio.canGoLive();
    v.missing = whatIsMissing(studio);
    v.look = studio.look();
    v.mirror = studio.mirrorPreview();
    v.viewerPreview = studio.viewerPreview();
    v.pinned = studio.pinned();
    v.queuedPin = studio.queuedPin();
    v.listings = studio.listings();
    return v;
}

namespace {

// The pointer leads into the view's own list: it is valid only while that view lives and its
// listings are unchanged. An unknown id gives null.
const ShowableListing* listing(const StudioView& studio, const QString& id) {
    for (const ShowableListing& l : studio.listings) {
        if (l.id == id)
            return &l;
    }
    return nullptr;
}

} // namespace

// Settles on one id first, then looks up title, price and picture separately, so they may come
// from different sources.
std::optional<StageProduct> stageProduct(const StudioView& studio, const LiveCatalog& catalog) {
    const std::optional<LiveProduct>& pinned = studio.pinned;
    QString id;
    if (pinned)
        id = pinned->listingId;
    else if (studio.queuedPin)
        id = *studio.queuedPin;
    else if (!studio.chosenIds.isEmpty())
        id = studio.chosenIds.first();
    // Nothing pinned, queued or chosen: there is no product to draw.
    if (id.isEmpty())
        return std::nullopt;
    const std::optional<StudioProduct> product = catalog.product(id);
    const ShowableListing* shown = listing(studio, id);
    StageProduct out;
    if (product && !product->title.isEmpty())
        out.title = product->title;
    else if (shown && !shown->title.isEmpty())
        out.title = shown->title;
    else if (pinned && !pinned->title.isEmpty())
        out.title = pinned->title;
    else
        out.title = QObject::tr("Producto");
    // An offer price beats the regular one: with a price of 100 and an offer of 80, the stage
    // shows 80. The pinned product's own price is the last resort, and without any source the text
    // stays as it was by default.
    if (product && product->offerPrice)
        out.price = product->offerPrice->format();
    else if (product && product->price)
        out.price = product->price->format();
    else if (shown && shown->price)
        out.price = shown->price->format();
    else if (pinned)
        out.price = pinned->price.format();
    out.imageUrl = catalog.image(id).value_or(QString());
    return out;
}

// Uses the pinned product's own title and price, without the catalogue and without a picture. A
// queued product is not considered.
std::optional<StageProduct> overlayProduct(const StudioView& studio) {
    if (const std::optional<LiveProduct>& pinned = studio.pinned)
        return StageProduct{pinned->title, pinned->price.format(), QString()};
    // Goes in listing order, not in the order of choosing. With listings A, B and chosen ids B, A
    // this returns A, while stageProduct picks B.
    for (const ShowableListing& l : studio.listings) {
        if (studio.chosenIds.contains(l.id))
            return StageProduct{l.title, l.price ? l.price->format() : QString(), QString()};
    }
    return std::nullopt;
}

Checklist checklist(const StudioView& studio) {
    Checklist c;
    c.onAir = studio.phase == StudioPhase::onAir;

    ChecklistItem camera{QObject::tr("Cámara"), {}, false, ChecklistItem::Tap::settings};
    // The text depends on the label and the on/off switch alone; being done also requires an open
    // track.
    if (!studio.cameraLabel)
        camera.detail = QObject::tr("Conectá una cámara");
    else if (studio.cameraOn)
        camera.detail =
            StudioController::shortName(*studio.cameraLabel) + QObject::tr(" conectada");
    else
        camera.detail = QObject::tr("Apagada");
    camera.done = studio.cameraTrack && studio.cameraOn;

    // Surrounding spaces don't count, and at least three characters are needed: "ab " is not done,
    // "abc" is. A title that is too short is still shown as the detail.
    const QString title = studio.title.trimmed();
    ChecklistItem titleItem{QObject::tr("Título"),
                            title.isEmpty() ? QObject::tr("Escribí el título del vivo") : title,
                            title.size() > 2, ChecklistItem::Tap::title};

    ChecklistItem mic{QObject::tr("Micrófono"), {}, false, ChecklistItem::Tap::settings};
    switch (studio.micStatus) {
    case MicStatus::missing:
        mic.detail = QObject::tr("Sin micrófono");
        break;
    case MicStatus::muted:
        mic.detail = QObject::tr("Silenciado");
        break;
    case MicStatus::silent:
        mic.detail = QObject::tr("No llega sonido");
        break;
    case MicStatus::hearing:
    // A quiet microphone passes like one that is heard; only missing, muted and silent keep the
    // item open.
    case MicStatus::quiet:
        mic.detail = QObject::tr("Niveles correctos");
        mic.done = true;
        break;
    }

    // On air the count is of the live products; before that, of the ids chosen for the show.
    const int n = c.onAir ? studio.liveProducts : int(studio.chosenIds.size());
    ChecklistItem products{QObject::tr("Productos"),
                           n == 0 ? QObject::tr("Elegí qué vas a mostrar") : productsReady(n),
                           n > 0, ChecklistItem::Tap::products};

    c.items = {camera, titleItem, mic, products};
    bool all = true;
    for (const ChecklistItem& item : c.items)
        all = all && item.done;
    // A hold overrides the items: with all four done and a hold reason set, `ready` is false and
    // the headline stays "Antes de transmitir". On air the headline ignores `ready`.
    c.ready = all && !studio.holdReason;
    if (c.onAir)
        c.headline = QObject::tr("Transmitiendo");
    else
        c.headline =
            c.ready ? QObject::tr("Listo para transmitir") : QObject::tr("Antes de transmitir");
    return c;
}

GoLiveLook goLiveLook(const StudioView& studio, const QString& siteName) {
    GoLiveLook look;
    switch (studio.phase) {
    case StudioPhase::setup:
    case StudioPhase::cut:
        // When going live isn't possible the button is dimmed but stays enabled, so it still takes
        // clicks; the tooltip below can then name what is missing.
        look = {QObject::tr("Salir en vivo"), GoLiveIcon::broadcast, true, !studio.canGoLive, {}};
        break;
    case StudioPhase::connecting:
        look = {QObject::tr("Conectando…"), GoLiveIcon::spinner, false, false, {}};
        break;
    case StudioPhase::onAir:
        look = {QObject::tr("Terminar vivo"), GoLiveIcon::stop, true, false, {}};
        break;
    case StudioPhase::ending:
        look = {QObject::tr("Terminando…"), GoLiveIcon::spinner, false, false, {}};
        break;
    }
    if (studio.phase == StudioPhase::onAir)
        look.tooltip = QObject::tr("Terminar la transmisión");
    else
        look.tooltip = studio.missing.value_or(QObject::tr("Salir al aire en ") + siteName);
    return look;
}

// The order of the checks is the order of the list, and several notices can be present together.
QList<Notice> notices(const StudioView& studio) {
    QList<Notice> out;
    if (studio.holdReason)
        out.append({NoticeKind::hold, *studio.holdReason, true, false});
    // An error is left out in the cut phase. Retry is offered in the other phases except on air.
    if (studio.error && studio.phase != StudioPhase::cut)
        out.append({NoticeKind::error, *studio.error, false, studio.phase != StudioPhase::onAir});
    if (studio.reconnecting)
        out.append({NoticeKind::reconnecting, reconnectingText, false, false});
    if (studio.verdict) {
        // A verdict without a warning text adds no notice.
        if (const std::optional<QString> warning = frameWarningText(*studio.verdict))
            out.append({NoticeKind::frameWarning, *warning, true, false});
    }
    return out;
}

Tools tools(const StudioView& studio) {
    const VideoLook& look = studio.look;
    // Positional, in the field order of Tools: crop, adjust, filters, mirror, viewer. A tool
    // lights up when its value leaves neutral, so zoom 1.0 leaves crop off and brightness 5 alone
    // turns adjust on.
    return {look.zoom() != 1.0,
            look.brightness() != 0 || look.contrast() != 0 || look.saturation() != 0,
            look.filter() != QLatin1String("none"), studio.mirror, studio.viewerPreview};
}

} // namespace zo::livepage
