/*
 * Checks and upkeep shared by the code that edits listings. sellerStore finds the caller's store
 * and ownListing takes that row to fetch one of its listings; both refuse instead of returning an
 * empty row. ensureVariants gives variants to listings that lack them, and refreshFromVariants
 * copies price and stock back from the variants, so it must run after they change.
 */
#include "listing_rules.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace devserver::listings {

bool hasContactDetails(const QString& text) {
    // Seven digits are enough here, with at most one separator after each, so "700-12-34" matches;
    // chat::hasContactData asks for eight.
    static const QRegularExpression phone(u"(\\d[\\s.-]?){7,}"_s);
    static const QRegularExpression email(u"[\\w.+-]+@[\\w-]+\\.[\\w.]+"_s);
    static const QRegularExpression url(u"(https?://|www\\.)\\S+"_s,
                                        QRegularExpression::CaseInsensitiveOption);
    return phone.match(text).hasMatch() || email.match(text).hasMatch() ||
           url.match(text).hasMatch();
}

Row sellerStore(Backend& b, const QString& userId) {
    Row s = b.approvedStore(userId);
    if (s.isEmpty())
        refuse(403, u"You need to register as a seller first"_s, codes::forbidden, u"no_store"_s);
    return s;
}

Row ownListing(Backend& b, const Row& store, const QString& listingId) {
    // An archived listing, another store's and an unknown id get the same refusal.
    Row l = b.db.one("SELECT * FROM listings WHERE id = ? AND store_id = ? AND archived_at IS NULL",
                     {listingId, store.value(u"id"_s)});
    if (l.isEmpty())
        refuse(404, u"That listing is not yours or does not exist"_s, codes::notFound);
    return l;
}

QString money(qint64 minor, const QString& currency) {
    const bool negative = minor < 0;
    const qint64 abs = negative ? -minor : minor;
    const QString digits = QString::number(abs / 100);
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A dot goes in where the digits left are a multiple of three: 122550 gives "1225", with
        // three left at index 1, hence "Bs. 1.225,50". Cents appear only when they are not zero,
        // padded to two digits: -5 gives "-Bs. 0,05".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += u'.';
        grouped += digits[i];
    }
    if (abs % 100 != 0)
        grouped += u',' + QStringLiteral("%1").arg(abs % 100, 2, 10, QLatin1Char('0'));
    const QString symbol = currency == "BOB"_L1 ? u"Bs."_s : currency;
    return (negative ? u"-"_s : QString()) + symbol + u' ' + grouped;
}

void ensureVariants(Backend& b, const QString& storeId) {
    // Listings that already have a variant are passed over, so repeating the call adds nothing. A
    // listing without a price gets a variant priced 0.
    b.db.exec(
        "INSERT INTO listing_variants (id, listing_id, name, sku, price_minor, stock, "
        "position, updated_at) SELECT l.id || '-v', l.id, '', '', COALESCE(l.price_minor, 0), "
        "l.stock, 0, l.updated_at FROM listings l WHERE l.store_id = ? AND NOT EXISTS "
        "(SELECT 1 FROM listing_variants v WHERE v.listing_id = l.id)",
        {storeId});
}

void refreshFromVariants(Backend& b, const QString& listingId) {
    const Row cheapest = b.db.one("SELECT price_minor, compare_at_minor FROM listing_variants "
                                  "WHERE listing_id = ? ORDER BY price_minor, position LIMIT 1",
                                  {listingId});
    // Without variants the listing keeps its own price and stock.
    if (cheapest.isEmpty())
        return;
    b.db.exec("UPDATE listings SET price_minor = ?, compare_at_minor = ?, stock = (SELECT "
              "COALESCE(SUM(stock), 0) FROM listing_variants WHERE listing_id = ?), updated_at = "
              "? WHERE id = ?",
              {cheapest.value(u"price_minor"_s), cheapest.value(u"compare_at_minor"_s), listingId,
               b.clock.nowMs(), listingId});
}

} // namespace devserver::listings
