// Spanish short names of ISO 3166-1 alpha-2 codes (and "EU"), for the viewers map and its list.
// Its own namespace: the orders' shipping addresses have a shorter table of their own.
#pragma once

#include <QString>

namespace zo::viewers {

// "Desconocido" for "??"; the table's name for a known code (any case); otherwise the code
// upper-cased.
QString countryName(const QString& code);

} // namespace zo::viewers
