/*
 * Keeps the state of a seller's live studio: scene, overlays, audio mix, look and pause message
 * per session, watermark settings per user, and the products shown in a live. The session setters
 * share one path: openSession refuses ended or cancelled lives, the value is checked, and
 * saveState writes one column of studio_state. Settings are keyed by user instead, and a save is
 * merged over the stored row or the defaults. Product changes need a session that is still open,
 * while the statistics can be read whatever its status.
 */
#include "rpc.h"

#include <QJsonDocument>

#include <cmath>

using namespace Qt::StringLiterals;

namespace devserver {

namespace {

// Allowed values for requests, compared case-sensitively. The defaults in settingsJson must stay
// members of the position, size and safe zone lists, or a client that sends a default back is
// refused.
const QStringList kScenes = {u"camera"_s, u"product"_s, u"camera_product"_s, u"screen"_s,
                             u"pause"_s};
const QStringList kOverlays = {u"logo"_s, u"offer"_s, u"comments"_s, u"product_card"_s};
const QStringList kPositions = {u"top_left"_s, u"top_right"_s, u"bottom_left"_s, u"bottom_right"_s};
const QStringList kSizes = {u"small"_s, u"medium"_s, u"large"_s};
const QStringList kSafeZones = {u"title_products"_s, u"title"_s, u"products"_s, u"none"_s};
// The refusal text in setPauseMessage spells out 200 too, so both change together.
constexpr int kPauseMessageMax = 200;

QString compact(const QJsonObject& o) {
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// An open session of the caller's store; studio state of ended lives is frozen.
Row openSession(RpcCall& c) {
    const Row store = c.store();
    Row s = c.b.ownSession(store.value(u"id"_s).toString(), c.text(u"p_session_id"_s));
    const QString status = s.value(u"status"_s).toString();
    // Refuses just these two states, so a scheduled live can be prepared in advance. The separate
    // codes let a client tell them apart.
    if (status == "ended"_L1)
        refuse(409, u"Este vivo ya terminó."_s, codes::conflict, u"live_ended"_s);
    if (status == "cancelled"_L1)
        refuse(409, u"Este vivo fue cancelado."_s, codes::conflict, u"live_cancelled"_s);
    return s;
}

// Takes two steps so that each setter touches only its own column: the insert creates the
// session's row if there is none and is ignored otherwise, then the update sets the column and the
// time. Saving "scene" for a new session leaves the other columns at the table's defaults, and a
// later "mix" keeps the scene.
void saveState(RpcCall& c, const Row& session, const char* column, const QVariant& value) {
    const QString id = session.value(u"id"_s).toString();
    const qint64 now = c.b.clock.nowMs();
    c.b.db.exec("INSERT OR IGNORE INTO studio_state (session_id, updated_at) VALUES (?, ?)",
                {id, now});
    // The column name is one of ours, never outside input.
    const QByteArray sql = QByteArray("UPDATE studio_state SET ") + column +
                           " = ?, updated_at = ? WHERE session_id = ?";
    c.b.db.exec(sql.constData(), {value, now, id});
}

// Both bounds are inclusive. A missing key yields an undefined value, which isn't a double, so it
// is refused just as a string is; calling this makes the key mandatory.
double numberIn(const QJsonObject& o, const QString& key, double min, double max,
                const QString& label) {
    const QJsonValue v = o.value(key);
    // NaN would slip through both comparisons, since each is false for it, so finiteness is tested
    // first.
    if (!v.isDouble() || !std::isfinite(v.toDouble()) || v.toDouble() < min || v.toDouble() > max)
        refuse(400,
               label + u" tiene que ser un número entre "_s + QString::number(min) + u" y "_s +
                   QString::number(max) + u"."_s,
               codes::invalidParameter);
    return v.toDouble();
}

// No conversion is made: 1, "true" and a missing key are refused.
bool boolIn(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (!v.isBool())
        refuse(400, u"El valor "_s + key + u" tiene que ser verdadero o falso."_s,
               codes::invalidParameter);
    return v.toBool();
}

void onlyKeys(const QJsonObject& o, const QStringList& keys, const QString& what) {
    for (auto it = o.begin(); it != o.end(); ++it)
        if (!keys.contains(it.key()))
            refuse(400, what + u" no conoce la clave "_s + it.key() + u"."_s,
                   codes::invalidParameter);
}

QJsonValue setScene(RpcCall& c) {
    const Row s = openSession(c);
    const QString scene = c.text(u"p_scene"_s);
    if (!kScenes.contains(scene))
        refuse(400, u"Esa escena no existe."_s, codes::invalidParameter);
    saveState(c, s, "scene", scene);
    return QJsonValue();
}

QJsonValue setOverlays(RpcCall& c) {
    const Row s = openSession(c);
    const QJsonObject overlays = c.object(u"p_overlays"_s);
    onlyKeys(overlays, kOverlays, u"La lista de capas"_s);
    // Called for its refusal alone; the result is dropped. Keys left out are accepted, and since
    // the object replaces the stored one, an earlier value of such a key is lost.
    for (auto it = overlays.begin(); it != overlays.end(); ++it)
        boolIn(overlays, it.key());
    saveState(c, s, "overlays", compact(overlays));
    return QJsonValue();
}

QJsonValue setAudioMix(RpcCall& c) {
    const Row s = openSession(c);
    const QJsonObject mix = c.object(u"p_mix"_s);
    onlyKeys(mix, {u"mic_db"_s, u"music_db"_s, u"mic_muted"_s, u"music_muted"_s},
             u"La mezcla de audio"_s);
    // Rebuilt from checked values with all four keys required, so the stored mix is complete.
    const QJsonObject stored{
        {u"mic_db"_s, numberIn(mix, u"mic_db"_s, -60, 24, u"El nivel del micrófono"_s)},
        {u"music_db"_s, numberIn(mix, u"music_db"_s, -60, 24, u"El nivel del sonido"_s)},
        {u"mic_muted"_s, boolIn(mix, u"mic_muted"_s)},
        {u"music_muted"_s, boolIn(mix, u"music_muted"_s)}};
    saveState(c, s, "mix", compact(stored));
    return QJsonValue();
}

QJsonValue setVideoLook(RpcCall& c) {
    const Row s = openSession(c);
    const QJsonObject look = c.object(u"p_look"_s);
    onlyKeys(
        look,
        {u"zoom"_s, u"x"_s, u"y"_s, u"brightness"_s, u"contrast"_s, u"saturation"_s, u"filter"_s},
        u"El ajuste de imagen"_s);
    // The filter must be present and a string of up to 32 characters, but it isn't compared with a
    // list, so an unknown name is stored as sent.
    const QJsonValue filter = look.value(u"filter"_s);
    if (!filter.isString() || filter.toString().size() > 32)
        refuse(400, u"El filtro de imagen no es válido."_s, codes::invalidParameter);
    // Zoom and framing keep their fractions, while the three colour values are rounded after the
    // range test: 12.5 is stored as 13 and -12.5 as -13, but 100.4 is refused rather than rounded
    // to 100.
    const QJsonObject stored{
        {u"zoom"_s, numberIn(look, u"zoom"_s, 1, 3, u"El zoom"_s)},
        {u"x"_s, numberIn(look, u"x"_s, -1, 1, u"El encuadre horizontal"_s)},
        {u"y"_s, numberIn(look, u"y"_s, -1, 1, u"El encuadre vertical"_s)},
        {u"brightness"_s, std::round(numberIn(look, u"brightness"_s, -100, 100, u"El brillo"_s))},
        {u"contrast"_s, std::round(numberIn(look, u"contrast"_s, -100, 100, u"El contraste"_s))},
        {u"saturation"_s,
         std::round(numberIn(look, u"saturation"_s, -100, 100, u"La saturación"_s))},
        {u"filter"_s, filter.toString()}};
    saveState(c, s, "look", compact(stored));
    return QJsonValue();
}

QJsonValue setPauseMessage(RpcCall& c) {
    const Row s = openSession(c);
    QString message = c.text(u"p_message"_s).trimmed();
    if (message.isEmpty())
        message = u"Nos vemos pronto"_s;
    if (message.size() > kPauseMessageMax)
        refuse(400, u"El mensaje de pausa puede tener hasta 200 letras."_s,
               codes::invalidParameter);
    saveState(c, s, "pause_message", message);
    return QJsonValue();
}

// An empty row means the user has saved nothing yet. Returning the defaults in the same shape lets
// studioSettings answer and studioSaveSettings merge without a special case. Flags are stored as
// integers, hence the comparison with 0.
QJsonObject settingsJson(const Row& r) {
    if (r.isEmpty())
        return QJsonObject{{u"brand_image_path"_s, QJsonValue()},
                           {u"watermark_enabled"_s, true},
                           {u"watermark_position"_s, u"bottom_right"_s},
                           {u"watermark_size"_s, u"medium"_s},
                           {u"watermark_opacity"_s, 70},
                           {u"safe_zone"_s, u"title_products"_s},
                           {u"show_guides"_s, true}};
    return QJsonObject{{u"brand_image_path"_s, jsonFromVariant(r.value(u"brand_image_path"_s))},
                       {u"watermark_enabled"_s, r.value(u"watermark_enabled"_s).toLongLong() != 0},
                       {u"watermark_position"_s, r.value(u"watermark_position"_s).toString()},
                       {u"watermark_size"_s, r.value(u"watermark_size"_s).toString()},
                       {u"watermark_opacity"_s, r.value(u"watermark_opacity"_s).toLongLong()},
                       {u"safe_zone"_s, r.value(u"safe_zone"_s).toString()},
                       {u"show_guides"_s, r.value(u"show_guides"_s).toLongLong() != 0}};
}

Row settingsRow(RpcCall& c) {
    return c.b.db.one("SELECT * FROM studio_settings WHERE user_id = ?", {c.caller.userId});
}

QJsonValue studioSettings(RpcCall& c) {
    c.store();
    return settingsJson(settingsRow(c));
}

// An absent key keeps the current value, whereas a key present with null is refused because null
// isn't a string.
QString choice(const QJsonObject& p, const QString& key, const QStringList& allowed,
               const QString& current, const QString& message) {
    if (!p.contains(key))
        return current;
    const QJsonValue v = p.value(key);
    if (!v.isString() || !allowed.contains(v.toString()))
        refuse(400, message, codes::invalidParameter);
    return v.toString();
}

QJsonValue studioSaveSettings(RpcCall& c) {
    c.store();
    const QJsonObject p = c.object(u"p"_s);
    // Whatever p leaves out is taken from here, so {"watermark_size":"large"} changes the size and
    // writes the other values back unchanged. Unknown keys in p are ignored, as onlyKeys isn't
    // called.
    const QJsonObject current = settingsJson(settingsRow(c));
    const bool watermark = p.contains(u"watermark_enabled"_s)
                               ? boolIn(p, u"watermark_enabled"_s)
                               : current.value(u"watermark_enabled"_s).toBool();
    const bool guides = p.contains(u"show_guides"_s) ? boolIn(p, u"show_guides"_s)
                                                     : current.value(u"show_guides"_s).toBool();
    const QString position = choice(p, u"watermark_position"_s, kPositions,
                                    current.value(u"watermark_position"_s).toString(),
                                    u"Esa posición de la marca de agua no existe."_s);
    const QString size =
        choice(p, u"watermark_size"_s, kSizes, current.value(u"watermark_size"_s).toString(),
               u"Ese tamaño de la marca de agua no existe."_s);
    const QString zone =
        choice(p, u"safe_zone"_s, kSafeZones, current.value(u"safe_zone"_s).toString(),
               u"Esa zona segura no existe."_s);
    qint64 opacity = current.value(u"watermark_opacity"_s).toInteger();
    // The range applies to the number as sent, then the fraction is cut: 70.9 gives 70, while 9.9
    // and 100.5 are refused.
    if (p.contains(u"watermark_opacity"_s))
        opacity =
            qint64(std::trunc(numberIn(p, u"watermark_opacity"_s, 10, 100, u"La opacidad"_s)));
    // The logo path changes only through its own call.
    c.b.db.exec(
        "INSERT INTO studio_settings (user_id, brand_image_path, watermark_enabled, "
        "watermark_position, watermark_size, watermark_opacity, safe_zone, show_guides, "
        "updated_at) VALUES (?, NULL, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(user_id) DO UPDATE SET "
        "watermark_enabled = excluded.watermark_enabled, watermark_position = "
        "excluded.watermark_position, watermark_size = excluded.watermark_size, "
        "watermark_opacity = excluded.watermark_opacity, safe_zone = excluded.safe_zone, "
        "show_guides = excluded.show_guides, updated_at = excluded.updated_at",
        {c.caller.userId, watermark, position, size, opacity, zone, guides, c.b.clock.nowMs()});
    return QJsonValue();
}

QJsonValue studioSetLiveProduct(RpcCall& c) {
    const Row store = c.store();
    const QString storeId = store.value(u"id"_s).toString();
    // The status checks below repeat those of openSession, so a change to one belongs in both.
    const Row s = c.b.ownSession(storeId, c.text(u"p_session_id"_s));
    const QString status = s.value(u"status"_s).toString();
    if (status == "ended"_L1)
        refuse(409, u"Este vivo ya terminó."_s, codes::conflict, u"live_ended"_s);
    if (status == "cancelled"_L1)
        refuse(409, u"Este vivo fue cancelado."_s, codes::conflict, u"live_cancelled"_s);
    const QString sessionId = s.value(u"id"_s).toString();
    const QString listingId = c.text(u"p_listing_id"_s);
    const bool in = c.boolean(u"p_in"_s);
    // Removal comes before the listing checks, so a product that has lost its approval can still
    // be taken out. Removing one that isn't there deletes nothing and still succeeds.
    if (!in) {
        c.b.db.exec("DELETE FROM live_session_products WHERE session_id = ? AND listing_id = ?",
                    {sessionId, listingId});
        return QJsonValue();
    }
    const Row l = c.b.ownListing(storeId, listingId);
    if (l.value(u"status"_s).toString() != "active"_L1 ||
        l.value(u"moderation_passed_at"_s).isNull())
        refuse(400, u"Sólo se muestran en vivo productos aprobados y activos."_s,
               codes::invalidParameter, u"listing_not_showable"_s);
    const qint64 count =
        c.b.db
            .scalar("SELECT COUNT(*) FROM live_session_products WHERE session_id = ?", {sessionId})
            .toLongLong();
    if (count >= 100)
        refuse(400, u"Un vivo puede mostrar hasta 100 productos."_s, codes::invalidParameter);
    // The new product goes last. In an empty live MAX is null, so COALESCE gives -1 and the
    // position is 0; with positions 0 and 2 left after a removal, the next is 3, so gaps aren't
    // refilled.
    c.b.db.exec("INSERT OR IGNORE INTO live_session_products (session_id, listing_id, position) "
                "VALUES (?, ?, (SELECT COALESCE(MAX(position), -1) + 1 FROM "
                "live_session_products WHERE session_id = ?))",
                {sessionId, listingId, sessionId});
    return QJsonValue();
}

QJsonValue studioLiveProductStats(RpcCall& c) {
    const Row store = c.store();
    // The store_id condition confines the result to the caller's store: a session of another store
    // gives an empty array, not a refusal. The image is the first unblocked one by position, or
    // null.
    const QList<Row> rows = c.b.db.select(
        "SELECT p.listing_id, p.pinned_at, p.views, p.carts, p.purchases, "
        "(SELECT storage_path FROM listing_media m WHERE m.listing_id = p.listing_id AND m.kind = "
        "'image' AND m.blocked_at IS NULL ORDER BY m.position LIMIT 1) AS image_path "
        "FROM live_session_products p JOIN live_sessions s ON s.id = p.session_id "
        "WHERE p.session_id = ? AND s.store_id = ? ORDER BY p.position",
        {c.text(u"p_session_id"_s), store.value(u"id"_s)});
    QJsonArray out;
    for (const Row& r : rows)
        out.append(QJsonObject{{u"listing_id"_s, r.value(u"listing_id"_s).toString()},
                               {u"pinned_at"_s, isoTime(r.value(u"pinned_at"_s))},
                               {u"views"_s, r.value(u"views"_s).toLongLong()},
                               {u"carts"_s, r.value(u"carts"_s).toLongLong()},
                               {u"purchases"_s, r.value(u"purchases"_s).toLongLong()},
                               {u"image_path"_s, jsonFromVariant(r.value(u"image_path"_s))}});
    return out;
}

} // namespace

// The names listed here must match the strings the handlers read. No parameter is optional;
// partial input is possible only inside the p and p_overlays objects.
void registerStudioRpcs(RpcRegistry& r) {
    r.add(u"studio_set_scene"_s, {{u"p_session_id"_s, u"p_scene"_s}, {}, setScene});
    r.add(u"studio_set_overlays"_s, {{u"p_session_id"_s, u"p_overlays"_s}, {}, setOverlays});
    r.add(u"studio_set_audio_mix"_s, {{u"p_session_id"_s, u"p_mix"_s}, {}, setAudioMix});
    r.add(u"studio_set_video_look"_s, {{u"p_session_id"_s, u"p_look"_s}, {}, setVideoLook});
    r.add(u"studio_set_pause_message"_s,
          {{u"p_session_id"_s, u"p_message"_s}, {}, setPauseMessage});
    r.add(u"studio_settings"_s, {{}, {}, studioSettings});
    r.add(u"studio_save_settings"_s, {{u"p"_s}, {}, studioSaveSettings});
    r.add(u"studio_set_live_product"_s,
          {{u"p_session_id"_s, u"p_listing_id"_s, u"p_in"_s}, {}, studioSetLiveProduct});
    r.add(u"studio_live_product_stats"_s, {{u"p_session_id"_s}, {}, studioLiveProductStats});
}

} // namespace devserver
