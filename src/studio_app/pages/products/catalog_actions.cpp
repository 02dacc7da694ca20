/*
 * Runs catalogue actions as coroutines started from a screen: linking a product to the live,
 * unlinking it, archiving it and picking photos. Each one takes the hub or the file selector from
 * the screen's StudioScope before its first await, because the widget may be destroyed while the
 * coroutine is suspended. A QPointer tells afterwards whether the screen still exists, and toasts
 * are skipped when it does not. Photo picking passes through two waits, first the dialog through
 * PickAwaiter and then a worker thread that reads the files.
 */
#include "catalog_actions.h"

#include "catalog/catalog_text.h"
#include "catalog/listing_photos.h"
#include "catalog/live_link.h"
#include "platform/files/file_selector.h"
#include "shell/studio_hub.h"
#include "shell/studio_scope.h"
#include "studio/studio_controller.h"
#include "ui/kit/kit.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <coroutine>
#include <memory>

namespace zo {

namespace {

// Waits for one answer of a file dialog.
struct PickAwaiter {
    zolvo::platform::FileSelector* selector;
    QWidget* parent;
    zolvo::platform::FileRequest request;
    bool many;
    // Shared between the awaiter and the callback: the callback writes the list, await_resume
    // reads it.
    std::shared_ptr<QStringList> paths = std::make_shared<QStringList>();

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) {
        // The paths are stored before the resume because h.resume() runs the coroutine on from
        // await_resume, which reads them. A handle may only be resumed while suspended, so the
        // selector has to call this once at most.
        auto done = [paths = paths, h](const QStringList& chosen) mutable {
            *paths = chosen;
            h.resume();
        };
        if (many)
            selector->openFiles(parent, request, std::move(done));
        else
            selector->openFile(parent, request, std::move(done));
    }
    QStringList await_resume() const { return *paths; }
};

} // namespace

QString siteOf(const QWidget* context) {
    return siteName(StudioScope::read(context).api());
}

QCoro::Task<bool> addToLive(QWidget* context, StudioProduct product) {
    QPointer<QWidget> screen(context);
    StudioHub& hub = StudioScope::read(context);
    const QString site = siteName(hub.api());
    // The controller argument selects the overload that yields a LiveLinkResult, so this is not a
    // recursive call.
    auto adding = zo::addToLive(hub.studio(), std::move(product), site);
    const LiveLinkResult result = co_await std::move(adding);
    // A closed screen only loses the toast; the caller still gets the real result.
    if (screen)
        ui::toast(screen, result.text, !result.ok);
    co_return result.ok;
}

QCoro::Task<bool> removeFromLive(QWidget* context, QString listingId, QString title) {
    QPointer<QWidget> screen(context);
    StudioHub& hub = StudioScope::read(context);
    auto removing = zo::removeFromLive(hub.studio(), std::move(listingId), std::move(title));
    const LiveLinkResult result = co_await std::move(removing);
    if (screen)
        ui::toast(screen, result.text, !result.ok);
    co_return result.ok;
}

QCoro::Task<bool> archiveProduct(QWidget* context, StudioProduct product) {
    QPointer<QWidget> screen(context);
    StudioHub* hub = &StudioScope::read(context);
    const QString site = siteName(hub->api());
    auto asking = ui::confirm(
        context, QObject::tr("¿Eliminar «") + product.title + QObject::tr("»?"),
        QObject::tr("Deja de verse y de venderse en ") + site +
            QObject::tr(" y sale de cualquier vivo agendado o al aire. Los pedidos y las reseñas "
                        "que lo nombran se conservan. No se puede deshacer desde Studio."),
        QObject::tr("Eliminar"), true);
    const bool confirmed = co_await std::move(asking);
    // Declining and a closed screen both end here, before any request goes out.
    if (!confirmed || !screen)
        co_return false;
    StudioApi* api = &hub->api();
    const QString id = product.id;
    // A lambda coroutine keeps its captures in the function object, not in its frame, so whoever
    // calls this must keep that object alive until the task ends.
    ui::Operation operation = [api, id]() -> QCoro::Task<void> {
        auto archiving = api->archive(id);
        co_await std::move(archiving);
    };
    auto trying = ui::attempt(context, operation, QObject::tr("Producto eliminado."));
    const bool archived = co_await std::move(trying);
    // After a failure the studio's selection is left as it was.
    if (!archived || !screen)
        co_return archived;
    auto forgetting = forgetArchived(hub->studio(), id);
    co_await std::move(forgetting);
    co_return true;
}

zolvo::platform::FileSelector* fileSelector(const QWidget* context) {
    return StudioScope::read(context).services().files;
}

QCoro::Task<QList<PickedPhoto>> pickPhotos(QWidget* context) {
    QPointer<QWidget> screen(context);
    zolvo::platform::FileSelector* selector = fileSelector(context);
    if (!selector) {
        ui::toast(context, QObject::tr("Esta computadora no ofrece cómo elegir archivos."), true);
        co_return {};
    }
    const PhotoPickerSpec spec = photoPickerSpec();
    zolvo::platform::FileRequest request;
    request.title = spec.confirm;
    request.filters = {{spec.label, spec.patterns}};
    PickAwaiter asking{selector, context, request, true};
    const QStringList paths = co_await asking;
    if (!screen || paths.isEmpty())
        co_return {};
    // Files up to 50 MiB each are read whole: off the UI thread.
    auto reading = QtConcurrent::run([paths] { return readPickedPhotos(paths); });
    const PickedPhotos picked = co_await std::move(reading);
    if (!screen)
        co_return {};
    // A mixed pick is split: with three photos of which one is refused, the toast names that one
    // and the other two are returned.
    if (!picked.refused.isEmpty())
        ui::toast(screen, refusedPhotosNotice(picked.refused), true);
    co_return picked.accepted;
}

} // namespace zo
