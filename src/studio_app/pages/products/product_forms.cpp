#include "product_forms.h"

namespace zo {

QCoro::Task<std::optional<QString>> showAddProductDialog(QWidget*) {
    co_return std::nullopt;
}

QCoro::Task<> showEditProductDialog(QWidget*, StudioProduct) {
    co_return;
}

} // namespace zo
