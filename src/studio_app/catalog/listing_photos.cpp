/*
 * Checks and reads the photo files a seller picks, and keeps the storage bucket and the listing's
 * media records in step. An upload has two stages, storing the object and then attaching it, and a
 * failed second stage may require undoing the first. Removal runs the other way, detaching before
 * deleting. Backend failures are mostly saved, turned into Spanish by explainError and raised as
 * SellerApiException.
 */
#include "catalog/listing_photos.h"

#include "catalog/catalog_text.h"
#include "core/api_exception.h"
#include "core/session.h"
#include "data/studio_api.h"

#include <QFile>
#include <QFileInfo>
#include <QObject>

namespace zo {

PhotoPickerSpec photoPickerSpec() {
    PhotoPickerSpec spec;
    spec.label = QObject::tr("Fotos");
    spec.mimeTypes = {QStringLiteral("image/jpeg"), QStringLiteral("image/png"),
                      QStringLiteral("image/webp"), QStringLiteral("image/avif")};
    spec.extensions = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                       QStringLiteral("webp"), QStringLiteral("avif")};
    // Patterns follow from the extensions, so those two can't drift apart. The MIME types and
    // photoMime are separate lists: an extension offered here but unknown to photoMime would be
    // refused after picking.
    for (const QString& ext : spec.extensions) {
        spec.patterns << QStringLiteral("*.") + ext;
    }
    spec.confirm = QObject::tr("Elegir");
    return spec;
}

QString photoFileName(const QString& path) {
    const qsizetype cut =
        std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return path.mid(cut + 1);
}

bool acceptablePhoto(const QString& fileName, qint64 size) {
    // Both ends are included: 52428800 bytes pass, 52428801 don't. A missing file has size 0 in
    // QFileInfo and fails here too.
    return photoMime(fileName).has_value() && size >= 1 && size <= kMaxPhotoBytes;
}

PickedPhotos readPickedPhotos(const QStringList& paths) {
    PickedPhotos out;
    for (const QString& path : paths) {
        const QString name = photoFileName(path);
        const QFileInfo info(path);
        if (!acceptablePhoto(name, info.size())) {
            out.refused << name;
            continue;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            out.refused << name;
            continue;
        }
        // Read at most one byte past the limit: a file that grew since is still refused.
        QByteArray bytes = file.read(kMaxPhotoBytes + 1);
        // Checks what was really read: a file emptied since the first test, or a read that failed
        // at once, gives 0 bytes and is refused.
        if (!acceptablePhoto(name, bytes.size())) {
            out.refused << name;
            continue;
        }
        // photoMime has a value here, because acceptablePhoto has just required one for the same
        // name.
        out.accepted << PickedPhoto{name, std::move(bytes), *photoMime(name)};
    }
    return out;
}

QString refusedPhotosNotice(const QStringList& refused) {
    if (refused.isEmpty()) {
        return {};
    }
    return QObject::tr("No se pueden usar: ") + refused.join(QStringLiteral(", ")) +
           QObject::tr(" (sólo JPG, PNG, WEBP o AVIF de hasta 50 MB).");
}

QCoro::Task<QList<ListingPhoto>> listingPhotos(const StudioApi& api, QString listingId) {
    QList<ListingPhoto> photos = co_await api.listingMedia(std::move(listingId));
    co_return photos;
}

QCoro::Task<> uploadListingPhoto(const StudioApi& api, QString listingId, PickedPhoto photo) {
    const QString site = siteName(api);
    const QString userId = api.session().userId();
    // The user id is the first folder of the storage path, so without one there is nowhere to
    // upload to.
    if (userId.isEmpty()) {
        throw SellerApiException(QObject::tr("Tu sesión venció: entrá de nuevo a tu cuenta."));
    }
    const qsizetype dot = photo.name.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : photo.name.mid(dot + 1).toLower();
    // The random part keeps two photos with the same file name from sharing one object: "foto.JPG"
    // becomes something like u1/77/00ff12ab34cd56ef.jpg.
    const QString path = userId + QLatin1Char('/') + listingId + QLatin1Char('/') + randomId() +
                         QLatin1Char('.') + ext;

    // Failures are stored and handled after the try block, since C++ allows no co_await inside a
    // catch handler and the clean-up below needs it.
    std::exception_ptr failure;
    try {
        co_await api.uploadListingObject(path, photo.bytes, photo.mime);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Nothing has been attached at this point, so the upload's failure is reported without any
        // clean-up.
        throw SellerApiException(QObject::tr("No se pudo subir «") + photo.name +
                                 QObject::tr("»: ") + explainError(failure, site));
    }

    // True means the object is to be removed. A SellerApiException counts as a clear no from the
    // backend; any other failure leaves open whether the photo was attached.
    bool refused = false;
    try {
        co_await api.addMedia(listingId, path, photo.mime);
    } catch (const SellerApiException&) {
        refused = true;
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        co_return;
    }
    if (!refused) {
        // The answer was lost: the photo may be attached after all. Keep the object only then.
        try {
            const QList<ListingPhoto> photos = co_await api.listingMedia(listingId);
            // The path holds a fresh random id, so a match can only be this very upload.
            const bool attached =
                std::any_of(photos.begin(), photos.end(),
                            [&path](const ListingPhoto& p) { return p.storagePath == path; });
            refused = !attached;
        } catch (...) {
            // Unknown: a photo that shows beats an object nobody sees.
            refused = false;
        }
    }
    if (refused) {
        try {
            co_await api.removeListingObject(path);
        } catch (...) {
            // The photo stays unattached; nothing else to do.
        }
    }
    // This is the failure of the attach call, never one from the look-up or the removal.
    throw SellerApiException(explainError(failure, site));
}

QCoro::Task<> removeListingPhoto(const StudioApi& api, ListingPhoto photo) {
    const QString site = siteName(api);
    std::exception_ptr failure;
    try {
        co_await api.removeMedia(photo.mediaId);
    } catch (const SellerApiException&) {
        failure = std::current_exception();
    }
    if (failure) {
        throw SellerApiException(explainError(failure, site));
    }
    // Deleting comes last, so that a listing isn't left pointing at an object that is gone.
    try {
        co_await api.removeListingObject(photo.storagePath);
    } catch (...) {
        // A photo detached but still stored is not the seller's concern.
    }
}

} // namespace zo
