// What the live page shows, read from the controller: the product on the stage and on the
// viewer overlay, the checklist, the notices above the stage, the go-live button and the
// highlighted tools. Plain values; the widgets draw them.
#pragma once

#include "stage_plan.h"

#include "live/live_records.h"
#include "studio/studio_controller.h"

#include <QList>
#include <QString>

#include <optional>

namespace zo {

class LiveCatalog;

namespace livepage {

// What the page reads of the controller, as plain values (tests fill it by hand).
struct StudioView {
    StudioPhase phase = StudioPhase::setup;
    std::optional<QString> holdReason;
    std::optional<QString> error;
    bool reconnecting = false;
    std::optional<FrameVerdict> verdict;
    std::optional<QString> cameraLabel; // the chosen camera's label
    bool cameraTrack = false;
    bool cameraOn = true;
    QString title;
    MicStatus micStatus = MicStatus::missing;
    int liveProducts = 0;
    QStringList chosenIds;
    bool canGoLive = false;
    std::optional<QString> missing; // the first thing missing to go live
    VideoLook look;
    bool mirror = false;
    bool viewerPreview = false;
    std::optional<LiveProduct> pinned;
    std::optional<QString> queuedPin;
    QList<ShowableListing> listings;

    static StudioView of(const StudioController& studio);
};

// The pinned live product, else the queued one, else the first chosen; its title and price
// from the catalogue where it knows the product, else from the showable listing.
std::optional<StageProduct> stageProduct(const StudioView& studio, const LiveCatalog& catalog);
// The pinned live product, else the first showable listing among the chosen ones.
std::optional<StageProduct> overlayProduct(const StudioView& studio);

struct ChecklistItem {
    enum class Tap { settings, title, products };
    QString name;
    QString detail;
    bool done = false;
    Tap tap = Tap::settings;
    friend bool operator==(const ChecklistItem&, const ChecklistItem&) = default;
};

struct Checklist {
    QString headline;
    bool ready = false; // the green check: everything done and no hold
    bool onAir = false;
    QList<ChecklistItem> items; // Cámara, Título, Micrófono, Productos
    friend bool operator==(const Checklist&, const Checklist&) = default;
};
Checklist checklist(const StudioView& studio);

enum class GoLiveIcon { broadcast, spinner, stop };
struct GoLiveLook {
    QString label;
    GoLiveIcon icon = GoLiveIcon::broadcast;
    bool enabled = true;
    bool dimmed = false;
    QString tooltip;
    friend bool operator==(const GoLiveLook&, const GoLiveLook&) = default;
};
// `siteName` is the marketplace's public site as the texts name it.
GoLiveLook goLiveLook(const StudioView& studio, const QString& siteName);

enum class NoticeKind { hold, error, reconnecting, frameWarning };
struct Notice {
    NoticeKind kind = NoticeKind::error;
    QString text;
    bool red = false;   // red, else amber
    bool retry = false; // "Reintentar" reopens the devices
    friend bool operator==(const Notice&, const Notice&) = default;
};
QList<Notice> notices(const StudioView& studio);

struct Tools {
    bool crop = false;
    bool adjust = false;
    bool filters = false;
    bool mirror = false;
    bool viewer = false;
    friend bool operator==(const Tools&, const Tools&) = default;
};
Tools tools(const StudioView& studio);

inline const QString reconnectingText = QObject::tr("Se cortó la conexión. Reconectando…");

} // namespace livepage
} // namespace zo
