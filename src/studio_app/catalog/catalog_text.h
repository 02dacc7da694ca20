// The catalogue's text functions: search normalisation, status labels, why a product cannot
// go into a live, the Spanish reading of backend refusals, and the small helpers of amount
// fields and photo files. `site` is the public site's domain name as sellers know it
// (siteName), written into the texts that name it.
#pragma once

#include "data/catalog_records.h"
#include "data/studio_product.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

namespace zo {

class StudioApi;

// The public site's domain name from the build's configuration ("zolvo.com").
QString siteName(const StudioApi& api);

// Lower case, trimmed, accents of Spanish and Portuguese letters dropped, every run of other
// characters than a-z and 0-9 one space: "  Remera Niño—Azul " → "remera nino azul".
QString normalize(const QString& text);
// "zapatillas_running" → "Zapatillas running"; nothing left (or none) → "Sin categoría".
QString prettify(const std::optional<QString>& slug);

// The listing statuses in the order of the status filter.
const QStringList& productStatuses();
// "Activo", "En revisión", ...; any other status its prettified form.
QString statusLabel(const QString& status);
// None when the product can be shown in a live; else why not.
std::optional<QString> notShowableReason(const StudioProduct& product, const QString& site);

// The Spanish text of a backend refusal's message, or the message itself when it is not one
// the studio knows.
QString explainMessage(const QString& message, const QString& site);
// The same for any failure: a SellerApiException's message, else failureText's.
QString explainError(std::exception_ptr failure, const QString& site);

// The currency's symbol as the money format writes it ("Bs"); the code without one.
QString currencySymbol(const QString& currency);
// "image/jpeg" for "foto.JPG", ... ; none for other extensions.
std::optional<QString> photoMime(const QString& fileName);
// 16 lower-case hexadecimal digits from 8 bytes of the system's secure generator.
QString randomId();

} // namespace zo
