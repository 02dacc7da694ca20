// The add and edit dialogs of a product: the add form publishes a new listing with its
// photos (it starts under review); the edit form changes title, description, price and
// stock per variant, and adds or removes photos at once.
#pragma once

#include "data/studio_product.h"

#include <QCoroTask>

#include <optional>

class QWidget;

namespace zo {

// The new listing's id, or none when the dialog was closed without publishing.
QCoro::Task<std::optional<QString>> showAddProductDialog(QWidget* context);
QCoro::Task<> showEditProductDialog(QWidget* context, StudioProduct product);

} // namespace zo
