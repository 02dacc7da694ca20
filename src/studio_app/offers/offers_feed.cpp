/*
 * Keeps the offers board of the hub's current session up to date by polling, and signals when what
 * it holds has changed. Construction subscribes to the hub and the studio, reads once at once,
 * then starts a ticker whose phase is shifted away from the other feeds of the process. Timer, hub
 * and studio events all go through refresh(), which lets one read run at a time and stores the
 * board together with the session it was asked for. Disposing stops the notifications and takes
 * the feed off the shared polling list; the destructor does it too.
 */
#include "offers/offers_feed.h"

#include "core/error_text.h"
#include "shell/studio_hub.h"
#include "studio/studio_controller.h"
#include "system/ticker.h"
#include "ui/format/describe_error.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <vector>

namespace zo {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

namespace {

constexpr milliseconds kPeriod = 3s;

// Counts from the first call, so readings only mean something against each other; a change of the
// wall clock does not disturb the spacing.
milliseconds monotonicNow() {
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return milliseconds(clock.elapsed());
}

// The feeds of this process that poll (all on the UI thread).
std::vector<const OffersFeed*>& pollingFeeds() {
    static std::vector<const OffersFeed*> feeds;
    return feeds;
}

} // namespace

namespace offers {

// Picks the middle of the widest gap between the other feeds' ticks, as a delay in [0, period).
// With period 3000, now 10000 and one tick at 9000, the next tick is 2000 away, the only gap runs
// from 2000 to 5000, and its middle 3500 wraps to 500.
milliseconds spreadDelay(milliseconds now, const QList<milliseconds>& ticks, milliseconds period) {
    if (ticks.isEmpty() || period <= 0ms)
        return 0ms;
    // When each other feed ticks next, from now.
    std::vector<qint64> next;
    // The remainder takes the sign of its dividend, so a past tick gives a negative one; adding
    // the period and reducing again brings it into [0, period).
    for (const milliseconds tick : ticks)
        next.push_back((((tick - now).count() % period.count()) + period.count()) % period.count());
    std::sort(next.begin(), next.end());
    // The gaps in order, the one across the period's end last: of equal gaps, the soonest.
    next.push_back(next.front() + period.count());
    qint64 bestFrom = 0;
    qint64 bestGap = -1;
    for (size_t i = 1; i < next.size(); ++i)
        if (next[i] - next[i - 1] > bestGap) {
            bestFrom = next[i - 1];
            bestGap = next[i] - next[i - 1];
        }
    return milliseconds((bestFrom + bestGap / 2) % period.count());
}

} // namespace offers

// The cache is made once and captured by the source, so successive reads share it.
OffersFeed::OffersFeed(StudioHub& hub, QObject* parent)
    : OffersFeed(
          hub,
          [api = hub.api(), cache = std::make_shared<OfferCache>()](QString sessionId) {
              return api.liveOffers(sessionId, cache);
          },
          parent) {}

OffersFeed::OffersFeed(StudioHub& hub, Source source, QObject* parent)
    : QObject(parent)
    , m_hub(&hub)
    , m_source(std::move(source)) {
    start();
}

OffersFeed::~OffersFeed() {
    dispose();
}

void OffersFeed::start() {
    m_wasOnAir = m_hub->studio().phase() == StudioPhase::onAir;
    // Hub changes that leave the session as it was cause no extra read.
    connect(m_hub, &StudioHub::changed, this, [this] {
        if (m_hub->sessionId() != m_boardSession)
            refresh();
    });
    connect(&m_hub->studio(), &StudioController::changed, this, [this] {
        const bool now = m_hub->studio().phase() == StudioPhase::onAir;
        if (now == m_wasOnAir)
            return;
        m_wasOnAir = now;
        refresh();
    });
    refresh();
    m_ticker = m_hub->services().tickerFor(StudioJob::offers);
    connect(m_ticker.get(), &Ticker::tick, this, [this] {
        m_lastTick = monotonicNow();
        refresh();
    });
    // Timers of one period drift onto the same instants; a feed made beside another keeps half
    // a period away from it, and the delay's end counts as its first tick.
    QList<milliseconds> others;
    // This feed joins the list further down, so it does not measure against itself.
    for (const OffersFeed* feed : pollingFeeds())
        if (feed->m_lastTick)
            others.append(*feed->m_lastTick);
    const milliseconds now = monotonicNow();
    m_tickDelay = offers::spreadDelay(now, others, kPeriod);
    // Set before the delay has passed, so a feed made meanwhile already keeps clear of this one.
    m_lastTick = now + m_tickDelay;
    pollingFeeds().push_back(this);
    if (m_tickDelay == 0ms) {
        m_ticker->start(kPeriod);
        return;
    }
    // dispose() can come before destruction and releases the ticker, hence the check before it is
    // used.
    QTimer::singleShot(m_tickDelay, this, [this] {
        if (m_disposed)
            return;
        m_lastTick = monotonicNow();
        refresh();
        m_ticker->start(kPeriod);
    });
}

std::optional<QString> OffersFeed::sessionId() const {
    return m_hub->sessionId();
}

std::optional<LiveSessionSummary> OffersFeed::session() const {
    const std::optional<QString> id = sessionId();
    if (!id)
        return std::nullopt;
    for (const LiveSessionSummary& s : m_hub->sessions())
        if (s.id == *id)
            return s;
    return std::nullopt;
}

// True when this studio is broadcasting the session, or when the hub's list gives its status as
// live.
bool OffersFeed::onAir() const {
    const std::optional<QString> id = sessionId();
    if (!id)
        return false;
    const StudioController& studio = m_hub->studio();
    if (studio.phase() == StudioPhase::onAir && studio.sessionId() == id)
        return true;
    const std::optional<LiveSessionSummary> s = session();
    return s && s->status == QLatin1String("live");
}

QString OffersFeed::currency() const {
    if (m_board && !m_board->offers.isEmpty())
        return m_board->offers.first().offer.currency();
    return m_hub->api().currency();
}

// A call made while a read is in flight is dropped, not queued.
QCoro::Task<> OffersFeed::refresh() {
    if (m_busy || m_disposed)
        co_return;
    const std::optional<QString> id = sessionId();
    if (!id) {
        const bool changedHere = m_board.has_value() || !m_loaded;
        m_board.reset();
        m_boardSession.reset();
        m_loaded = true;
        if (changedHere)
            notify();
        co_return;
    }
    m_busy = true;
    const QString asked = *id;
    // The copy lives in the coroutine, so the callable outlasts the feed if that is destroyed
    // during the await.
    const Source source = m_source;
    QPointer<OffersFeed> self(this);
    std::optional<OffersBoard> board;
    std::optional<QString> failure;
    try {
        board = co_await source(asked);
    } catch (...) {
        const std::exception_ptr caught = std::current_exception();
        failure = ui::describeError(failureText(caught), isNetworkFailure(caught));
    }
    // Must come before any member is touched, since the feed may be gone by now.
    if (!self)
        co_return;
    m_busy = false;
    if (m_disposed)
        co_return;
    bool changedHere = !m_loaded;
    m_loaded = true;
    // A failed read keeps the last board and its session; a repeat of the same failure does not
    // notify again.
    if (failure) {
        changedHere = changedHere || m_error != failure;
        m_error = failure;
    } else {
        changedHere = changedHere || m_error || m_board != board || m_boardSession != asked;
        m_board = std::move(board);
        m_boardSession = asked;
        m_error.reset();
    }
    if (changedHere)
        notify();
}

// Safe to repeat: later calls return at the flag, which also makes a read still in flight end
// without storing its result.
void OffersFeed::dispose() {
    if (m_disposed)
        return;
    m_disposed = true;
    m_ticker.reset();
    std::vector<const OffersFeed*>& feeds = pollingFeeds();
    feeds.erase(std::remove(feeds.begin(), feeds.end(), this), feeds.end());
    disconnect(m_hub, nullptr, this, nullptr);
    disconnect(&m_hub->studio(), nullptr, this, nullptr);
}

void OffersFeed::notify() {
    if (!m_disposed)
        Q_EMIT changed();
}

} // namespace zo
