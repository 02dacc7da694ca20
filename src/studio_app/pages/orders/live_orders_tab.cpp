/*
 * Shows the orders of one live window as a stack of four pages: no live, loading, error and the
 * list. Hub and feed changes go through scheduleSync(), which merges them into one later
 * syncNow(); that method alone chooses the page, the state name and the texts from the window and
 * the feed. A press on a row's action goes through rowAction() to runAction(), which marks the id
 * busy, awaits the action and reloads the feed if the order changed.
 */
#include "pages/orders/live_orders_tab.h"

#include "core/session.h"
#include "hosted/clock.h"
#include "pages/orders/order_actions.h"
#include "pages/orders/order_card.h"
#include "pages/orders/order_column_model.h"
#include "pages/orders/orders_feed.h"
#include "shell/studio_hub.h"
#include "shell/studio_scope.h"
#include "ui/kit/kit.h"
#include "url_launcher.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace zo {

LiveOrdersTab::LiveOrdersTab(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("LiveOrdersTab"));
    // This callback and the feed's signal only queue a sync. It runs from the event loop, so it
    // finds the widgets created further down.
    StudioHub& hub = StudioScope::of(this, [this] { scheduleSync(); });
    m_hub = &hub;
    m_feed = new OrdersFeed(
        hub,
        [this] {
            // The number of days is worked out anew at each call, from the window's start to the
            // session clock's local time; without a window it is 1.
            const auto window = liveWindow(*m_hub);
            const QDateTime now = m_hub->session().clock().now().toLocalTime();
            return window ? liveTabDays(window->start, now) : 1;
        },
        this);
    connect(m_feed, &OrdersFeed::changed, this, [this] { scheduleSync(); });

    m_stack = new QStackedLayout(this);
    m_none =
        new ui::EmptyNote(ui::icon::receipt_long, tr("Todavía no hay pedidos de un vivo"),
                          tr("Cuando salgas en vivo, los pedidos que te hagan mientras transmitís "
                             "aparecen acá."),
                          nullptr, this);
    m_stack->addWidget(m_none);
    m_loading = new ui::Loading(this);
    m_stack->addWidget(m_loading);
    const LoadFailure failure = loadFailure(this, 38, 12.5, [this] { m_feed->load(true); });
    m_error = failure.widget;
    m_errorText = failure.reason;
    m_stack->addWidget(m_error);
    m_list = new QWidget(this);
    {
        auto* v = new QVBoxLayout(m_list);
        v->setContentsMargins(12, 10, 12, 6);
        v->setSpacing(8);
        auto* head = new QHBoxLayout;
        m_title = new ui::SText({.text = {}, .size = 13.5, .weight = 700}, m_list);
        m_figures = new ui::SText(
            {.text = {}, .size = 13, .weight = 600, .color = &ui::Tokens::mutedText}, m_list);
        head->addWidget(m_title);
        head->addStretch(1);
        head->addWidget(new ui::SLink(
            tr("Ver todos"),
            [this] { m_hub->go(StudioSection::orders, QStringLiteral("__orders_live__")); }, 13,
            m_list));
        v->addLayout(head);
        // The count and the total under the title: the column is narrow beside the stage, and
        // neither may be cut short.
        v->addWidget(m_figures);
        // The delegate asks these callbacks for what the model does not hold. Nothing is ever
        // selected in this tab, and busy reads m_busyIds live, so changing that set needs a
        // repaint of the viewport to show.
        CardHost host;
        host.busy = [this](const QString& id) { return m_busyIds.contains(id); };
        host.selected = [](const QString&) { return false; };
        host.imageUrl = [this](const std::optional<QString>& path) {
            return m_hub->api().listingImage(path).value_or(QString());
        };
        host.now = [this] { return m_hub->session().clock().now().toLocalTime(); };
        m_model = new OrderColumnModel(this);
        m_delegate = new OrderCardDelegate(OrderCardDelegate::Mode::row, host, this);
        m_rows = new OrderCardList(m_delegate, m_model, m_list);
        m_rows->setDragEnabled(false);
        m_rows->setAcceptDrops(false);
        connect(m_delegate, &OrderCardDelegate::opened, this,
                [this](const QString& id) { m_hub->go(StudioSection::orders, id); });
        // The signal carries only an id, so the order is looked up in the rows now shown; an id
        // that has left the model does nothing.
        connect(m_delegate, &OrderCardDelegate::actionPressed, this, [this](const QString& id) {
            for (const StudioOrder& o : m_model->orders())
                if (o.id == id)
                    rowAction(o);
        });
        v->addWidget(m_rows, 1);
        m_emptyOnAir = new ui::EmptyNote(
            ui::icon::shopping_bag, tr("Todavía no hay pedidos en este vivo"),
            tr("Cuando alguien compre mientras transmitís, el pedido aparece acá al "
               "instante."),
            nullptr, m_list);
        m_emptyPast = new ui::EmptyNote(
            ui::icon::shopping_bag, tr("Tu último vivo no tuvo pedidos"),
            tr("Los pedidos de tu próximo vivo aparecen acá mientras transmitís."), nullptr,
            m_list);
        v->addWidget(m_emptyOnAir, 1);
        v->addWidget(m_emptyPast, 1);
    }
    m_stack->addWidget(m_list);
    // Repaints the rows each minute without loading anything, so that whatever they draw from
    // host.now keeps up with the clock.
    auto* minute = new QTimer(this);
    connect(minute, &QTimer::timeout, this, [this] { m_rows->viewport()->update(); });
    minute->start(60000);
    // After the first frame: one load, then the 10-second poll.
    QTimer::singleShot(0, this, [this] {
        if (liveWindow(*m_hub))
            m_feed->start(false);
        scheduleSync();
    });
    // Runs directly rather than queued, so the page and state() are already set when the
    // constructor returns.
    syncNow();
}

LiveOrdersTab::~LiveOrdersTab() = default;

void LiveOrdersTab::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ui::Theme::of(this).colors.panel);
}

// Merges bursts: if the hub and the feed both report a change before the event loop turns, the
// second call finds the flag set and one syncNow() serves both.
void LiveOrdersTab::scheduleSync() {
    if (m_syncPending)
        return;
    m_syncPending = true;
    QTimer::singleShot(0, this, [this] { syncNow(); });
}

// The two texts join without a separator because both titles end in a space. They are written only
// in the "empty" and "rows" states, so in the others this returns what was last set.
QString LiveOrdersTab::headerText() const {
    return m_title->text() + m_figures->text();
}

QString LiveOrdersTab::state() const {
    return m_state;
}

// Chooses the page by priority: no window first, then loading or error, and these two only while
// there are no rows. With 3 rows on screen, a poll that is running or has failed leaves them in
// place and the state stays "rows". The flag is cleared first so that a change raised during the
// sync can queue another one.
void LiveOrdersTab::syncNow() {
    m_syncPending = false;
    const std::optional<LiveWindow> window = liveWindow(*m_hub);
    // A live may begin while the tab is open, so the feed is started here the first time a window
    // is seen.
    if (window && !m_feed->started())
        m_feed->start(false);
    QList<StudioOrder> rows = window ? liveRows(m_feed->orders(), *window) : QList<StudioOrder>();
    m_model->setOrders(rows);
    QWidget* shown = m_list;
    if (!window) {
        shown = m_none;
        m_state = QStringLiteral("none");
    } else if (rows.isEmpty() && m_feed->loading()) {
        shown = m_loading;
        m_state = QStringLiteral("loading");
    } else if (rows.isEmpty() && m_feed->error()) {
        shown = m_error;
        m_errorText->setText(*m_feed->error());
        m_state = QStringLiteral("error");
    } else {
        // Reached with rows, or with none once the feed is neither loading nor in error. An empty
        // list then picks its note by whether the window is on air.
        m_state = rows.isEmpty() ? QStringLiteral("empty") : QStringLiteral("rows");
        m_title->setText(window->onAir ? tr("Pedidos del vivo ") : tr("Pedidos del último vivo "));
        m_figures->setText(liveHeaderFigures(rows, m_hub->api().currency()));
        m_rows->setVisible(!rows.isEmpty());
        m_emptyOnAir->setVisible(rows.isEmpty() && window->onAir);
        m_emptyPast->setVisible(rows.isEmpty() && !window->onAir);
    }
    m_stack->setCurrentWidget(shown);
    m_rows->viewport()->update();
}

// Runs one action per order at a time; a second press on the same id returns at once, while other
// orders can run alongside. Both parameters are taken by value because the coroutine goes on after
// its caller has returned.
QCoro::Task<> LiveOrdersTab::runAction(QString id, std::function<QCoro::Task<bool>()> action) {
    if (m_busyIds.contains(id))
        co_return;
    QPointer<LiveOrdersTab> self(this);
    m_busyIds.insert(id);
    m_rows->viewport()->update();
    const bool changed = co_await action();
    // The tab may be destroyed while the action waits for a dialog or the network. After that no
    // member may be touched, not even to clear the busy mark.
    if (!self)
        co_return;
    m_busyIds.remove(id);
    m_rows->viewport()->update();
    if (changed)
        m_feed->load(false);
}

// An order awaiting payment opens on the orders page instead of running an action. For the rest, a
// status for which nextAction() returns an empty function does nothing.
void LiveOrdersTab::rowAction(const StudioOrder& o) {
    if (o.status == QLatin1String("pending_payment"))
        m_hub->go(StudioSection::orders, o.id);
    else if (auto action = nextAction(this, *m_hub, o))
        runAction(o.id, std::move(action));
}

} // namespace zo
