/*
 * Polls the seller's inbox, keeps the latest rows for display and announces new ones on the
 * desktop. start() sets up the notifier, fetches the title templates, runs the first round and
 * only then starts the ticker, whose ticks call poll(). A successful round replaces m_items and
 * adds to m_seen, the ids that decide what is new. Because the object may go away while a request
 * is pending, start() and poll() check a QPointer and m_disposed after a wait before they touch
 * members again.
 */
#include "notifications/notification_feed.h"

#include "core/json_read.h"
#include "core/session.h"
#include "desktop_notifier.h"
#include "hosted/http_client.h"

#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QPointer>
#include <QPromise>
#include <QRegularExpression>

#include <QCoro/QCoroFuture>

namespace zo {

// The session and the notifier are kept as plain pointers, so both must outlive the feed.
NotificationFeed::NotificationFeed(ZolvoSession& session,
                                   zolvo::platform::DesktopNotifier* notifier,
                                   std::unique_ptr<Ticker> ticker, QObject* parent)
    : QObject(parent)
    , m_session(&session)
    , m_notifier(notifier)
    , m_ticker(ticker ? std::move(ticker) : std::make_unique<TimerTicker>())
    , m_http(std::make_unique<hosted::HttpClient>()) {
    connect(m_ticker.get(), &Ticker::tick, this, [this] { poll(); });
}

// QObject clears QPointers only in its own destructor, which runs later, so m_disposed is what
// tells a coroutine resumed during this one to stop.
NotificationFeed::~NotificationFeed() {
    dispose();
}

void NotificationFeed::setFilter(std::function<bool(const QString&)> allow) {
    m_allow = std::move(allow);
}

void NotificationFeed::setSilent(std::function<bool()> silent) {
    m_silent = std::move(silent);
}

int NotificationFeed::unread() const {
    return int(std::count_if(m_items.begin(), m_items.end(),
                             [](const StudioNotification& n) { return !n.read; }));
}

void NotificationFeed::notify() {
    if (!m_disposed)
        Q_EMIT changed();
}

QCoro::Task<> NotificationFeed::start() {
    QPointer<NotificationFeed> self(this);
    if (m_notifier) {
        // Answered later; the first poll announces nothing, so it need not wait for it.
        m_notifier->initialize([self](bool ok) {
            // The callback may come after the feed is gone, hence the QPointer instead of `this`.
            if (self && ok)
                self->m_notifierReady = true;
        });
    }
    try {
        hosted::HttpRequest request;
        request.url = QUrl(m_session->config().siteUrl() + QStringLiteral("/i18n/es/notify.json"));
        request.timeout = dictionaryLimit;
        const hosted::HttpResponse response = co_await m_http->send(std::move(request));
        if (!self || self->m_disposed)
            co_return;
        // Another status or a body that is not an object leaves m_texts as it was.
        if (response.status == 200) {
            const QJsonDocument doc = QJsonDocument::fromJson(response.body);
            if (doc.isObject())
                m_texts = doc.object();
        }
    } catch (...) {
        // No dictionary: titles fall back to the row's own or the generic one.
    }
    // Checked again because a failed request skips the check inside the try block, and closing the
    // client is one way for it to fail.
    if (!self || self->m_disposed)
        co_return;
    co_await poll();
    if (!self || self->m_disposed)
        co_return;
    // Started last, and only on a live feed; otherwise a feed disposed during the first round
    // would begin to tick again.
    m_ticker->start(pollInterval);
}

QCoro::Task<> NotificationFeed::poll() {
    QPointer<NotificationFeed> self(this);
    ZolvoSession* session = m_session;
    // Built before the co_await: g++ 12 cannot hold string-literal braces inside one.
    QJsonObject params;
    params.insert(QStringLiteral("p_limit"), 20);
    QJsonValue answer;
    try {
        answer = co_await session->country().rpc(QStringLiteral("my_notifications"), params);
    } catch (...) {
        // A failed round changes nothing: the old items stay and m_firstPoll keeps its value.
        co_return;
    }
    if (!self || self->m_disposed || !answer.isArray())
        co_return;
    const QDateTime now = session->clock().now().toLocalTime();
    QList<StudioNotification> list;
    for (const QJsonValue& row : answer.toArray()) {
        // One row that is not an object drops the whole round, before m_seen or m_items is
        // touched.
        if (!row.isObject())
            co_return;
        list.append(StudioNotification::fromRow(row.toObject(), m_texts, now));
    }
    QList<StudioNotification> fresh;
    for (const StudioNotification& n : list) {
        if (!n.read && !m_seen.contains(n.id))
            fresh.append(n);
    }
    // Read rows are remembered too, and ids are not removed when they leave the 20 rows asked for,
    // so a returning one is not announced twice.
    for (const StudioNotification& n : list)
        m_seen.insert(n.id);
    m_items = list;
    // The first round that gets this far stays quiet, so that unread rows from before the start do
    // not all pop up at once.
    if (!m_firstPoll) {
        // Oldest first, as they arrived.
        for (auto it = fresh.crbegin(); it != fresh.crend(); ++it)
            announce(*it);
    }
    m_firstPoll = false;
    notify();
}

// poll() has already marked the id as seen, so a notification held back here is not announced by a
// later round.
void NotificationFeed::announce(const StudioNotification& n) {
    if (!m_notifierReady || !m_notifier || m_disposed)
        return;
    if (m_allow && !m_allow(n.type))
        return;
    m_notifier->show(n.id, n.title, n.body, m_silent && m_silent());
}

QCoro::Task<> NotificationFeed::markAllRead() {
    if (m_disposed || unread() == 0)
        co_return;
    // Marked locally before the request, so the listeners of changed() need not wait for the
    // server.
    for (StudioNotification& n : m_items)
        n.read = true;
    notify();
    // After the wait below no member is used, so this method needs no QPointer.
    ZolvoSession* session = m_session;
    QJsonObject params;
    params.insert(QStringLiteral("p_ids"), QJsonValue::Null);
    try {
        co_await session->country().rpc(QStringLiteral("mark_notifications_read"), params);
    } catch (...) {
        // The next poll shows the server's state again.
    }
}

QCoro::Task<bool> NotificationFeed::test() {
    if (!m_notifierReady || !m_notifier || m_disposed)
        co_return false;
    // The notifier answers through a callback; a promise turns it into something to await.
    // Should the callback be dropped unanswered, the promise cancels and the answer is false.
    auto promise = std::make_shared<QPromise<void>>();
    // Shared with the callback, which may run after this frame has gone. It stays false unless the
    // notifier reports success.
    auto shown = std::make_shared<bool>(false);
    promise->start();
    QFuture<void> done = promise->future();
    const QString id =
        QStringLiteral("studio-test-") + QString::number(QDateTime::currentMSecsSinceEpoch());
    m_notifier->show(id, testTitle, testBody, m_silent && m_silent(), [promise, shown](bool ok) {
        *shown = ok;
        promise->finish();
    });
    // Leaves the callback as the promise's only holder. A copy kept in this frame would prevent
    // the cancelling and leave the wait below without an end.
    promise.reset();
    co_await done;
    co_return *shown;
}

// May be called more than once; the destructor calls it again.
void NotificationFeed::dispose() {
    if (m_disposed)
        return;
    // Set before the client is closed, so that requests ended by the closing find it set when they
    // resume.
    m_disposed = true;
    m_ticker->stop();
    // Requests still running end as cancelled; their rounds stop at the disposed check.
    m_http.reset();
}

} // namespace zo
