// The live chat as the backend describes it: messages, events of the live, key figures, quick
// replies, the moderation summary and the restricted users; and the rows of the chat list.
// Reading is lenient: missing or null fields take their defaults; a required id that is
// missing fails the read (hosted::ReplyError), as does a key of the wrong JSON type.
#pragma once

#include "core/money.h"
#include "data/studio_person.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace zo {

// A product attached to a chat message.
struct ChatProduct {
    QString id; // listing id
    QString title;
    std::optional<Money> price; // none when `price_minor` is null
    std::optional<QString> imagePath;

    // `planeCurrency` stands in when the object has no `currency`.
    static ChatProduct fromJson(const QJsonObject& object, const QString& planeCurrency);

    friend bool operator==(const ChatProduct&, const ChatProduct&) = default;
};

// One chat message.
struct ChatLine {
    QString id;
    StudioPerson author;
    bool isHost = false;
    bool isMember = false;
    std::optional<QString> bought; // what the author bought in this live
    QString body;
    bool pinned = false;
    std::optional<ChatProduct> product;
    QDateTime at; // local time

    // An element of `messages`; `now` stands in for a missing or unreadable `at`.
    static ChatLine fromJson(const QJsonObject& row, const QString& planeCurrency,
                             const QDateTime& now);
    // The reply's `pinned` object: the store's own line ("Tienda" without an `author`),
    // host, pinned, not a member, no product, nothing bought.
    static ChatLine pinnedFromJson(const QJsonObject& row, const QDateTime& now);

    friend bool operator==(const ChatLine&, const ChatLine&) = default;
};

// One event of the live: "joined", "liked", "purchased" (other kinds are kept as they come).
struct ActivityItem {
    QString kind;
    QString who;                 // "Alguien" when missing
    std::optional<QString> what; // for a purchase: what was bought
    QDateTime at;
    std::optional<QString> avatarUrl;

    static ActivityItem fromJson(const QJsonObject& row, const QDateTime& now);

    friend bool operator==(const ActivityItem&, const ActivityItem&) = default;
};

// The live's key figures.
struct LiveKpis {
    qint64 viewers = 0;
    qint64 peak = 0;
    qint64 likes = 0;
    qint64 purchases = 0;
    qint64 messagesPerMin = 0;
    qint64 avgWatchSeconds = 0;
    qint64 online = 0; // from the top level of the reply, not from `kpis`

    // The whole studio_live_chat reply: `kpis` and `online`.
    static LiveKpis fromReply(const QJsonObject& reply);

    friend bool operator==(const LiveKpis&, const LiveKpis&) = default;
};

// One snapshot of a live's chat; default-constructed it is the empty chat.
struct LiveChat {
    LiveKpis kpis;
    std::optional<ChatLine> pinned;
    QList<ChatLine> messages;     // in the order of the reply
    QList<ActivityItem> activity; // in the order of the reply

    // A null or non-object reply gives the empty chat.
    static LiveChat fromJson(const QJsonValue& reply, const QString& planeCurrency,
                             const QDateTime& now);

    friend bool operator==(const LiveChat&, const LiveChat&) = default;
};

struct QuickReply {
    QString id;
    QString body;

    static QuickReply fromJson(const QJsonObject& row);

    friend bool operator==(const QuickReply&, const QuickReply&) = default;
};

// What the moderation tools show. Default-constructed it is the summary used where none has
// been loaded: moderation mode on, all counts 0, automatic filters on.
struct ModerationSummary {
    bool moderationMode = true; // on unless exactly false
    qint64 quickReplies = 0;
    qint64 blockedWords = 0;
    qint64 muted = 0;
    qint64 blocked = 0;
    bool autoFilters = true; // on unless exactly false

    // A null or non-object reply gives the defaults.
    static ModerationSummary fromJson(const QJsonValue& reply);

    friend bool operator==(const ModerationSummary&, const ModerationSummary&) = default;
};

// A muted or blocked user.
struct Restriction {
    QString globalUserId;
    QString name;                   // "Usuario" when missing
    QString kind;                   // "muted" or "blocked"; "muted" when missing
    std::optional<QDateTime> until; // none: without end

    static Restriction fromJson(const QJsonObject& row);

    friend bool operator==(const Restriction&, const Restriction&) = default;
};

// The chat list's filters, in the order they are offered.
enum class ChatView { recent, oldest, questions, buyers, members };

// One row of the chat list: a message or an event of the live. The key identifies the row
// across refreshes.
class FeedEntry {
public:
    explicit FeedEntry(ChatLine line);
    explicit FeedEntry(ActivityItem event);

    bool isMessage() const { return std::holds_alternative<ChatLine>(m_value); }
    // Only for the kind it holds.
    const ChatLine& line() const { return std::get<ChatLine>(m_value); }
    const ActivityItem& event() const { return std::get<ActivityItem>(m_value); }

    // "m" and the line's id; "e", the kind, the name and the time in whole milliseconds
    // since the epoch, with no separators.
    QString key() const;
    const QDateTime& at() const;

    friend bool operator==(const FeedEntry&, const FeedEntry&) = default;

private:
    std::variant<ChatLine, ActivityItem> m_value;
};

} // namespace zo
