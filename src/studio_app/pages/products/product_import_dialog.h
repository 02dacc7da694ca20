// Publishing many products at once from a CSV spreadsheet, in four stages: the explanation
// and the file choice, the checked preview of every row, publishing row by row, the summary.
#pragma once

#include <QCoroTask>

class QWidget;

namespace zo {

QCoro::Task<> showImportProductsDialog(QWidget* context);

} // namespace zo
