/*
 * Looks country codes up in a hash that is built from the included table on the first lookup and
 * kept for the rest of the run.
 */
#include "analytics/country_names.h"

#include <QCoreApplication>
#include <QHash>

namespace zo::viewers {

namespace {

struct Entry {
    const char16_t* code;
    const char16_t* name;
};

constexpr Entry kNames[] = {
#include "analytics/country_names.inc"
};

const QHash<QString, QString>& table() {
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> h;
        h.reserve(int(std::size(kNames)));
        for (const Entry& e : kNames)
            h.insert(QString::fromUtf16(e.code), QString::fromUtf16(e.name));
        return h;
    }();
    return names;
}

} // namespace

QString countryName(const QString& code) {
    if (code == QLatin1String("??"))
        return QCoreApplication::translate("Countries", "Desconocido");
    // Only the argument is upper-cased, so codes in the included table must be in upper case to be
    // found.
    const QString upper = code.toUpper();
    return table().value(upper, upper);
}

} // namespace zo::viewers
