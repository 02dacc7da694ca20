// The orders CSV: UTF-8 with a byte order mark, ";" between cells, every cell quoted, CR LF
// after every line. Cells taken from the order that a spreadsheet would run as a formula
// get a leading apostrophe; the amounts and dates the export writes itself stay as they are.
#pragma once

#include "data/order_records.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace zo {

// One cell: line breaks to one space, quotes doubled, between quotes. With `fromOrder`, a
// text that starts with "=", "+", "-", "@" or a tab gets a leading apostrophe.
QString csvCell(const QString& text, bool fromOrder);
// "-" for negative, the whole part, "," and the fraction padded to the currency's decimals.
QString plainAmount(const Money& amount);
QString plainAmount(const std::optional<Money>& amount);
QByteArray ordersCsv(const QList<StudioOrder>& orders);

// "pedidos-2027-01-02.csv".
QString exportName(const QDate& today);
// The chosen path with ".csv" unless it already ends so (ignoring case).
QString withCsvSuffix(const QString& path);
// Writes through a temporary file in the same folder and renames it, so that a failure
// leaves no partial file under the name; the error's text on failure.
std::optional<QString> writeWhole(const QString& path, const QByteArray& bytes);

} // namespace zo
