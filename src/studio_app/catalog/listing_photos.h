// A listing's photos: the rules of a picked photo file, and listing, uploading and removing
// the photos of a listing. Uploads go to the storage bucket listing-media-public under
// <user id>/<listing id>/<random id>.<ext> and are then attached with seller_add_media.
#pragma once

#include "data/catalog_records.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

namespace zo {

class StudioApi;

// 50 MiB: the largest photo the studio sends.
inline constexpr qint64 kMaxPhotoBytes = 52428800;

// What the photo picker offers.
struct PhotoPickerSpec {
    QString label;          // "Fotos"
    QStringList mimeTypes;  // image/jpeg, image/png, image/webp, image/avif
    QStringList extensions; // jpg, jpeg, png, webp, avif
    QStringList patterns;   // "*.jpg", ...
    QString confirm;        // "Elegir"
};
PhotoPickerSpec photoPickerSpec();

// The file's name without its folders (either separator).
QString photoFileName(const QString& path);
// A known photo type and 1 to 50 MiB.
bool acceptablePhoto(const QString& fileName, qint64 size);

// The chosen files read and checked, in the picker's order.
struct PickedPhotos {
    QList<PickedPhoto> accepted;
    QStringList refused; // file names
};
// Reads each file that passes the rules (a file over the limit is never read; one that cannot
// be read is refused). Blocking: files are read whole.
PickedPhotos readPickedPhotos(const QStringList& paths);
// "No se pueden usar: a.gif, b.png (sólo JPG, PNG, WEBP o AVIF de hasta 50 MB)."; empty
// without refused files.
QString refusedPhotosNotice(const QStringList& refused);

// seller_listing_media's photos of a listing.
QCoro::Task<QList<ListingPhoto>> listingPhotos(const StudioApi& api, QString listingId);
// Stores the photo and attaches it to the listing. Raises SellerApiException with a Spanish
// text. When the attach call is refused the stored object is removed again, so no stray
// object stays behind.
QCoro::Task<> uploadListingPhoto(const StudioApi& api, QString listingId, PickedPhoto photo);
// Detaches the photo (a refusal raises SellerApiException with a Spanish text), then removes
// its object from storage (a failure of that step is not reported).
QCoro::Task<> removeListingPhoto(const StudioApi& api, ListingPhoto photo);

} // namespace zo
