/*
 * Turns the backend's values into the Spanish texts of the catalogue screens, and brings typed
 * text into a form that can be compared. A failure enters through explainError, which takes the
 * message out of the exception and hands it to explainMessage, where the first known fragment
 * picks the text. Statuses take a similar path: a fixed text for the known ones and prettify for
 * the rest of the labels. Texts that name the public site carry a {site} mark, filled in by
 * withSite after translation. Nothing is remembered between calls except constant tables.
 */
#include "catalog/catalog_text.h"

#include "core/api_exception.h"
#include "core/error_text.h"
#include "core/money.h"
#include "core/session.h"
#include "data/studio_api.h"

#include <QObject>
#include <QRandomGenerator>

namespace zo {

namespace {

// The text is taken by value because replace() changes it in place. Filling the mark after tr()
// keeps the lookup text constant, whatever the domain is.
QString withSite(QString text, const QString& site) {
    return text.replace(QStringLiteral("{site}"), site);
}

} // namespace

QString siteName(const StudioApi& api) {
    return api.session().config().siteDomain();
}

QString normalize(const QString& text) {
    // The two strings are parallel: the letter at index n of `from` becomes the one at index n of
    // `to`, so ñ at 22 gives n at 22. A letter added to one needs its partner at the same place in
    // the other.
    static const QString from = QStringLiteral("áàäâãéèëêíìïîóòöôõúùüûñç");
    static const QString to = QStringLiteral("aaaaaeeeeiiiiooooouuuunc");
    // Lower-casing has to come before the lookup, as the table and the a-z test know small letters
    // only.
    const QString lower = text.toLower().trimmed();
    QString out;
    out.reserve(lower.size());
    bool gap = false;
    for (const QChar ch : lower) {
        QChar c = ch;
        const qsizetype at = from.indexOf(c);
        if (at >= 0) {
            c = to.at(at);
        }
        const bool kept = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                          (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (kept) {
            // A gap is written only when another kept character follows, and not at the start.
            // Separators at either end therefore leave nothing, and "niño -- azul" gets a single
            // space.
            if (gap && !out.isEmpty()) {
                out += QLatin1Char(' ');
            }
            gap = false;
            out += c;
        } else {
            gap = true;
        }
    }
    return out;
}

// Only dashes and underscores become spaces here; accents and other signs stay, unlike in
// normalize. A run counts once: "ropa--de_bebe" gives "Ropa de bebe".
QString prettify(const std::optional<QString>& slug) {
    QString text;
    if (slug) {
        bool gap = false;
        for (const QChar c : *slug) {
            if (c == QLatin1Char('-') || c == QLatin1Char('_')) {
                gap = true;
                continue;
            }
            if (gap) {
                text += QLatin1Char(' ');
                gap = false;
            }
            text += c;
        }
        if (gap) {
            text += QLatin1Char(' ');
        }
        // Trimmed before the empty test, so that a slug of nothing but separators, such as "--",
        // also gets the fallback text.
        text = text.trimmed();
    }
    if (text.isEmpty()) {
        return QObject::tr("Sin categoría");
    }
    return text.left(1).toUpper() + text.mid(1);
}

const QStringList& productStatuses() {
    static const QStringList statuses = {QStringLiteral("active"), QStringLiteral("pending_review"),
                                         QStringLiteral("paused"), QStringLiteral("rejected"),
                                         QStringLiteral("draft")};
    return statuses;
}

QString statusLabel(const QString& status) {
    if (status == QLatin1String("active")) {
        return QObject::tr("Activo");
    }
    if (status == QLatin1String("pending_review")) {
        return QObject::tr("En revisión");
    }
    if (status == QLatin1String("paused")) {
        return QObject::tr("Pausado");
    }
    if (status == QLatin1String("rejected")) {
        return QObject::tr("Rechazado");
    }
    if (status == QLatin1String("draft")) {
        return QObject::tr("Borrador");
    }
    // A status without its own text stays readable: "on_hold" would show as "On hold".
    return prettify(status);
}

// showable() alone decides; the status only selects the wording. A product that is "active" but
// still not showable thus falls through to the general text at the end.
std::optional<QString> notShowableReason(const StudioProduct& product, const QString& site) {
    if (product.showable()) {
        return std::nullopt;
    }
    const QString& s = product.status;
    if (s == QLatin1String("pending_review")) {
        return QObject::tr("En revisión: vas a poder mostrarlo apenas Zolvo lo apruebe.");
    }
    if (s == QLatin1String("paused")) {
        return withSite(QObject::tr("Pausado: activalo de nuevo en {site} para mostrarlo en vivo."),
                        site);
    }
    if (s == QLatin1String("rejected")) {
        return withSite(
            QObject::tr("Rechazado en la revisión: corregilo en {site} para volver a enviarlo."),
            site);
    }
    if (s == QLatin1String("draft")) {
        return withSite(QObject::tr("Borrador: terminá de publicarlo en {site}."), site);
    }
    return QObject::tr("Sólo se muestran en vivo productos aprobados y activos.");
}

// The first matching fragment wins, so the order of the tests matters when a message could hold
// two of them. Fragments must be written in lower case, because they are searched in the lowered
// copy; an unknown message is returned with its own capitals.
QString explainMessage(const QString& message, const QString& site) {
    const QString m = message.toLower();
    const auto has = [&m](const char* fragment) { return m.contains(QLatin1String(fragment)); };
    if (has("register as a seller")) {
        return withSite(QObject::tr("Primero registrate como vendedor en {site} (Vender)."), site);
    }
    if (has("contact details")) {
        return QObject::tr(
            "El título, la descripción o las etiquetas no pueden llevar datos de contacto.");
    }
    if (has("title needs between")) {
        return QObject::tr("El título tiene que tener entre 3 y 180 letras.");
    }
    // Both fragments are required: "category" alone would also catch refusals about something else
    // in a category.
    if (has("category") && has("does not exist")) {
        return QObject::tr("Esa categoría no existe en este mercado.");
    }
    if (has("a price is required") || has("a price is a positive")) {
        return QObject::tr("Escribí un precio mayor a cero.");
    }
    if (has("stock cannot be negative")) {
        return QObject::tr("El stock no puede ser negativo.");
    }
    if (has("not yours")) {
        return QObject::tr("Ese producto no es de tu tienda.");
    }
    if (has("not signed in")) {
        return QObject::tr("Tu sesión venció: entrá de nuevo a tu cuenta.");
    }
    if (has("payload too large") || has("maximum allowed size")) {
        return QObject::tr("La foto pesa demasiado (máximo 50 MB).");
    }
    if (has("mime type") || has("invalid_mime")) {
        return QObject::tr("Ese tipo de archivo no se acepta: usá JPG, PNG, WEBP o AVIF.");
    }
    return message;
}

// `failure` must hold an exception, as rethrowing a null pointer is undefined. Rethrowing is the
// way to sort it by type; the text from failureText then passes through explainMessage too, so
// known fragments are translated whatever the exception type.
QString explainError(std::exception_ptr failure, const QString& site) {
    QString message;
    try {
        std::rethrow_exception(failure);
    } catch (const SellerApiException& e) {
        message = e.message();
    } catch (...) {
        message = failureText(failure);
    }
    return explainMessage(message, site);
}

// Formats a zero amount and keeps what stands before the last space: from "Bs 0" the space is at 2
// and "Bs" remains. No space (-1) or one at the very start (0) leaves no symbol, hence the test
// for less than 1.
QString currencySymbol(const QString& currency) {
    const QString zero = Money(BigInt(0), currency).format();
    const qsizetype space = zero.lastIndexOf(QLatin1Char(' '));
    if (space < 1) {
        return currency;
    }
    return zero.left(space);
}

// Goes by the name alone, not the content. The last dot counts, so "foto.v2.JPG" is a JPEG, while
// "foto." has an empty extension and gives none.
std::optional<QString> photoMime(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        return std::nullopt;
    }
    const QString ext = fileName.mid(dot + 1).toLower();
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) {
        return QStringLiteral("image/jpeg");
    }
    if (ext == QLatin1String("png")) {
        return QStringLiteral("image/png");
    }
    if (ext == QLatin1String("webp")) {
        return QStringLiteral("image/webp");
    }
    if (ext == QLatin1String("avif")) {
        return QStringLiteral("image/avif");
    }
    return std::nullopt;
}

QString randomId() {
    quint32 words[2];
    QRandomGenerator::system()->fillRange(words);
    // Two 32-bit words are 8 bytes, and each byte gives two digits. The byte array copies them, so
    // it doesn't depend on the local array.
    QByteArray bytes(reinterpret_cast<const char*>(words), 8);
    return QString::fromLatin1(bytes.toHex());
}

} // namespace zo
