// The catalogue's actions as the screens run them: each takes the screen it was started from,
// asks or toasts there while it is still shown, and answers whether it was done.
#pragma once

#include "data/catalog_records.h"
#include "data/studio_product.h"

#include <QCoroTask>

class QWidget;

namespace zolvo::platform {
class FileSelector;
}

namespace zo {

// The public site's domain name, as texts name it.
QString siteOf(const QWidget* context);

// Puts the product into the next live's selection (off air) or the live (on air).
QCoro::Task<bool> addToLive(QWidget* context, StudioProduct product);
QCoro::Task<bool> removeFromLive(QWidget* context, QString listingId, QString title);
// Asks first; archived products leave the live's selection.
QCoro::Task<bool> archiveProduct(QWidget* context, StudioProduct product);

// The studio's file dialogs; null when this studio has none.
zolvo::platform::FileSelector* fileSelector(const QWidget* context);
// The photo picker: the accepted photos in the picker's order; the refused ones are named in
// one error toast. Cancelling gives none.
QCoro::Task<QList<PickedPhoto>> pickPhotos(QWidget* context);

} // namespace zo
