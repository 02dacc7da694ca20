// The money parser on arbitrary amounts and currency codes: texts and JSON values.
#include "core/money.h"
#include "fuzz_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // First line: the currency code; the rest: the amount.
    const qsizetype cut = bytes.indexOf('\n');
    const QString code = QString::fromUtf8(cut < 0 ? QByteArray() : bytes.left(cut));
    const QByteArray amount = cut < 0 ? bytes : bytes.mid(cut + 1);
    (void)zo::parseMinor(QString::fromUtf8(amount), code);
    const QJsonDocument doc = QJsonDocument::fromJson("[" + amount + "]");
    if (doc.isArray() && !doc.array().isEmpty())
        fuzz::tolerate([&] { return zo::Money::parse(doc.array().first(), code); });
    return 0;
}
