// The live chat and moderation operations of StudioApi.
#include "data/studio_api.h"

#include "core/json_read.h"
#include "core/session.h"
#include "hosted/clock.h"

namespace zo {

namespace {

const QString kMessageId = QStringLiteral("p_message_id");
// The chat shows the last 80 lines; a mute lasts 10 minutes (also sent with a block).
constexpr int kChatLimit = 80;
constexpr int kRestrictMinutes = 10;

// Keeps the key in the request with an explicit null, unlike updateListing, which leaves absent
// fields out. An empty text is still a text and goes as "".
QJsonValue orNull(const std::optional<QString>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// Each row read with the record's fromJson.
template <typename Record>
QList<Record> records(const QList<QJsonObject>& rows) {
    // Gives one record per row, in the order of the rows. Record needs a static fromJson that
    // accepts a QJsonObject.
    QList<Record> read;
    for (const QJsonObject& row : rows)
        read.append(Record::fromJson(row));
    return read;
}

} // namespace

QCoro::Task<LiveChat> StudioApi::liveChat(QString sessionId) const {
    const QJsonObject params{{QStringLiteral("p_session_id"), sessionId},
                             {QStringLiteral("p_limit"), kChatLimit}};
    const QJsonValue reply = co_await call(QStringLiteral("studio_live_chat"), params);
    // The clock is read after the wait, so "now" is the time the reply came, not the time it was
    // asked for.
    co_return LiveChat::fromJson(reply, currency(), m_session->clock().now().toLocalTime());
}

QCoro::Task<std::optional<QString>> StudioApi::sendMessage(QString sessionId, QString body,
                                                           std::optional<QString> listingId) const {
    const QJsonObject params{{QStringLiteral("p_session_id"), sessionId},
                             {QStringLiteral("p_body"), body},
                             {QStringLiteral("p_listing_id"), orNull(listingId)}};
    const QJsonValue reply = co_await call(QStringLiteral("studio_send_message"), params);
    std::optional<QString> id;
    // A number or an object is not converted to text. No id does not mean the message failed,
    // since a refused call throws before this point.
    if (reply.isString())
        id = reply.toString();
    co_return id;
}

QCoro::Task<> StudioApi::hideMessage(QString messageId) const {
    const QJsonObject params{{kMessageId, messageId}};
    co_await call(QStringLiteral("hide_live_message"), params);
}

QCoro::Task<> StudioApi::pinMessage(QString messageId, bool pin) const {
    // Pinning and unpinning are one call, told apart by the flag.
    const QJsonObject params{{kMessageId, messageId}, {QStringLiteral("p_pin"), pin}};
    co_await call(QStringLiteral("studio_pin_message"), params);
}

QCoro::Task<ModerationSummary> StudioApi::moderationSummary() const {
    const QJsonValue reply = co_await call(QStringLiteral("studio_moderation_summary"));
    // The whole reply goes to the record, without list() in between, since the summary is a single
    // value and not rows.
    co_return ModerationSummary::fromJson(reply);
}

QCoro::Task<> StudioApi::restrictAuthor(QString messageId, QString kind) const {
    // The kind is passed on unchecked, so a misspelt one is not caught here. The author is found
    // from the message; no user id is needed.
    const QJsonObject params{{kMessageId, messageId},
                             {QStringLiteral("p_kind"), kind},
                             {QStringLiteral("p_minutes"), kRestrictMinutes}};
    co_await call(QStringLiteral("studio_restrict_author"), params);
}

QCoro::Task<QList<QuickReply>> StudioApi::quickReplies() const {
    const QJsonValue reply = co_await call(QStringLiteral("studio_quick_replies"));
    // A reply that is not an array reads as no quick replies rather than as an error, because
    // list() gives an empty list for it.
    co_return records<QuickReply>(list(reply));
}

QCoro::Task<> StudioApi::saveQuickReply(std::optional<QString> id, QString body) const {
    // Both keys are sent in either case: a new reply "Hola" goes as p_id null and p_body "Hola", a
    // changed one with its id in p_id.
    const QJsonObject params{{QStringLiteral("p_id"), orNull(id)},
                             {QStringLiteral("p_body"), body}};
    co_await call(QStringLiteral("studio_save_quick_reply"), params);
}

QCoro::Task<> StudioApi::deleteQuickReply(QString id) const {
    const QJsonObject params{{QStringLiteral("p_id"), id}};
    co_await call(QStringLiteral("studio_delete_quick_reply"), params);
}

QCoro::Task<QStringList> StudioApi::blockedWords() const {
    const QJsonValue reply = co_await call(QStringLiteral("studio_blocked_words"));
    QStringList words;
    // Adds one entry for each row, with no filtering or sorting, so the words stay in the order of
    // the reply.
    for (const QJsonObject& row : list(reply))
        words.append(jsonText(row.value(QStringLiteral("word"))));
    co_return words;
}

QCoro::Task<> StudioApi::setBlockedWord(QString word, bool blocked) const {
    // Adding and removing a word share this call. The new list is not returned; blockedWords() has
    // to be asked again to see it.
    const QJsonObject params{{QStringLiteral("p_word"), word},
                             {QStringLiteral("p_blocked"), blocked}};
    co_await call(QStringLiteral("studio_set_blocked_word"), params);
}

QCoro::Task<QList<Restriction>> StudioApi::restrictions() const {
    const QJsonValue reply = co_await call(QStringLiteral("studio_chat_restrictions"));
    // Mutes and blocks arrive in one list, and the same reader as for the quick replies turns the
    // rows into records.
    co_return records<Restriction>(list(reply));
}

QCoro::Task<> StudioApi::liftRestriction(QString globalUserId) const {
    // Works by user, whereas restrictAuthor works by message: the id of a message will not do
    // here.
    const QJsonObject params{{QStringLiteral("p_user"), globalUserId}};
    co_await call(QStringLiteral("studio_lift_restriction"), params);
}

QCoro::Task<> StudioApi::setModerationMode(bool on) const {
    // Sends the wanted state rather than a toggle, so repeating the call asks for the same thing.
    const QJsonObject params{{QStringLiteral("p_on"), on}};
    co_await call(QStringLiteral("studio_set_moderation_mode"), params);
}

} // namespace zo
