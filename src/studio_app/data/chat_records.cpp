/*
 * Parses the live chat's replies into value records and wraps messages and events as rows of one
 * list. LiveChat::fromJson drives the main path: it reads the key figures, the pinned line, the
 * messages and the activity, passing the same `now` down so that records without a usable time
 * share one moment. Nothing here catches errors, so one record without its required id fails the
 * whole snapshot. Quick replies, moderation and restrictions are read separately.
 */
#include "data/chat_records.h"

#include "core/json_read.h"
#include "hosted/errors.h"

#include <QObject>

namespace zo {

namespace {

const QString kId = QStringLiteral("id");
const QString kAt = QStringLiteral("at");
const QString kBody = QStringLiteral("body");
const QString kAvatarUrl = QStringLiteral("avatar_url");

// An id given as a text or a number; a missing one fails the read.
QString requiredId(const RowReader& r, const QString& key) {
    const QString id = r.idText(key);
    if (id.isEmpty())
        throw hosted::ReplyError(QStringLiteral("chat record: \"%1\" is missing").arg(key));
    return id;
}

// A required time: `now` when missing or unreadable.
QDateTime timeOr(const QJsonValue& value, const QDateTime& now) {
    return parseTimestamp(jsonText(value)).value_or(now);
}

// True unless the value is exactly false.
bool onUnlessFalse(const QJsonValue& value) {
    // The type is checked first because toBool() also returns false for a value that is not a
    // boolean. Without isBool(), a missing or null setting would read as off.
    return !(value.isBool() && !value.toBool());
}

} // namespace

ChatProduct ChatProduct::fromJson(const QJsonObject& object, const QString& planeCurrency) {
    const RowReader r(object, QStringLiteral("ChatProduct"));
    ChatProduct p;
    p.id = requiredId(r, kId);
    p.title = r.text(QStringLiteral("title"));
    const QJsonValue minor = object.value(QStringLiteral("price_minor"));
    // A key that is absent gives an undefined value, for which isNull() is false, so both tests
    // are needed to leave the price empty.
    if (!minor.isNull() && !minor.isUndefined())
        p.price = Money::parse(minor, r.text(QStringLiteral("currency"), planeCurrency));
    p.imagePath = r.optText(QStringLiteral("image_path"));
    return p;
}

ChatLine ChatLine::fromJson(const QJsonObject& row, const QString& planeCurrency,
                            const QDateTime& now) {
    const RowReader r(row, QStringLiteral("ChatLine"));
    ChatLine line;
    line.id = requiredId(r, kId);
    // The raw values are passed on together because the author may be described by its own value
    // or by the row's separate username and avatar fields.
    line.author = StudioPerson::read(row.value(QStringLiteral("author")),
                                     row.value(QStringLiteral("username")), row.value(kAvatarUrl));
    line.isHost = r.flag(QStringLiteral("is_host"));
    line.isMember = r.flag(QStringLiteral("is_member"));
    line.bought = r.optText(QStringLiteral("bought"));
    line.body = r.text(kBody);
    line.pinned = r.flag(QStringLiteral("pinned"));
    const QJsonValue product = row.value(QStringLiteral("product"));
    // Anything but an object leaves the message without a product. An object without an id throws,
    // and that fails the message too.
    if (product.isObject())
        line.product = ChatProduct::fromJson(product.toObject(), planeCurrency);
    line.at = timeOr(row.value(kAt), now);
    return line;
}

// The pinned object has its own shape: `author` is plain text here, while fromJson passes it to
// StudioPerson::read. The host and pinned flags are set by this function, not read from the row.
ChatLine ChatLine::pinnedFromJson(const QJsonObject& row, const QDateTime& now) {
    const RowReader r(row, QStringLiteral("ChatLine"));
    ChatLine line;
    line.id = requiredId(r, kId);
    const QString author = r.text(QStringLiteral("author"));
    // Trimming serves only to detect a blank name; any other name keeps its spaces.
    line.author.name = author.trimmed().isEmpty() ? QObject::tr("Tienda") : author;
    line.isHost = true;
    line.body = r.text(kBody);
    line.pinned = true;
    line.at = timeOr(row.value(kAt), now);
    return line;
}

ActivityItem ActivityItem::fromJson(const QJsonObject& row, const QDateTime& now) {
    const RowReader r(row, QStringLiteral("ActivityItem"));
    ActivityItem item;
    item.kind = r.text(QStringLiteral("kind"));
    item.who = r.text(QStringLiteral("who"), QObject::tr("Alguien"));
    item.what = r.optText(QStringLiteral("what"));
    item.at = timeOr(row.value(kAt), now);
    item.avatarUrl = r.optText(kAvatarUrl);
    return item;
}

LiveKpis LiveKpis::fromReply(const QJsonObject& reply) {
    // If `kpis` is missing or not an object, toObject() gives an empty one, so its figures take
    // their defaults.
    const RowReader k(reply.value(QStringLiteral("kpis")).toObject(), QStringLiteral("LiveKpis"));
    LiveKpis kpis;
    kpis.viewers = k.integer(QStringLiteral("viewers"));
    kpis.peak = k.integer(QStringLiteral("peak"));
    kpis.likes = k.integer(QStringLiteral("likes"));
    kpis.purchases = k.integer(QStringLiteral("purchases"));
    kpis.messagesPerMin = k.integer(QStringLiteral("messages_per_min"));
    kpis.avgWatchSeconds = k.integer(QStringLiteral("avg_watch_seconds"));
    // The reader above sees only the inner object, so the top level needs a reader of its own.
    kpis.online = RowReader(reply, QStringLiteral("LiveKpis")).integer(QStringLiteral("online"));
    return kpis;
}

LiveChat LiveChat::fromJson(const QJsonValue& reply, const QString& planeCurrency,
                            const QDateTime& now) {
    // A reply that is not an object becomes an empty object here, so every read below finds
    // nothing and the chat stays empty.
    const QJsonObject o = reply.toObject();
    LiveChat chat;
    chat.kpis = LiveKpis::fromReply(o);
    const QJsonValue pinned = o.value(QStringLiteral("pinned"));
    if (pinned.isObject())
        chat.pinned = ChatLine::pinnedFromJson(pinned.toObject(), now);
    for (const QJsonObject& row : jsonList(o.value(QStringLiteral("messages"))))
        chat.messages.append(ChatLine::fromJson(row, planeCurrency, now));
    for (const QJsonObject& row : jsonList(o.value(QStringLiteral("activity"))))
        chat.activity.append(ActivityItem::fromJson(row, now));
    return chat;
}

QuickReply QuickReply::fromJson(const QJsonObject& row) {
    const RowReader r(row, QStringLiteral("QuickReply"));
    // The values follow the order in which QuickReply declares its fields; both are texts, so
    // swapping them would still compile.
    return {requiredId(r, kId), r.text(kBody)};
}

ModerationSummary ModerationSummary::fromJson(const QJsonValue& reply) {
    const QJsonObject o = reply.toObject();
    const RowReader r(o, QStringLiteral("ModerationSummary"));
    ModerationSummary s;
    // Both switches are read from the raw value instead of through the reader, so the text "false"
    // or the number 0 counts as on, while the counts go through the reader.
    s.moderationMode = onUnlessFalse(o.value(QStringLiteral("moderation_mode")));
    s.quickReplies = r.integer(QStringLiteral("quick_replies"));
    s.blockedWords = r.integer(QStringLiteral("blocked_words"));
    s.muted = r.integer(QStringLiteral("muted"));
    s.blocked = r.integer(QStringLiteral("blocked"));
    s.autoFilters = onUnlessFalse(o.value(QStringLiteral("auto_filters")));
    return s;
}

Restriction Restriction::fromJson(const QJsonObject& row) {
    const RowReader r(row, QLatin1String("Restriction")); // the record, for developers
    Restriction restriction;
    restriction.globalUserId = requiredId(r, QStringLiteral("global_user_id"));
    restriction.name = r.text(QStringLiteral("name"), QObject::tr("Usuario"));
    // A kind other than the two known ones is kept as it comes.
    restriction.kind = r.text(QStringLiteral("kind"), QStringLiteral("muted"));
    restriction.until = r.optTimestamp(QStringLiteral("until"));
    return restriction;
}

// The constructor used decides which alternative the variant holds, and isMessage() reports that
// choice from then on.
FeedEntry::FeedEntry(ChatLine line)
    : m_value(std::move(line)) {}

FeedEntry::FeedEntry(ActivityItem event)
    : m_value(std::move(event)) {}

// The leading letter keeps messages and events apart even if the rest were equal. A "liked" event
// by "Ana" at 1000 ms after the epoch gives "elikedAna1000", and a message with id 42 gives "m42".
QString FeedEntry::key() const {
    if (isMessage())
        return QLatin1Char('m') + line().id;
    const ActivityItem& e = event();
    return QLatin1Char('e') + e.kind + e.who + QString::number(e.at.toMSecsSinceEpoch());
}

// Returns a reference into the record held, so it must not outlive this entry or an assignment to
// it. The kind is tested first because std::get throws on the wrong alternative.
const QDateTime& FeedEntry::at() const {
    return isMessage() ? line().at : event().at;
}

} // namespace zo
