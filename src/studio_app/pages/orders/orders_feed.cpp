/*
 * Polls the backend for the orders and, when asked to, the live's figures, keeping the last good
 * result of each. start makes the first loads, and the ticker then drives load and loadFigures. A
 * generation number marks the newest orders request and the session id marks whom the figures
 * belong to, so outdated answers are dropped. The coroutines check a QPointer after waiting,
 * before they touch a member, because the feed can be destroyed while a request runs.
 */
#include "pages/orders/orders_feed.h"

#include "core/error_text.h"
#include "shell/studio_hub.h"
#include "system/ticker.h"
#include "ui/format/describe_error.h"

using namespace std::chrono_literals;

namespace zo {

namespace {

constexpr int kOutsideDays = 180;
constexpr int kFiguresEvery = 3;

} // namespace

namespace {

// The live's sales and the previous live's, from the live's analytics.
QCoro::Task<std::optional<LiveSales>> salesFromAnalytics(const StudioHub& hub, QString sessionId) {
    const LiveAnalytics analytics = co_await hub.api().analytics(sessionId);
    std::optional<LiveSales> sales = LiveSales{};
    sales->now = {analytics.now.gmv, analytics.now.orders};
    if (analytics.previous)
        sales->previous = LiveSalesNumbers{analytics.previous->gmv, analytics.previous->orders};
    co_return sales;
}

} // namespace

OrdersFeed::OrdersFeed(StudioHub& hub, std::function<int()> period, QObject* parent)
    : QObject(parent)
    , m_hub(&hub)
    , m_period(std::move(period))
    , m_salesSource(salesFromAnalytics) {}

OrdersFeed::~OrdersFeed() = default;

void OrdersFeed::start(bool figures) {
    if (m_ticker)
        return;
    m_figures = figures;
    load(true);
    if (figures)
        loadFigures();
    m_ticker = m_hub->services().tickerFor(StudioJob::orders);
    connect(m_ticker.get(), &Ticker::tick, this, [this] { tick(); });
    m_ticker->start(10s);
}

void OrdersFeed::stop() {
    if (m_ticker)
        m_ticker->stop();
}

bool OrdersFeed::started() const {
    return m_ticker && m_ticker->isActive();
}

void OrdersFeed::tick() {
    ++m_ticks;
    load(false);
    // At 10 s a tick, the figures are asked for again on ticks 3, 6, 9, that is every 30 s.
    if (m_figures && m_ticks % kFiguresEvery == 0)
        loadFigures();
}

QCoro::Task<> OrdersFeed::load(bool force) {
    if (m_inFlight && !force)
        co_return;
    QPointer<OrdersFeed> self(this);
    m_inFlight = true;
    // Outdates any load still running. If poll 4 is waiting when a filter change starts load 5,
    // the answer to 4 is dropped below and m_inFlight stays set until 5 ends.
    const int generation = ++m_generation;
    const int days = m_period();
    StudioApi& api = m_hub->api();
    try {
        QList<StudioOrder> orders = co_await api.orders(days);
        if (!self || generation != m_generation)
            co_return;
        // Compared before the move below. The first answer and the first success after an error
        // count as changes even when the orders are equal, since the screen leaves its loading or
        // failure state.
        const bool same = !m_loading && !m_error && orders == m_orders;
        m_orders = std::move(orders);
        m_loading = false;
        m_error.reset();
        m_inFlight = false;
        if (!same)
            Q_EMIT changed();
    } catch (...) {
        if (!self || generation != m_generation)
            co_return;
        const std::exception_ptr caught = std::current_exception();
        const QString text = ui::describeError(failureText(caught), isNetworkFailure(caught));
        // The same error repeated by each poll is announced once.
        const bool same = !m_loading && m_error == text;
        m_loading = false;
        m_error = text;
        m_inFlight = false;
        if (!same)
            Q_EMIT changed();
    }
}

QCoro::Task<> OrdersFeed::loadFigures() {
    QPointer<OrdersFeed> self(this);
    const std::optional<QString> session = m_hub->sessionId();
    // Noted before the wait, so the answer can be matched to its session and the page can tell
    // when the hub has moved on to another.
    m_salesSession = session;
    if (!session || !m_salesSource) {
        const bool same = m_salesLoaded && !m_sales;
        m_sales.reset();
        m_salesLoaded = true;
        if (!same)
            Q_EMIT changed();
        co_return;
    }
    const StudioHub& hub = *m_hub;
    try {
        std::optional<LiveSales> sales = co_await m_salesSource(hub, *session);
        if (!self)
            co_return;
        // The session changed during the wait: the later call writes the figures, not this one.
        if (m_salesSession == session) {
            const bool same = m_salesLoaded && sales == m_sales;
            m_sales = std::move(sales);
            m_salesLoaded = true;
            if (!same)
                Q_EMIT changed();
        }
    } catch (...) {
        if (!self)
            co_return;
        // The figures stay as they were.
        if (!m_salesLoaded) {
            // A first failure still ends the loading state, so the tiles stop saying "Cargando…".
            m_salesLoaded = true;
            Q_EMIT changed();
        }
    }
}

QCoro::Task<std::optional<StudioOrder>> OrdersFeed::findOutside(QString id) {
    // The loaded orders are searched first, which saves a request.
    for (const StudioOrder& o : m_orders)
        if (o.id == id)
            co_return o;
    QPointer<OrdersFeed> self(this);
    StudioApi& api = m_hub->api();
    std::optional<StudioOrder> found;
    try {
        const QList<StudioOrder> all = co_await api.orders(kOutsideDays);
        if (!self)
            co_return std::nullopt;
        for (const StudioOrder& o : all)
            if (o.id == id)
                found = o;
    } catch (...) {
        // Not found, as far as the screen can tell.
    }
    co_return found;
}

} // namespace zo
