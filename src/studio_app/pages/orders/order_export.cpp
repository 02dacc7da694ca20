/*
 * Turns a list of orders into a semicolon-separated table and writes bytes to disk in one piece.
 * ordersCsv() makes one header line and one line per order, passing each cell through csvCell(),
 * which quotes it and, for text that came with the order, also keeps a spreadsheet from reading it
 * as a formula. Amounts go through plainAmount() first. The naming and writing helpers know
 * nothing of orders, so the caller joins the steps.
 */
#include "pages/orders/order_export.h"

#include "pages/orders/order_common.h"

#include <QDate>
#include <QObject>
#include <QRegularExpression>
#include <QSaveFile>

namespace zo {

namespace {

// Unlike a trimmed display value, the text is exported exactly as stored.
QString orEmpty(const std::optional<QString>& text) {
    return text.value_or(QString());
}

// Puts all items into one cell so that an order stays on one line, for example "2 x Camisa (M) | 1
// x Gorra". An order without items gives an empty cell.
QString productsCell(const StudioOrder& o) {
    QStringList parts;
    for (const OrderItem& item : o.items) {
        QString part = QString::number(item.quantity) + QStringLiteral(" x ") + item.title;
        if (!item.variant.isEmpty())
            part += QStringLiteral(" (") + item.variant + QLatin1Char(')');
        parts.append(part);
    }
    return parts.join(QStringLiteral(" | "));
}

} // namespace

// The steps depend on their order: inner quotes are doubled before the outer ones are added, so
// a"b becomes "a""b". With fromOrder set, a leading formula character gets an apostrophe in front,
// so a phone starting with + is read as text.
QString csvCell(const QString& text, bool fromOrder) {
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n]+"));
    QString cell = text;
    cell.replace(breaks, QStringLiteral(" "));
    cell.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    if (fromOrder && !cell.isEmpty()) {
        const QChar first = cell.front();
        if (first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-') ||
            first == QLatin1Char('@') || first == QLatin1Char('\t'))
            cell.prepend(QLatin1Char('\''));
    }
    return QLatin1Char('"') + cell + QLatin1Char('"');
}

// Writes minor units as a decimal with a comma and no thousands separator or currency sign. With
// two decimals, 12345 gives "123,45". The sign is set apart first so that it is not counted as a
// digit.
QString plainAmount(const Money& amount) {
    const int exponent = currencyExponent(amount.currency());
    const BigInt& a = amount.amount();
    QString digits = a.abs().toString();
    QString out = a.isNegative() ? QStringLiteral("-") : QString();
    if (exponent <= 0)
        return out + digits;
    // Pads with zeros until one digit is left before the comma: 5 with two decimals becomes "005"
    // and then "0,05".
    if (digits.size() <= exponent)
        digits = QString(exponent - digits.size() + 1, QLatin1Char('0')) + digits;
    return out + digits.left(digits.size() - exponent) + QLatin1Char(',') + digits.right(exponent);
}

QString plainAmount(const std::optional<Money>& amount) {
    return amount ? plainAmount(*amount) : QString();
}

// The cells of each order must be added in exactly the order of the header, because nothing but
// position ties a value to its column.
QByteArray ordersCsv(const QList<StudioOrder>& orders) {
    const QStringList header{
        QObject::tr("Pedido"),      QObject::tr("Fecha"),     QObject::tr("Estado"),
        QObject::tr("Pago"),        QObject::tr("Entrega"),   QObject::tr("Cliente"),
        QObject::tr("Recibe"),      QObject::tr("Teléfono"),  QObject::tr("Ciudad"),
        QObject::tr("Zona"),        QObject::tr("Dirección"), QObject::tr("Referencia"),
        QObject::tr("Productos"),   QObject::tr("Subtotal"),  QObject::tr("Envío"),
        QObject::tr("Total"),       QObject::tr("Moneda"),    QObject::tr("Guía"),
        QObject::tr("Seguimiento"), QObject::tr("Nota")};
    // The byte order mark lets spreadsheet programs recognise the text as UTF-8, so accents
    // survive.
    QString text = QString(QChar(0xFEFF));
    const auto line = [&text](const QStringList& cells) {
        // A semicolon separates the cells because the amounts use the comma for decimals.
        text += cells.join(QLatin1Char(';'));
        text += QStringLiteral("\r\n");
    };
    QStringList cells;
    for (const QString& h : header)
        cells.append(csvCell(h, false));
    line(cells);
    for (const StudioOrder& o : orders) {
        cells.clear();
        // What came from the order (the buyer, the seller's own texts) may start like a
        // formula; the labels, dates and amounts written here cannot.
        const auto fromOrder = [&cells](const QString& t) { cells.append(csvCell(t, true)); };
        const auto own = [&cells](const QString& t) { cells.append(csvCell(t, false)); };
        fromOrder(o.number);
        own(o.placedAt.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
            o.placedAt.time().toString(QStringLiteral("HH:mm")));
        fromOrder(statusLine(o).label);
        fromOrder(paymentChip(o).label);
        fromOrder(deliveryLabel(o.deliveryMode));
        fromOrder(o.buyer.name);
        fromOrder(orEmpty(o.recipient));
        fromOrder(orEmpty(o.phone));
        fromOrder(orEmpty(o.city));
        fromOrder(orEmpty(o.zone));
        fromOrder(orEmpty(o.address));
        fromOrder(orEmpty(o.reference));
        fromOrder(productsCell(o));
        // Amounts skip the formula guard: an apostrophe before a minus sign would turn a negative
        // number into text.
        own(plainAmount(o.subtotal));
        own(plainAmount(o.shipping));
        own(plainAmount(o.total));
        // The currency has its own column, since the amounts carry only digits.
        fromOrder(o.subtotal.currency());
        fromOrder(orEmpty(o.trackingNumber));
        fromOrder(orEmpty(o.trackingUrl));
        fromOrder(orEmpty(o.note));
        line(cells);
    }
    return text.toUtf8();
}

// Year first, so that files sort by date when sorted by name.
QString exportName(const QDate& today) {
    return QStringLiteral("pedidos-") + today.toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(".csv");
}

// The comparison ignores case, so "Pedidos.CSV" is kept as it is and "pedidos" gains the ending.
QString withCsvSuffix(const QString& path) {
    if (path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        return path;
    return path + QStringLiteral(".csv");
}

// Returns nothing on success and a message for the user on failure.
std::optional<QString> writeWhole(const QString& path, const QByteArray& bytes) {
    // QSaveFile writes beside the target and renames on commit; a failed write removes
    // its temporary file and leaves the name untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QObject::tr("No se pudo crear el archivo: %1").arg(file.errorString());
    // A short write counts as a failure too, so a cut-off table never replaces an existing file.
    if (file.write(bytes) != bytes.size()) {
        // The error text is read before the write is cancelled, while it still describes the
        // failed write.
        const QString error = file.errorString();
        file.cancelWriting();
        return QObject::tr("No se pudo escribir el archivo: %1").arg(error);
    }
    // Success is known only here: buffered data may still fail to reach the disk, and the target
    // name is replaced only by this call.
    if (!file.commit())
        return QObject::tr("No se pudo guardar el archivo: %1").arg(file.errorString());
    return std::nullopt;
}

} // namespace zo
