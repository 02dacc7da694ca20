#include "product_import_dialog.h"

namespace zo {

QCoro::Task<> showImportProductsDialog(QWidget*) {
    co_return;
}

} // namespace zo
