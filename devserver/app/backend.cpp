/*
 * Finds the rows a handler needs before it acts: the user's store, something that store owns, a
 * hold, the current rules. The plain lookups return an empty row when nothing matches. The require
 * and own variants pass that case to refuse with a 403 or 404 instead.
 */
#include "backend.h"

using namespace Qt::StringLiterals;

namespace devserver {

// The market is part of the match, so a store approved in another market, or one here with a
// different status, gives an empty row.
Row Backend::approvedStore(const QString& userId) {
    return db.one("SELECT id, owner_id, market, display_name, slug, status, created_at FROM stores "
                  "WHERE owner_id = ? AND market = ? AND status = 'approved'",
                  {userId, settings.planeCode});
}

Row Backend::requireStore(const QString& userId) {
    Row store = approvedStore(userId);
    if (store.isEmpty())
        refuse(403, u"Necesitás una tienda aprobada en este mercado para usar el estudio."_s,
               codes::forbidden, u"no_store"_s);
    return store;
}

Row Backend::ownSession(const QString& storeId, const QString& sessionId) {
    Row s =
        db.one("SELECT * FROM live_sessions WHERE id = ? AND store_id = ?", {sessionId, storeId});
    if (s.isEmpty())
        refuse(404, u"No encontramos ese vivo en tu tienda."_s, codes::notFound);
    return s;
}

// An archived listing counts as missing and gets the same 404 as one owned by another store.
Row Backend::ownListing(const QString& storeId, const QString& listingId) {
    Row l = db.one("SELECT * FROM listings WHERE id = ? AND store_id = ? AND archived_at IS NULL",
                   {listingId, storeId});
    if (l.isEmpty())
        refuse(404, u"No encontramos ese producto en tu tienda."_s, codes::notFound);
    return l;
}

Row Backend::activeHold(const QString& userId) {
    return db.one("SELECT on_hold, reason, updated_at FROM seller_holds WHERE user_id = ? AND "
                  "on_hold = 1",
                  {userId});
}

// The highest seq decides which rules are current, not the version text or published_at.
Row Backend::currentRules() {
    return db.one("SELECT version, title, sections, published_at FROM live_rules ORDER BY seq DESC "
                  "LIMIT 1");
}

QString Backend::storeIdOfUser(const QString& userId) {
    return approvedStore(userId).value(u"id"_s).toString();
}

} // namespace devserver
