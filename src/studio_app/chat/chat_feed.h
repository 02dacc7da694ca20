// ChatFeed keeps one live session's chat up to date by polling: the chat of the hub's current
// session (the live on air, else the latest past live), the seller's quick replies, the
// moderation summary and the store's products by id (for the rows' pictures). The chat page
// and the live page's chat tab each make their own feed, start it at once and dispose it with
// the screen. Logic only: it notifies with changed() and never shows anything itself.
//
// The moderation switch is split in two. The feed's setModeration shows the new mode at once,
// runs the backend call through the runner it is given and puts the previous summary back when
// the runner answers false. Screens pass a runner that wraps the call in the kit's attempt()
// with moderationNotice(on) as its success notice (see pages/chat/chat_actions.h), so the
// notices stay on the widget side.
#pragma once

#include "data/chat_records.h"
#include "data/studio_product.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace zo {

class StudioHub;
class Ticker;

// The rows of the chat list for a filter, oldest first. Lines whose id is in `forgotten` or
// equals `pinnedId` are left out; `questions` keeps lines with a "?" (an opening "¿" alone
// does not count), `buyers` those with something bought, `members` the members' lines. Only
// `recent` and `oldest` add events: "joined" and "liked" items not older than the first
// message (all of them without messages). Purchases are never rows.
QList<FeedEntry> feedEntries(const LiveChat& chat, const std::optional<QString>& pinnedId,
                             const QSet<QString>& forgotten, ChatView view);

// Whether the seller can write in the chat of `feedSession`: on air with an open live session
// that is that one.
bool chatOpenFor(bool onAir, const std::optional<QString>& liveSession,
                 const std::optional<QString>& feedSession);

class ChatFeed : public QObject {
    Q_OBJECT
public:
    // Where the chat of a session comes from; by default the hub's StudioApi::liveChat.
    using ChatSource = std::function<QCoro::Task<LiveChat>(QString sessionId)>;
    // Runs the backend call of a moderation action and answers whether it succeeded.
    using Runner = std::function<QCoro::Task<bool>(std::function<QCoro::Task<>()> call)>;

    // The hub must outlive the feed.
    explicit ChatFeed(StudioHub& hub, QObject* parent = nullptr);
    ~ChatFeed() override;

    StudioHub& hub() const { return *m_hub; }

    // The session whose chat is held.
    const std::optional<QString>& sessionId() const { return m_sessionId; }
    const LiveChat& chat() const { return m_chat; }
    // True once the first refresh for the session has ended (at once without a session).
    bool loaded() const { return m_loaded; }
    // The text of the last failed refresh; cleared by the next good one.
    const std::optional<QString>& error() const { return m_error; }
    // None until loaded (a screen shows the default summary meanwhile).
    const std::optional<ModerationSummary>& summary() const { return m_summary; }
    const QList<QuickReply>& replies() const { return m_replies; }
    bool repliesLoaded() const { return m_repliesLoaded; }
    // The store's products by listing id.
    const QHash<QString, StudioProduct>& catalog() const { return m_catalog; }
    // Lines hidden here after a moderation action, until the session changes.
    const QSet<QString>& forgotten() const { return m_forgotten; }
    // A chat request is in flight.
    bool busy() const { return m_busy; }
    bool disposed() const { return m_disposed; }

    // The chat's pinned line unless it was forgotten.
    std::optional<ChatLine> pinned() const;
    // On air, and the open live is the feed's session: writing, pinning a new message and
    // quick-reply prefill need it.
    bool canSend() const;
    // The public picture of the catalogue product's first image; none without one.
    std::optional<QString> imageOf(const QString& listingId) const;
    QList<FeedEntry> entries(ChatView view) const;

    // Loads the chat, the quick replies, the catalogue (and with `moderation` the summary)
    // once, then keeps them fresh: chat every 3 s, summary every 15 s (with `moderation`
    // only), catalogue every 60 s.
    void start(bool moderation = true);
    // Follows the hub's session and loads its chat; a call that finds a request in flight
    // does nothing. A reply for a session that is no longer current is dropped; a failure
    // keeps the chat and records its text.
    QCoro::Task<> refresh();
    // These three keep what they had, silently, when the call fails.
    QCoro::Task<> loadReplies();
    QCoro::Task<> loadCatalog();
    QCoro::Task<> loadSummary();
    // Hides a line here at once (from the list and from the pinned place).
    void forget(const QString& messageId);

    // Shows moderation mode `on` at once, runs setModerationMode through `run` and puts the
    // previous summary (the default one when none was loaded) back when `run` answers false.
    // Answers what `run` answered.
    QCoro::Task<bool> setModeration(bool on, Runner run);
    // The success notice of the switch: "Modo moderación encendido" / "... apagado".
    static QString moderationNotice(bool on);

    // Stops the timers; nothing is announced afterwards. Also run on destruction.
    void dispose();

    // Tests hand in their own chat source.
    void setChatSource(ChatSource source);

Q_SIGNALS:
    void changed();

private:
    void notify();
    // Puts a summary in place and notifies when it differs.
    void showSummary(const ModerationSummary& summary);

    StudioHub* m_hub;
    ChatSource m_source;
    std::optional<QString> m_sessionId;
    LiveChat m_chat;
    bool m_loaded = false;
    std::optional<QString> m_error;
    std::optional<ModerationSummary> m_summary;
    QList<QuickReply> m_replies;
    bool m_repliesLoaded = false;
    QHash<QString, StudioProduct> m_catalog;
    QSet<QString> m_forgotten;
    bool m_busy = false;
    bool m_disposed = false;
    std::unique_ptr<Ticker> m_chatTicker;
    std::unique_ptr<Ticker> m_summaryTicker;
    std::unique_ptr<Ticker> m_catalogTicker;
};

} // namespace zo
