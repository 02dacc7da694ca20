// The spreadsheet reader of the product import. parseCsv gives the rows as written; the
// import itself reads the same text through CsvReader with a sink that keeps only what it
// needs, so that a huge file costs no more memory than its text.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace zo {

// The separator of the first line (up to the first line feed): the most frequent of ",", ";"
// and tab; a tie goes to the earlier of the three, none of them gives ",".
QChar csvSeparator(QStringView text);

// Rows of cells. A leading U+FEFF is dropped; quotes may hold separators and line breaks, a
// doubled quote inside them is one quote, a quote inside a started unquoted field is kept;
// carriage returns outside quotes are dropped; rows without any non-blank cell are dropped.
QList<QStringList> parseCsv(const QString& text);

// The file's bytes as text: UTF-8 when they are valid UTF-8, else Latin-1.
QString decodeCsv(const QByteArray& bytes);

// The tokenizer under both: calls sink.cell(index, text) for every cell (text is a buffer the
// sink may move from) and sink.endRow(cells) at the end of every row, blank ones included.
template <typename Sink>
void readCsv(QStringView text, Sink& sink);

} // namespace zo

#include "catalog/csv_reader.inc"
