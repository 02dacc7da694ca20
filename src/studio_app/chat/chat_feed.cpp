/*
 * Polls the backend through coroutines and folds the replies into the feed's members, emitting
 * changed() when the held state differs. start() launches the first loads and leaves the later
 * ones to tickers; none of them is awaited, so several can be suspended at once. The feed may be
 * destroyed or disposed during such a wait, so a coroutine checks a QPointer and m_disposed before
 * it stores a result. List rows are not stored: feedEntries() derives them on request from the
 * chat, the pinned line and the forgotten ids.
 */
#include "chat/chat_feed.h"

#include "core/error_text.h"
#include "shell/studio_hub.h"
#include "studio/studio_controller.h"
#include "system/ticker.h"
#include "ui/format/describe_error.h"

#include <algorithm>
#include <chrono>

namespace zo {

using namespace std::chrono_literals;

namespace {

// `recent` and `oldest` take every line and are treated alike here, so any difference in display
// order is up to the caller.
bool accepts(ChatView view, const ChatLine& line) {
    switch (view) {
    case ChatView::questions:
        return line.body.contains(QLatin1Char('?'));
    case ChatView::buyers:
        return line.bought.has_value();
    case ChatView::members:
        return line.isMember;
    case ChatView::recent:
    case ChatView::oldest:
        break;
    }
    return true;
}

} // namespace

QList<FeedEntry> feedEntries(const LiveChat& chat, const std::optional<QString>& pinnedId,
                             const QSet<QString>& forgotten, ChatView view) {
    QList<FeedEntry> entries;
    for (const ChatLine& line : chat.messages) {
        // An empty pinnedId equals no id, so without a pinned line nothing is skipped by the
        // second test.
        if (forgotten.contains(line.id) || line.id == pinnedId)
            continue;
        if (accepts(view, line))
            entries.append(FeedEntry(line));
    }
    if (view == ChatView::recent || view == ChatView::oldest) {
        // The bound comes from the first message of the whole chat, even when that line is itself
        // forgotten or pinned. Hiding a line therefore never lets older events in.
        const std::optional<QDateTime> t0 =
            chat.messages.isEmpty() ? std::nullopt : std::optional(chat.messages.first().at);
        for (const ActivityItem& item : chat.activity) {
            const bool shown =
                item.kind == QLatin1String("joined") || item.kind == QLatin1String("liked");
            if (shown && (!t0 || item.at >= *t0))
                entries.append(FeedEntry(item));
        }
    }
    // Messages were appended before events, and the stable sort keeps that order for equal times:
    // a message and a "joined" of the same instant come out message first.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const FeedEntry& a, const FeedEntry& b) { return a.at() < b.at(); });
    return entries;
}

bool chatOpenFor(bool onAir, const std::optional<QString>& liveSession,
                 const std::optional<QString>& feedSession) {
    // liveSession is tested on its own because two empty optionals compare equal, which would
    // otherwise open the chat with no session at all.
    return onAir && liveSession && liveSession == feedSession;
}

// The default source captures its own copy of the api, so a running request does not reach back
// through the feed.
ChatFeed::ChatFeed(StudioHub& hub, QObject* parent)
    : QObject(parent)
    , m_hub(&hub)
    , m_source([api = hub.api()](QString sessionId) { return api.liveChat(sessionId); }) {}

ChatFeed::~ChatFeed() {
    dispose();
}

void ChatFeed::setChatSource(ChatSource source) {
    m_source = std::move(source);
}

std::optional<ChatLine> ChatFeed::pinned() const {
    if (!m_chat.pinned || m_forgotten.contains(m_chat.pinned->id))
        return std::nullopt;
    return m_chat.pinned;
}

bool ChatFeed::canSend() const {
    const StudioController& studio = m_hub->studio();
    return chatOpenFor(studio.phase() == StudioPhase::onAir, studio.sessionId(), m_sessionId);
}

std::optional<QString> ChatFeed::imageOf(const QString& listingId) const {
    const auto product = m_catalog.constFind(listingId);
    if (product == m_catalog.constEnd())
        return std::nullopt;
    return m_hub->api().listingImage(product->cover());
}

QList<FeedEntry> ChatFeed::entries(ChatView view) const {
    const std::optional<ChatLine> line = pinned();
    // A forgotten pinned line gives no pinnedId here, but feedEntries() still drops it through
    // m_forgotten, so it does not fall back into the list.
    const std::optional<QString> pinnedId = line ? std::optional(line->id) : std::nullopt;
    return feedEntries(m_chat, pinnedId, m_forgotten, view);
}

void ChatFeed::start(bool moderation) {
    // m_chatTicker doubles as the "already started" mark. A second call does nothing, even with
    // another `moderation` value, and a disposed feed cannot be started again.
    if (m_disposed || m_chatTicker)
        return;
    refresh();
    loadReplies();
    loadCatalog();
    if (moderation)
        loadSummary();
    const StudioServices& services = m_hub->services();
    m_chatTicker = services.tickerFor(StudioJob::chat);
    connect(m_chatTicker.get(), &Ticker::tick, this, [this] { refresh(); });
    m_chatTicker->start(3s);
    if (moderation) {
        m_summaryTicker = services.tickerFor(StudioJob::chatSummary);
        connect(m_summaryTicker.get(), &Ticker::tick, this, [this] { loadSummary(); });
        m_summaryTicker->start(15s);
    }
    m_catalogTicker = services.tickerFor(StudioJob::chatCatalog);
    connect(m_catalogTicker.get(), &Ticker::tick, this, [this] { loadCatalog(); });
    m_catalogTicker->start(60s);
}

QCoro::Task<> ChatFeed::refresh() {
    if (m_disposed)
        co_return;
    bool changedHere = false;
    const std::optional<QString> current = m_hub->sessionId();
    if (current != m_sessionId) {
        m_sessionId = current;
        // Must be worked out before the resets below, since it asks whether the old session left
        // anything to clear.
        changedHere = m_chat != LiveChat{} || m_loaded || m_error || !m_forgotten.isEmpty();
        m_chat = LiveChat{};
        m_loaded = false;
        m_error.reset();
        m_forgotten.clear();
    }
    if (!m_sessionId) {
        // Without a session there is nothing to request. The first pass turns m_loaded on and
        // announces it; later ticks find it on and stay quiet.
        changedHere = changedHere || !m_loaded;
        m_loaded = true;
        if (changedHere)
            notify();
        co_return;
    }
    // The reset shows at once (an empty chat, still loading) whatever the request does.
    if (changedHere)
        notify();
    // Checked after the session reset, so a change of session clears the old chat even while an
    // earlier request is still running.
    if (m_busy)
        co_return;
    m_busy = true;
    // The session id and the source are copied into the coroutine, because the members may change
    // or vanish while the request is suspended.
    const QString asked = *m_sessionId;
    const ChatSource source = m_source;
    QPointer<ChatFeed> self(this);
    std::optional<LiveChat> chat;
    std::optional<QString> failure;
    try {
        chat = co_await source(asked);
    } catch (...) {
        // The kit's rule for the text of a failure.
        const std::exception_ptr caught = std::current_exception();
        failure = ui::describeError(failureText(caught), isNetworkFailure(caught));
    }
    if (!self)
        co_return;
    // Cleared on success and failure alike, otherwise every later tick would stop at the busy
    // check.
    m_busy = false;
    if (m_disposed)
        co_return;
    changedHere = !m_loaded;
    m_loaded = true;
    if (failure) {
        changedHere = changedHere || m_error != failure;
        m_error = failure;
    } else if (m_sessionId == asked) {
        // A good reply that follows a failure counts as a change even with an identical chat,
        // since the error text goes away. The comparison has to precede the move.
        changedHere = changedHere || m_error || m_chat != *chat;
        m_chat = std::move(*chat);
        m_error.reset();
    }
    if (changedHere)
        notify();
}

QCoro::Task<> ChatFeed::loadReplies() {
    if (m_disposed)
        co_return;
    QPointer<ChatFeed> self(this);
    const StudioApi api = m_hub->api();
    std::optional<QList<QuickReply>> replies;
    try {
        replies = co_await api.quickReplies();
    } catch (...) {
    }
    // A failed call also gets here with `replies` empty: m_repliesLoaded still turns on, so a
    // screen can stop waiting, while the old list stays.
    if (!self || m_disposed)
        co_return;
    bool changedHere = !m_repliesLoaded;
    m_repliesLoaded = true;
    if (replies && *replies != m_replies) {
        m_replies = std::move(*replies);
        changedHere = true;
    }
    if (changedHere)
        notify();
}

QCoro::Task<> ChatFeed::loadCatalog() {
    if (m_disposed)
        co_return;
    QPointer<ChatFeed> self(this);
    const StudioApi api = m_hub->api();
    QList<StudioProduct> products;
    try {
        products = co_await api.products();
    } catch (...) {
        co_return;
    }
    if (!self || m_disposed)
        co_return;
    // Built from scratch rather than merged, so products gone from the store leave the catalogue
    // too. If an id repeats, the last product wins.
    QHash<QString, StudioProduct> catalog;
    for (StudioProduct& product : products)
        catalog.insert(product.id, std::move(product));
    if (catalog == m_catalog)
        co_return;
    m_catalog = std::move(catalog);
    notify();
}

QCoro::Task<> ChatFeed::loadSummary() {
    if (m_disposed)
        co_return;
    QPointer<ChatFeed> self(this);
    const StudioApi api = m_hub->api();
    ModerationSummary summary;
    try {
        summary = co_await api.moderationSummary();
    } catch (...) {
        co_return;
    }
    if (self && !m_disposed)
        showSummary(summary);
}

void ChatFeed::forget(const QString& messageId) {
    if (m_disposed || m_forgotten.contains(messageId))
        return;
    m_forgotten.insert(messageId);
    notify();
}

QCoro::Task<bool> ChatFeed::setModeration(bool on, Runner run) {
    // Taken before the switch is shown, as the state to return to. With no summary loaded it is
    // the default one, so a rollback leaves a default summary rather than none.
    const ModerationSummary before = m_summary.value_or(ModerationSummary{});
    ModerationSummary shown = before;
    shown.moderationMode = on;
    showSummary(shown);
    QPointer<ChatFeed> self(this);
    const StudioApi api = m_hub->api();
    // The call carries its own api and value and does not use the feed, which may be gone before
    // `run` finishes.
    const std::function<QCoro::Task<>()> send = [api, on] { return api.setModerationMode(on); };
    const bool done = co_await run(send);
    if (!done && self && !m_disposed)
        showSummary(before);
    co_return done;
}

QString ChatFeed::moderationNotice(bool on) {
    return on ? tr("Modo moderación encendido") : tr("Modo moderación apagado");
}

void ChatFeed::dispose() {
    if (m_disposed)
        return;
    // Set before the tickers go. Requests already in flight are not cancelled; they find this flag
    // when they resume and drop their result.
    m_disposed = true;
    m_chatTicker.reset();
    m_summaryTicker.reset();
    m_catalogTicker.reset();
}

void ChatFeed::notify() {
    if (!m_disposed)
        Q_EMIT changed();
}

void ChatFeed::showSummary(const ModerationSummary& summary) {
    // An unset m_summary equals no summary, so the first one is announced even when it holds only
    // default values.
    if (m_summary == summary)
        return;
    m_summary = summary;
    notify();
}

} // namespace zo
