/*
 * Shows the orders board: the search and filters, the figures, a column per stage and the detail
 * of the selected order. User input and the feed's changed() alter the page's members and call
 * scheduleSync, which gathers them into one syncNow that brings the widgets up to date from the
 * feed and those members. Actions on an order go through columnAction to runAction, which marks
 * the order busy, waits, and reloads the feed if something changed. The coroutines hold a QPointer
 * to the page, since it may be closed while they wait.
 */
#include "pages/orders/orders_page.h"

#include "core/session.h"
#include "file_selector.h"
#include "hosted/clock.h"
#include "pages/orders/board_column.h"
#include "pages/orders/order_actions.h"
#include "pages/orders/order_column_model.h"
#include "pages/orders/order_detail.h"
#include "pages/orders/order_export.h"
#include "pages/orders/orders_feed.h"
#include "shell/studio_hub.h"
#include "shell/studio_scope.h"
#include "ui/kit/kit.h"
#include "url_launcher.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace zo {

namespace {

// From this width the figures stand in one row; below it they stand two by two. layoutWidths uses
// it too, because two rows leave less height to the board.
constexpr int kFiguresOneRow = 960;

char16_t figureIcon(int i) {
    // In the order in which orderFigures lists its figures: sales, average ticket, orders,
    // preparation time.
    static const char16_t icons[] = {ui::icon::payments, ui::icon::receipt_long,
                                     ui::icon::shopping_bag, ui::icon::schedule};
    return icons[i % 4];
}

} // namespace

OrdersPage::OrdersPage(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("OrdersPage"));
    StudioHub& hub = StudioScope::of(this, [this] {
        takeFocus();
        // Figures are asked for again only when the session is no longer the one they were loaded
        // for; while the first load still runs, no second one is started.
        if (m_feed->salesLoaded() && m_hub->sessionId() != m_feed->salesSession())
            m_feed->loadFigures();
        scheduleSync();
    });
    m_hub = &hub;
    // The period is worked out at each load, so a poll follows the current filters and the live's
    // current window. The page owns the feed as its parent.
    m_feed = new OrdersFeed(
        hub, [this] { return fetchDays(m_filters.days, liveWindow(*m_hub), now()); }, this);
    connect(m_feed, &OrdersFeed::changed, this, [this] {
        // The automatic choice is made once, when loading ends. Later polls leave the selection
        // alone, even if a new order arrives.
        if (!m_feed->loading() && !m_autoSelected) {
            m_autoSelected = true;
            if (!m_selectedId)
                m_selectedId = autoSelection(visible());
        }
        // The selected order may be outside the loaded period, for instance after a switch from 90
        // to 7 days; it is then looked up separately so that its detail can stay open.
        if (m_selectedId && !order(*m_selectedId) && !m_feed->loading())
            findOutside(*m_selectedId);
        scheduleSync();
    });
    build();
    takeFocus();
    // The relative times move once a minute.
    auto* minute = new QTimer(this);
    connect(minute, &QTimer::timeout, this, [this] {
        for (BoardColumn* c : std::as_const(m_columns))
            c->list()->viewport()->update();
    });
    minute->start(60000);
    // The first load waits for the event loop, so the feed reports back to a page that is fully
    // constructed.
    QTimer::singleShot(0, this, [this] { m_feed->start(true); });
    // Draws the loading state at once, without waiting for the feed.
    syncNow();
}

OrdersPage::~OrdersPage() = default;

QDateTime OrdersPage::now() const {
    // The session's clock, in local time; the export's file name takes its date from here.
    return m_hub->session().clock().now().toLocalTime();
}

// Picks up a request left in the hub: either the live filter or the id of an order to open.
void OrdersPage::takeFocus() {
    const std::optional<QString> focus = m_hub->takeFocus<QString>();
    if (!focus)
        return;
    // The request counts as a choice, so the automatic selection does not replace it when the
    // orders arrive.
    m_autoSelected = true;
    if (*focus == kOrdersLiveFocus) {
        if (!m_filters.liveOnly) {
            m_filters.liveOnly = true;
            m_feed->load(true);
        }
    } else {
        m_selectedId = *focus;
        // While the orders are loading, the lookup is left to the changed() handler, which knows
        // by then whether the list has the order.
        if (!m_feed->loading())
            findOutside(*focus);
    }
    scheduleSync();
}

QCoro::Task<> OrdersPage::findOutside(QString id) {
    // Nothing to ask when the order is loaded or already held from an earlier lookup. This also
    // stops each changed() from sending the same request again.
    if (order(id) || (m_outsideOrder && m_outsideOrder->id == id))
        co_return;
    QPointer<OrdersPage> self(this);
    const std::optional<StudioOrder> found = co_await m_feed->findOutside(id);
    if (!self)
        co_return;
    m_outsideOrder = found;
    // The user may have selected another order during the wait; the selection is cleared only if
    // it is still the one looked up.
    if (!found && m_selectedId == id) {
        m_selectedId.reset();
        ui::toast(this, tr("Ese pedido ya no está en tus últimos 180 días"), true);
    }
    scheduleSync();
}

// Answers a copy, because the feed replaces its list with the next load.
std::optional<StudioOrder> OrdersPage::order(const QString& id) const {
    for (const StudioOrder& o : m_feed->orders())
        if (o.id == id)
            return o;
    return std::nullopt;
}

std::optional<StudioOrder> OrdersPage::selectedOrder() const {
    if (!m_selectedId)
        return std::nullopt;
    // The loaded order comes first, since the polls keep it fresh; the one held from a lookup is
    // as old as that lookup.
    if (auto o = order(*m_selectedId))
        return o;
    if (m_outsideOrder && m_outsideOrder->id == *m_selectedId)
        return m_outsideOrder;
    return std::nullopt;
}

QList<StudioOrder> OrdersPage::visible() const {
    return visibleOrders(m_feed->orders(), m_filters, liveWindow(*m_hub), now());
}

BoardColumn* OrdersPage::column(OrderStage stage) const {
    for (BoardColumn* c : m_columns)
        if (c->stage() == stage)
            return c;
    return nullptr;
}

void OrdersPage::select(const std::optional<QString>& id) {
    // Set before the early return, so choosing nothing also counts as a choice: a detail closed by
    // the user is not reopened by the automatic selection.
    m_autoSelected = true;
    if (m_selectedId == id)
        return;
    m_selectedId = id;
    scheduleSync();
}

void OrdersPage::setFilters(const OrderFilters& filters) {
    // Delivery, payment and search only narrow the orders already loaded, so changing them needs
    // no request.
    const bool reload = filters.days != m_filters.days || filters.liveOnly != m_filters.liveOnly;
    // Must come before the load, which reads the days from m_filters through the feed's period
    // callback.
    m_filters = filters;
    if (reload)
        m_feed->load(true);
    scheduleSync();
}

void OrdersPage::build() {
    // The page scrolls as a whole when it is too low for the board to fill it.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pageScroll = new QScrollArea(this);
    m_pageScroll->setFrameShape(QFrame::NoFrame);
    m_pageScroll->setWidgetResizable(true);
    m_pageScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewports and their contents paint no background, so the one filled in paintEvent shows
    // through.
    m_pageScroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(m_pageScroll);
    content->setAutoFillBackground(false);
    m_pageScroll->setWidget(content);
    outer->addWidget(m_pageScroll);
    auto* root = new QVBoxLayout(content);
    root->setContentsMargins(24, 20, 24, 16);
    root->setSpacing(14);

    auto* search = new ui::SSearchField(tr("Buscar por cliente, pedido o producto..."),
                                        [this](const QString& text) {
                                            // Written straight into the filters, without
                                            // setFilters, as a search never needs a reload.
                                            m_filters.search = text;
                                            scheduleSync();
                                        });
    search->setObjectName(QStringLiteral("OrdersSearch"));
    m_search = search;
    m_filtersButton = new ui::SButton({.label = tr("Filtros"),
                                       .kind = ui::SButton::Kind::outline,
                                       .icon = ui::icon::tune,
                                       .height = 40,
                                       .fontSize = 13.5},
                                      [this] { openFilters(); });
    auto* menu = new QMenu(this);
    menu->addAction(tr("Actualizar"), this, [this] { refresh(); });
    menu->addAction(tr("Exportar CSV"), this, [this] { exportCsv(); });
    auto* more =
        new ui::IconButton(ui::icon::more_vert, tr("Más opciones"), {}, ui::IconButtonStyles::tool);
    more->setAction([more, menu] { menu->popup(more->mapToGlobal(QPoint(0, more->height()))); });
    root->addWidget(new ui::PageHeader(tr("Pedidos"),
                                       tr("Gestiona en tiempo real todos los pedidos de tu live."),
                                       {search, m_filtersButton, more}, this));

    m_figures = new QWidget(content);
    m_figuresGrid = new QGridLayout(m_figures);
    m_figuresGrid->setContentsMargins(0, 0, 0, 0);
    m_figuresGrid->setSpacing(12);
    root->addWidget(m_figures);

    auto* boardRow = new QHBoxLayout;
    boardRow->setSpacing(14);
    auto* boardHost = new QWidget(content);
    m_boardHost = boardHost;
    // Holds the loading panel, the failure panel and the board; syncNow picks the one shown.
    m_boardStack = new QStackedLayout(boardHost);
    m_loading = new ui::Loading(boardHost);
    m_boardStack->addWidget(m_loading);
    const LoadFailure failure = loadFailure(boardHost, 40, 13, [this] { m_feed->load(true); });
    m_failure = failure.widget;
    m_failureText = failure.reason;
    m_boardStack->addWidget(m_failure);
    m_boardScroll = new QScrollArea(boardHost);
    m_boardScroll->setFrameShape(QFrame::NoFrame);
    m_boardScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_boardScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_boardScroll->setWidgetResizable(true);
    auto* columns = new QWidget(m_boardScroll);
    columns->setAutoFillBackground(false);
    m_boardScroll->viewport()->setAutoFillBackground(false);
    auto* h = new QHBoxLayout(columns);
    h->setContentsMargins(0, 0, 0, 8);
    h->setSpacing(12);
    // The cards get callbacks instead of values, so each call answers from the page's state at
    // that moment.
    CardHost host;
    host.busy = [this](const QString& id) { return m_busyIds.contains(id); };
    host.selected = [this](const QString& id) { return m_selectedId == id; };
    host.imageUrl = [this](const std::optional<QString>& path) {
        return m_hub->api().listingImage(path).value_or(QString());
    };
    host.now = [this] { return now(); };
    for (OrderStage stage : kBoardStages) {
        auto* c = new BoardColumn(stage, host, columns);
        // A column takes a card only if it is the order's next stage, so a drag can neither skip a
        // stage nor go back, and an order with an action under way cannot be dropped.
        c->list()->accepts = [this, stage](const QString& id) {
            const auto o = order(id);
            return o && nextStage(*o) == stage && !m_busyIds.contains(id);
        };
        // move checks the stage again, because a poll may have changed the order since the drag
        // began.
        c->list()->dropped = [this, stage](const QString& id) { move(id, stage); };
        connect(c->delegate(), &OrderCardDelegate::opened, this,
                [this](const QString& id) { select(id); });
        connect(c->delegate(), &OrderCardDelegate::actionPressed, this, [this](const QString& id) {
            if (const auto o = order(id))
                columnAction(*o);
        });
        connect(c->delegate(), &OrderCardDelegate::handlePressed, this,
                [this](const QString& id, QPoint global) { openHandleMenu(id, global); });
        // The equal stretch shares the width evenly among the columns.
        h->addWidget(c, 1);
        m_columns.append(c);
    }
    m_boardScroll->setWidget(columns);
    m_boardStack->addWidget(m_boardScroll);
    boardRow->addWidget(boardHost, 1);
    m_detailHost = new QWidget(content);
    m_detailSlot = new QVBoxLayout(m_detailHost);
    m_detailSlot->setContentsMargins(0, 0, 0, 0);
    m_detailHost->hide();
    boardRow->addWidget(m_detailHost);
    root->addLayout(boardRow, 1);
    layoutWidths();
}

// Sets the sizes that depend on the page's own; runs once at the end of build and then on each
// resize.
void OrdersPage::layoutWidths() {
    const int w = width();
    const int detail = w >= 1600 ? 384 : w >= 1400 ? 346 : 320;
    // The board fills the page down to 640 high (540 with the figures in one row); below
    // that it keeps 440 and the page scrolls.
    const bool tall = height() >= (w >= kFiguresOneRow ? 540 : 640);
    // At 600 high, a page 1000 wide is tall (540 is enough) and one 900 wide is not (it needs
    // 640), so its board is held at 440. The 0 means no minimum.
    const int board = tall ? 0 : 440;
    m_boardHost->setMinimumHeight(board);
    // Equal minimum and maximum pin the height; QWIDGETSIZE_MAX lifts the limit again. The detail
    // beside it gets the same pair, so both stay level.
    m_boardHost->setMaximumHeight(tall ? QWIDGETSIZE_MAX : board);
    m_detailHost->setMinimumHeight(board);
    m_detailHost->setMaximumHeight(tall ? QWIDGETSIZE_MAX : board);
    m_detailHost->setFixedWidth(detail);
    // Three tenths of the width within 200 and 296: 800 gives 240, while 1200 would give 360 and
    // is cut to 296.
    m_search->setFixedWidth(std::clamp(w * 3 / 10, 200, 296));
    for (BoardColumn* c : std::as_const(m_columns))
        c->setMinimumWidth(228);
    m_figuresShown = false; // the grid may go from one row to two
    scheduleSync();
}

void OrdersPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    layoutWidths();
}

void OrdersPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ui::Theme::of(this).colors.background);
}

void OrdersPage::scheduleSync() {
    // Several requests within one turn of the event loop end in a single syncNow.
    if (m_syncPending)
        return;
    m_syncPending = true;
    QTimer::singleShot(0, this, [this] { syncNow(); });
}

void OrdersPage::syncNow() {
    // Cleared first, so a request made during this pass schedules another one instead of being
    // lost.
    m_syncPending = false;
    const QList<StudioOrder> shown = visible();
    // A search of only spaces does not count as a filter; the flag decides which text an empty
    // column shows.
    const bool filtered = !m_filters.search.trimmed().isEmpty() || m_filters.active() > 0;
    const QString currency = m_hub->api().currency();
    for (BoardColumn* c : std::as_const(m_columns)) {
        const QList<StudioOrder> stage = ordersInStage(shown, c->stage());
        bool holds = false;
        // Tells the column whether it holds the selected order.
        for (const StudioOrder& o : stage)
            holds = holds || o.id == m_selectedId;
        c->show(stage, filtered, currency, holds);
        c->list()->viewport()->update();
    }
    const int active = m_filters.active();
    m_filtersButton->setLabel(active > 0 ? tr("Filtros (%1)").arg(active) : tr("Filtros"));
    ui::SButton::Options o = m_filtersButton->options();
    o.kind = active > 0 ? ui::SButton::Kind::violetOutline : ui::SButton::Kind::outline;
    m_filtersButton->setOptions(o);

    QWidget* board = m_boardScroll;
    // The loading and failure panels appear only when there are no orders to show; after a failed
    // poll the board keeps the orders it had.
    if (m_feed->orders().isEmpty() && m_feed->loading())
        board = m_loading;
    else if (m_feed->orders().isEmpty() && m_feed->error()) {
        board = m_failure;
        m_failureText->setText(*m_feed->error());
    }
    m_boardStack->setCurrentWidget(board);
    syncFigures();
    syncDetail();
}

void OrdersPage::syncFigures() {
    FigureInputs in;
    in.hasSession = m_hub->sessionId().has_value();
    in.analyticsLoaded = m_feed->salesLoaded();
    in.sales = m_feed->sales();
    in.ordersLoading = m_feed->loading();
    // All the loaded orders, not the visible ones: search, delivery and payment do not alter the
    // preparation time, while the period does.
    in.orders = m_feed->orders();
    in.days = m_filters.days;
    in.now = now();
    in.marketCurrency = m_hub->api().currency();
    const QList<OrderFigure> figures = orderFigures(in);
    // Equal figures keep their tiles. layoutWidths clears m_figuresShown to force a rebuild, since
    // a new width may need a different grid.
    if (m_figuresShown && figures == m_shownFigures)
        return;
    m_shownFigures = figures;
    m_figuresShown = true;
    // takeAt hands the layout item to the caller and does not delete its widget, so both are
    // deleted here.
    while (QLayoutItem* item = m_figuresGrid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const bool oneRow = width() >= kFiguresOneRow;
    for (int i = 0; i < figures.size(); ++i) {
        const OrderFigure& f = figures[i];
        // With a change, the figure's line moves from the caption to the suffix, so it is not
        // shown twice.
        auto* tile = new ui::KpiTile({.icon = figureIcon(i),
                                      .value = f.value,
                                      .label = f.title,
                                      .caption = f.change ? QString() : f.caption,
                                      .delta = f.change,
                                      .deltaInvert = f.inverted,
                                      .suffix = f.change ? f.caption : QString()},
                                     m_figures);
        // The third figure (i = 2) goes to row 0, column 2 in one row, and to row 1, column 0 in
        // two.
        m_figuresGrid->addWidget(tile, oneRow ? 0 : i / 2, oneRow ? i : i % 2);
    }
}

void OrdersPage::syncDetail() {
    const std::optional<StudioOrder> selected = selectedOrder();
    const bool busy = selected && m_busyIds.contains(selected->id);
    // The panel is rebuilt only when the order, its busy state or the presence of a selection
    // changed, so a poll without news leaves it as the user has it.
    if (selected == m_detailOrder && busy == m_detailBusy &&
        (m_detail != nullptr) == selected.has_value())
        return;
    // The open delivery section is carried over to the new panel only for the same order; another
    // order does not inherit it.
    const bool sameOrder = selected && m_detailOrder && selected->id == m_detailOrder->id;
    const bool deliveryOpen = sameOrder && m_detail && m_detail->deliveryOpen();
    m_detailOrder = selected;
    m_detailBusy = busy;
    if (m_detail) {
        // Hidden at once, because deleteLater removes it only when control returns to the event
        // loop and the new panel takes its place before that.
        m_detail->hide();
        m_detail->deleteLater();
        m_detail = nullptr;
    }
    if (!selected) {
        m_detailHost->hide();
        return;
    }
    DetailHost host;
    host.close = [this] { select(std::nullopt); };
    // The id is captured by value, since the callback outlives `selected`.
    host.run = [this, id = selected->id](std::function<QCoro::Task<bool>(QWidget*)> action) {
        runAction(id, [this, action] { return action(this); });
    };
    const StudioOrder shown = *selected;
    host.primary = [this, shown] { columnAction(shown); };
    m_detail = new OrderDetail(*m_hub, *selected, busy, std::move(host), m_detailHost);
    m_detail->setDeliveryOpen(deliveryOpen);
    m_detailSlot->addWidget(m_detail);
    m_detailHost->show();
}

QCoro::Task<> OrdersPage::runAction(QString id, std::function<QCoro::Task<bool>()> action) {
    // One action at a time for each order; a second press while the first runs does nothing.
    if (m_busyIds.contains(id))
        co_return;
    QPointer<OrdersPage> self(this);
    // Marked before the wait and synced, so the card and the detail show the order as busy while
    // the action runs.
    m_busyIds.insert(id);
    scheduleSync();
    const bool changed = co_await action();
    if (!self)
        co_return;
    m_busyIds.remove(id);
    scheduleSync();
    // Only an action that reports a change reloads. The load is forced, so the result does not
    // have to wait for the next tick or for a poll under way.
    if (changed) {
        m_feed->load(true);
        m_feed->loadFigures();
    }
}

// The common path for the card's button, the detail's main button and a move. An order pending
// payment is only selected, which opens its detail; otherwise the next action runs, if there is
// one.
void OrdersPage::columnAction(const StudioOrder& o) {
    if (o.status == QLatin1String("pending_payment"))
        select(o.id);
    else if (auto action = nextAction(this, *m_hub, o))
        runAction(o.id, std::move(action));
}

bool OrdersPage::move(const QString& id, OrderStage to) {
    const std::optional<StudioOrder> o = order(id);
    // Checked here as well as in the column, because the menu also leads here and the order may
    // have moved on meanwhile. If the order still exists, a toast says why it cannot move.
    if (!o || nextStage(*o) != to) {
        if (o)
            ui::toast(this, whyNot(*o), true);
        return false;
    }
    select(id);
    columnAction(*o);
    // True means that the move was taken up, not that it succeeded: the action goes on after this
    // returns.
    return true;
}

void OrdersPage::openHandleMenu(const QString& id, QPoint global) {
    const std::optional<StudioOrder> o = order(id);
    if (!o)
        return;
    auto* menu = new QMenu(this);
    // A new menu is built for each press, so it frees itself when closed instead of piling up
    // under the page.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (const auto next = nextStage(*o)) {
        QString label = tr("Mover a Preparando");
        if (*next == OrderStage::shipped)
            label = o->deliveryMode == QLatin1String("pickup_point")
                        ? tr("Mover a Enviados (listo para retirar)")
                        : tr("Mover a Enviados");
        const OrderStage to = *next;
        // Captures the stage that the label names; if the order advances while the menu is open,
        // move refuses instead of taking it one stage further.
        menu->addAction(label, this, [this, id, to] { move(id, to); });
    } else {
        // Without a next stage, a disabled entry gives the reason in place of the move.
        menu->addAction(whyNot(*o))->setEnabled(false);
    }
    menu->addAction(tr("Ver detalle"), this, [this, id] { select(id); });
    const QString stored = o->number;
    menu->addAction(tr("Copiar número de pedido"), this,
                    [this, stored] { ui::copyText(this, stored, tr("Número de pedido copiado")); });
    menu->popup(global);
}

void OrdersPage::openFilters() {
    QPointer<OrdersPage> self(this);
    // The live's window is read once, so the toggle and its line agree for as long as the dialog
    // is open.
    const std::optional<LiveWindow> window = liveWindow(*m_hub);
    ui::showStudioDialog(
        this,
        [this, window](ui::StudioDialog* d) -> QWidget* {
            auto* body = new QWidget(d);
            auto* col = new QVBoxLayout(body);
            col->setContentsMargins(0, 0, 0, 0);
            col->setSpacing(8);
            // Adds a label and its dropdown. It captures by reference and is used only while the
            // body is built; the handlers passed in outlive it, so they capture `this` and no
            // locals.
            const auto choice = [&](const QString& label, const QString& value,
                                    const QList<ui::SDropdown::Item>& items,
                                    std::function<void(const QString&)> change) {
                col->addWidget(new ui::FieldLabel(label, false, body));
                col->addWidget(new ui::SDropdown({.value = value, .items = items, .name = label},
                                                 std::move(change), body));
            };
            choice(tr("Período"), QString::number(m_filters.days),
                   {{QStringLiteral("7"), tr("Últimos %1 días").arg(7)},
                    {QStringLiteral("30"), tr("Últimos %1 días").arg(30)},
                    {QStringLiteral("90"), tr("Últimos %1 días").arg(90)}},
                   [this](const QString& v) {
                       // Starts from the filters as they are at that moment, so choices made
                       // earlier in the same dialog are kept.
                       OrderFilters f = m_filters;
                       f.days = v.toInt();
                       setFilters(f);
                   });
            choice(tr("Entrega"), m_filters.delivery,
                   {{QStringLiteral("all"), tr("Todas")},
                    {QStringLiteral("home_delivery"), tr("Envío a domicilio")},
                    {QStringLiteral("pickup_point"), tr("Retiro en punto")}},
                   [this](const QString& v) {
                       OrderFilters f = m_filters;
                       f.delivery = v;
                       setFilters(f);
                   });
            choice(tr("Pago"), m_filters.payment,
                   {{QStringLiteral("all"), tr("Todos")},
                    {QStringLiteral("unpaid"), tr("Por pagar")},
                    {QStringLiteral("claimed"), tr("Pago informado")},
                    {QStringLiteral("paid"), tr("Pagado")}},
                   [this](const QString& v) {
                       OrderFilters f = m_filters;
                       f.payment = v;
                       setFilters(f);
                   });
            auto* live = new ui::ToggleRow(
                tr("Solo pedidos del vivo"), liveOnlyLine(window), m_filters.liveOnly,
                [this](bool on) {
                    OrderFilters f = m_filters;
                    f.liveOnly = on;
                    setFilters(f);
                },
                body);
            // Without a live the filter would leave the board empty, so the toggle cannot be used.
            live->setEnabled(window.has_value());
            col->addWidget(live);
            col->addWidget(new ui::SLink(
                tr("Limpiar filtros"),
                [this, d] {
                    OrderFilters f;
                    // The search is kept, because its field is on the page and would still show
                    // the text.
                    f.search = m_filters.search;
                    setFilters(f);
                    // Closes the dialog, whose dropdowns were built with the values from before
                    // the reset.
                    d->reject();
                },
                13, body));
            return body;
        },
        tr("Filtros"), 340);
}

QCoro::Task<> OrdersPage::exportCsv() {
    QPointer<OrdersPage> self(this);
    // Taken before the file dialog opens, so the file holds the orders visible at the click even
    // if a poll brings others meanwhile.
    const QList<StudioOrder> orders = visible();
    if (orders.isEmpty()) {
        ui::toast(this, tr("No hay pedidos para exportar con estos filtros"), true);
        co_return;
    }
    zolvo::platform::FileSelector* files = m_hub->services().files;
    // The service can be absent, in which case the user is told and nothing is written.
    if (!files) {
        ui::toast(this, tr("Este equipo no ofrece dónde guardar archivos"), true);
        co_return;
    }
    zolvo::platform::FileRequest request;
    request.title = tr("Exportar");
    request.filters = {{tr("CSV"), {QStringLiteral("*.csv")}}};
    request.suggestedName = exportName(now().date());
    // The selector answers on a later turn; its answer resumes this coroutine.
    struct Answer {
        bool done = false;
        QStringList paths;
        std::coroutine_handle<> waiter;
    };
    struct Await {
        std::shared_ptr<Answer> a;
        // If the answer came before the wait, the coroutine goes on without suspending; otherwise
        // await_suspend leaves its handle for the callback to resume.
        bool await_ready() const noexcept { return a->done; }
        void await_suspend(std::coroutine_handle<> h) noexcept { a->waiter = h; }
        QStringList await_resume() const { return a->paths; }
    };
    // Shared by the callback and the coroutine, so it lasts until both have let go of it.
    auto answer = std::make_shared<Answer>();
    files->saveFile(this, request, [answer](const QStringList& paths) {
        answer->paths = paths;
        // Paths and flag are set before the resume, because the coroutine reads the paths as soon
        // as it continues.
        answer->done = true;
        if (answer->waiter)
            answer->waiter.resume();
    });
    Await waiting{answer};
    const QStringList paths = co_await waiting;
    // No path means that no file was chosen; the export ends without a message.
    if (!self || paths.isEmpty())
        co_return;
    const QString path = withCsvSuffix(paths.first());
    const QByteArray bytes = ordersCsv(orders);
    // writeWhole returns its error as text, so it is thrown here for ui::attempt to see a failure.
    // The lambda is a coroutine that reads its captures from `op`, which therefore has to stay
    // alive until the wait below ends.
    ui::Operation op = [path, bytes]() -> QCoro::Task<void> {
        if (const auto error = writeWhole(path, bytes))
            throw std::runtime_error(error->toStdString());
        co_return;
    };
    co_await ui::attempt(this, op, tr("%1 pedidos exportados").arg(orders.size()));
}

QCoro::Task<> OrdersPage::refresh() {
    QPointer<OrdersPage> self(this);
    // Orders first, then figures, so the toast appears after both. It reports the orders' error
    // only; loadFigures keeps its failures to itself.
    co_await m_feed->load(true);
    if (!self)
        co_return;
    co_await m_feed->loadFigures();
    if (!self)
        co_return;
    if (m_feed->error())
        ui::toast(this, *m_feed->error(), true);
    else
        ui::toast(this, tr("Pedidos actualizados"));
}

} // namespace zo
