/*
 * Collects the cells reported by readCsv into rows, and holds the two guesses made before reading:
 * which separator the text uses and which encoding its bytes have.
 */
#include "catalog/csv.h"

#include <QStringDecoder>

namespace zo {

namespace {

bool blank(QStringView cell) {
    return cell.trimmed().isEmpty();
}

struct RowsSink {
    QList<QStringList> rows;
    QStringList row;
    bool hasText = false;

    void cell(qsizetype, QString& text) {
        // Blankness has to be tested before the move on the next line empties the buffer.
        hasText = hasText || !blank(text);
        row << std::move(text);
    }
    void endRow(qsizetype cells) {
        if (hasText) {
            rows << std::move(row);
            row = {};
            // Rows of one file are mostly as wide as the one before.
            row.reserve(cells);
        } else {
            row.clear();
        }
        hasText = false;
    }
};

} // namespace

QChar csvSeparator(QStringView text) {
    qsizetype commas = 0;
    qsizetype semicolons = 0;
    qsizetype tabs = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n')) {
            break;
        }
        commas += c == QLatin1Char(',');
        semicolons += c == QLatin1Char(';');
        tabs += c == QLatin1Char('\t');
    }
    // The comparisons encode the tie order: one comma and one semicolon give a comma, one
    // semicolon and one tab a semicolon.
    if (semicolons > commas && semicolons >= tabs) {
        return QLatin1Char(';');
    }
    if (tabs > commas && tabs > semicolons) {
        return QLatin1Char('\t');
    }
    return QLatin1Char(',');
}

QList<QStringList> parseCsv(const QString& text) {
    RowsSink sink;
    readCsv(text, sink);
    // A member of a local isn't moved implicitly on return; without std::move the whole table
    // would be copied.
    return std::move(sink.rows);
}

QString decodeCsv(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        return QString::fromLatin1(bytes);
    }
    return text;
}

} // namespace zo
