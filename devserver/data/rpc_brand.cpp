// The seller's channel logo: the settings keep the path of an object the seller uploaded to
// the brand bucket. The object itself is the storage's business; clearing the path leaves it.
#include "rpc.h"

#include "storage/storage.h"

using namespace Qt::StringLiterals;

namespace devserver {

namespace {

const QString kBrandBucket = u"seller-brand-public"_s;

QJsonValue setBrandImage(RpcCall& c) {
    c.store();
    QVariant path; // null clears the logo
    if (!c.isNull(u"p_path"_s)) {
        const QString p = c.text(u"p_path"_s);
        // Only an object of the caller's own folder that exists: the setting never points at
        // another seller's picture or at nothing.
        if (!Storage::validPath(p) || p.section(u'/', 0, 0) != c.caller.userId)
            refuse(400, u"Ese logo no es de tu cuenta."_s, codes::invalidParameter);
        const Row object = c.b.db.one(
            "SELECT path FROM storage_objects WHERE bucket = ? AND path = ? AND owner_id = ?",
            {kBrandBucket, p, c.caller.userId});
        if (object.isEmpty())
            refuse(400, u"No encontramos ese logo: subilo de nuevo."_s, codes::invalidParameter);
        path = p;
    }
    // A seller without settings yet gets the defaults with the logo.
    c.b.db.exec("INSERT INTO studio_settings (user_id, brand_image_path, watermark_enabled, "
                "watermark_position, watermark_size, watermark_opacity, safe_zone, show_guides, "
                "updated_at) VALUES (?, ?, 1, 'bottom_right', 'medium', 70, 'title_products', 1, "
                "?) ON CONFLICT(user_id) DO UPDATE SET brand_image_path = "
                "excluded.brand_image_path, updated_at = excluded.updated_at",
                {c.caller.userId, path, c.b.clock.nowMs()});
    return QJsonValue();
}

} // namespace

void registerBrandRpcs(RpcRegistry& r) {
    r.add(u"studio_set_brand_image"_s, {{u"p_path"_s}, {}, setBrandImage});
}

} // namespace devserver
