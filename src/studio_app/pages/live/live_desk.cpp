/*
 * Runs the live page's actions against the studio controller and holds the state its panels draw
 * from. A refresh copies the controller's values into the view and points both frame feeds at its
 * tracks. The actions are coroutines that wait for a picker or a controller operation and show an
 * error text, if one comes back, as a toast. The desk or the page can be destroyed during such a
 * wait, so code that uses members afterwards first checks a QPointer to the desk.
 */
#include "live_desk.h"

#include "live_texts.h"
#include "stage_painter.h"
#include "stage_plan.h"

#include "core/session.h"
#include "shell/studio_hub.h"
#include "studio/studio_controller.h"
#include "ui/kit/feedback.h"

#include <QWidget>

namespace zo {

namespace {

// The look dialogs' view of the controller.
class ControllerLookHost : public LookHost {
public:
    // Keeps a plain pointer to `camera`, so the feed has to outlive this object; the desk owns the
    // feed and is also this object's parent.
    ControllerLookHost(StudioController& studio, FrameFeed& camera, QObject* parent)
        : LookHost(parent)
        , m_studio(&studio)
        , m_camera(&camera) {
        // Signal to signal: a change in the controller is passed straight on to whoever listens to
        // the host.
        connect(m_studio, &StudioController::changed, this, &LookHost::changed);
    }
    // The QPointer turns null when the controller is destroyed, so a dialog still open then gets a
    // default look instead of a dangling read.
    VideoLook look() const override { return m_studio ? m_studio->look() : VideoLook(); }
    void setLook(const VideoLook& look) override {
        if (m_studio)
            m_studio->setLook(look);
    }
    // Describes the camera scene whatever scene the studio is in, with the look and mirroring
    // currently set. Without a controller it is a default StageContent.
    StageContent cameraStage() const override {
        StageContent c;
        if (!m_studio)
            return c;
        c.scene = Scene::camera;
        c.camera = stage::cameraState(m_studio->opening(), m_studio->cameraTrack() != nullptr,
                                      m_studio->cameraOn());
        c.mirror = m_studio->mirrorPreview();
        c.look = m_studio->look();
        return c;
    }
    bool vertical() const override {
        // Vertical is also the answer when the controller is gone.
        return !m_studio || m_studio->orientation() == StudioOrientation::vertical;
    }
    FrameFeed* camera() const override { return m_camera; }

private:
    QPointer<StudioController> m_studio;
    FrameFeed* m_camera;
};

} // namespace

// The look host receives `m_camera` by reference, which works because `m_camera` is declared
// before `m_look` and is therefore built first. Keep that order in the header.
LiveDesk::LiveDesk(StudioHub& hub, QWidget* page, PriceOfferDialog priceOffer)
    : QObject(page)
    , m_hub(&hub)
    , m_page(page)
    , m_catalog(hub.api())
    , m_look(new ControllerLookHost(hub.studio(), m_camera, this))
    , m_priceOffer(std::move(priceOffer)) {
    // Fills the view and feeds at once, so a panel built on this desk can read them before the
    // first sync.
    refresh();
}

StudioController& LiveDesk::studio() const {
    return m_hub->studio();
}

// Has to run before the panels sync, since `m_view` is a copy and doesn't follow the controller by
// itself.
void LiveDesk::refresh() {
    m_view = livepage::StudioView::of(studio());
    m_camera.setTrack(studio().cameraTrack());
    m_screen.setTrack(studio().screenTrack());
}

QList<PickerProduct> LiveDesk::pickerProducts() const {
    const StudioController& s = studio();
    const std::optional<LiveProduct> pinned = s.pinned();
    QList<PickerProduct> out;
    for (const ShowableListing& l : s.listings()) {
        PickerProduct p;
        p.id = l.id;
        p.listingTitle = l.title;
        const std::optional<StudioProduct> product = m_catalog.product(l.id);
        // Catalogue title first, then the listing's, then a generic word, so a row is never
        // nameless. `listingTitle` keeps the listing's own title even when the catalogue's
        // replaces it here.
        p.title = product && !product->title.isEmpty() ? product->title
                  : !l.title.isEmpty()                 ? l.title
                                                       : QObject::tr("Producto");
        // Chosen separately from the title: a product can take its name from the catalogue and its
        // price from the listing. With neither price, the field keeps its default.
        if (product && product->price)
            p.price = product->price->format();
        else if (l.price)
            p.price = l.price->format();
        p.imageUrl = m_catalog.image(l.id).value_or(QString());
        // A queued product counts as on screen too. An empty `queuedPin` compares unequal to any
        // id, so it marks nothing.
        p.onScreen = (pinned && pinned->listingId == l.id) || s.queuedPin() == l.id;
        out.append(p);
    }
    return out;
}

QString LiveDesk::siteName() const {
    return m_hub->session().config().siteDomain();
}

void LiveDesk::showError(const QString& text) const {
    if (m_page)
        ui::toast(m_page, text, true);
}

void LiveDesk::showNotice(const QString& text) const {
    if (m_page)
        ui::toast(m_page, text);
}

// An empty optional means the operation succeeded, and then nothing is shown.
void LiveDesk::showOutcome(const std::optional<QString>& error) const {
    if (error)
        showError(*error);
}

QCoro::Task<> LiveDesk::shareScreen() {
    QPointer<LiveDesk> self(this);
    QList<media::CaptureSource> sources;
    try {
        // The try covers both starting the listing and waiting for it, so a failure in either
        // leads to the retry toast.
        auto listing = studio().screenSources();
        sources = co_await std::move(listing);
    } catch (...) {
        // The permission to record the screen may be given meanwhile: the toast offers to
        // look again.
        if (self && m_page)
            ui::toast(m_page, screensUnreadable, true, {ui::kRetryLabel, [self] {
                                                            // The toast can outlive the desk, hence the check on
                                                            // the captured QPointer. Retrying starts the whole
                                                            // action again, with a fresh list of sources.
                                                            if (self)
                                                                self->shareScreen();
                                                        }});
        co_return;
    }
    if (!self || !m_page)
        co_return;
    auto picking = pickScreen(m_page, sources);
    const std::optional<media::CaptureSource> chosen = co_await std::move(picking);
    // An empty choice means the picker ended without a screen; nothing is shared and no notice
    // appears.
    if (!self || !chosen || !m_page)
        co_return;
    auto sharing = studio().startScreenShare(*chosen);
    const std::optional<QString> error = co_await std::move(sharing);
    if (self)
        showOutcome(error);
}

QCoro::Task<> LiveDesk::chooseScene(QString key) {
    QPointer<LiveDesk> self(this);
    // With no screen track the work is left to shareScreen and `setScene` isn't called here, so a
    // cancelled picker leaves the scene as it was.
    if (key == Scene::screen && !studio().screenTrack()) {
        auto sharing = shareScreen();
        co_await std::move(sharing);
        co_return;
    }
    // A queued product is enough. For example, choosing the camera and product scene with nothing
    // pinned but one product queued skips the picker and goes straight to `setScene`.
    if (Scenes::needsProduct(key) && !studio().pinned() && !studio().queuedPin()) {
        auto picking = pickProduct(sceneProductTitle, QObject::tr("Elegilo para la escena ") +
                                                          Scenes::title(key) + QStringLiteral("."));
        const std::optional<QString> id = co_await std::move(picking);
        if (!self || !id)
            co_return;
        auto showing = studio().show(*id);
        const std::optional<QString> error = co_await std::move(showing);
        if (!self)
            co_return;
        // The product must be shown before the scene that needs it; if that fails, the scene is
        // not changed.
        if (error) {
            showError(*error);
            co_return;
        }
    }
    auto setting = studio().setScene(key);
    const std::optional<QString> error = co_await std::move(setting);
    if (self)
        showOutcome(error);
}

// `step` is taken by value so that it lives in the coroutine frame: the lambda's captures must
// last until the operation it started has finished.
QCoro::Task<> LiveDesk::run(Step step) {
    QPointer<LiveDesk> self(this);
    auto running = step(studio());
    const std::optional<QString> error = co_await std::move(running);
    if (self)
        showOutcome(error);
}

QCoro::Task<> LiveDesk::stopSharing() {
    // Not a coroutine itself; it hands back the task made by run, which also shows the error.
    return run([](StudioController& s) { return s.stopScreenShare(); });
}

QCoro::Task<> LiveDesk::setMusic(bool on) {
    return run([on](StudioController& s) { return s.setMusic(on); });
}

QCoro::Task<> LiveDesk::pickAndShow(QString title, QString line) {
    QPointer<LiveDesk> self(this);
    auto picking = pickProduct(title, line);
    const std::optional<QString> id = co_await std::move(picking);
    if (!self || !id)
        co_return;
    // The id is copied into the lambda, so the step doesn't depend on the local optional.
    auto showing = run([listing = *id](StudioController& s) { return s.show(listing); });
    co_await std::move(showing);
}

QCoro::Task<std::optional<QString>> LiveDesk::pickProduct(QString title, QString line) {
    if (!m_page)
        co_return std::nullopt;
    // The `zo::` prefix selects the free function; without it the name would find this method.
    auto picking = zo::pickProduct(m_page, pickerProducts(), title, line);
    co_return co_await std::move(picking);
}

// Fills each part from the best source that has it. If the catalogue knows the title but no price
// and the product is live at 500, the draft has the catalogue's title and 500. If neither source
// has a price, it stays empty.
PriceOfferDraft LiveDesk::priceOfferDraft(const QString& listingId) const {
    PriceOfferDraft draft{listingId, std::nullopt, QObject::tr("Producto")};
    std::optional<LiveProduct> live;
    // There is no break, so the last live product with this id wins should there be several.
    for (const LiveProduct& p : studio().liveProducts()) {
        if (p.listingId == listingId)
            live = p;
    }
    const std::optional<StudioProduct> product = m_catalog.product(listingId);
    if (product && product->price)
        draft.price = product->price;
    else if (live)
        draft.price = live->price;
    if (product && !product->title.isEmpty())
        draft.title = product->title;
    else if (live && !live->title.isEmpty())
        draft.title = live->title;
    return draft;
}

QCoro::Task<> LiveDesk::openPriceOffer(PriceOfferDraft draft) {
    if (!m_page)
        co_return;
    if (m_priceOffer) {
        auto opening = m_priceOffer(m_page, draft);
        co_await std::move(opening);
        co_return;
    }
    m_hub->go(StudioSection::offers, draft);
}

QCoro::Task<> LiveDesk::openLook(LookTool tool) {
    if (!m_page)
        co_return;
    // Every look dialog gets the same host, so they all read and change the one look held by the
    // controller.
    auto dialog = showLookDialog(m_page, tool, m_look);
    co_await std::move(dialog);
}

} // namespace zo
