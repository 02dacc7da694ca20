// The product import on arbitrary file bytes: decoding, parseCsv, the header and row checks.
// The import's own streaming read must agree with parseCsv followed by the checks.
#include "catalog/csv.h"
#include "catalog/product_import.h"

#include <QByteArray>

#include <cstdlib>

namespace {

const QList<zo::CatalogCategory>& categories() {
    static const QList<zo::CatalogCategory> list = {
        {QStringLiteral("c1"), QStringLiteral("moda"), std::nullopt, QStringLiteral("Moda"),
         std::nullopt},
        {QStringLiteral("c2"), QStringLiteral("remeras"), QStringLiteral("c1"),
         QStringLiteral("Remeras y poleras"), QStringLiteral("Moda")},
    };
    return list;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zo;
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = decodeCsv(bytes);
    const QList<QStringList> rows = parseCsv(text);
    for (const QStringList& row : rows) {
        bool hasText = false;
        for (const QString& cell : row)
            hasText = hasText || !cell.trimmed().isEmpty();
        if (!hasText)
            std::abort(); // blank rows are dropped
        (void)checkRow(2, row, categories(), QStringLiteral("BOB"));
    }
    const ImportSheet streamed = readSheet(text, categories(), QStringLiteral("BOB"));
    const ImportSheet parsed = readSheetRows(rows, categories(), QStringLiteral("BOB"));
    if (streamed.problem != parsed.problem || !(streamed.rows == parsed.rows))
        std::abort();
    if (!streamed.problem && (streamed.rows.isEmpty() || streamed.rows.size() > kMaxImportRows))
        std::abort();
    return 0;
}
