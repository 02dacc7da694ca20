/*
 * Shows the live's products as a featured card, a panel for the one on screen and a list of rows,
 * and runs their buttons. Controller changes, search text, catalogue loads and busy marks go
 * through scheduleSync, which merges them into one syncNow. That gathers the state into a Shown
 * snapshot and rebuilds the widgets only when it differs from the last one; between rebuilds a
 * timer rewrites just the time on screen. The actions are coroutines that hold the tab in a
 * QPointer wherever they use it after an await, and those that change a shown product keep its id
 * in m_busy meanwhile.
 */
#include "live_products_tab.h"

#include "catalog_actions.h"
#include "pick_products.h"

#include "catalog/catalog_text.h"
#include "pages/live/live_desk.h"
#include "shell/studio_hub.h"
#include "shell/studio_scope.h"
#include "studio/studio_controller.h"
#include "ui/kit/kit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace zo {

using liveproducts::Item;

namespace {

bool onAir(const StudioController& s) {
    return s.phase() == StudioPhase::onAir;
}

// The live page's desk above the tab, for the price-offer dialog it was given.
LiveDesk* deskAbove(QWidget* widget) {
    // Looks among the direct children of the widget and of each ancestor, so the desk is found
    // beside the tab's branch and need not be an ancestor itself. Null makes createOffer go to the
    // offers section instead.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* desk = w->findChild<LiveDesk*>(QString(), Qt::FindDirectChildrenOnly))
            return desk;
    }
    return nullptr;
}

QString priceText(const std::optional<Money>& price) {
    return price ? price->format() : QStringLiteral("—");
}

ui::Ink stockInk(qint64 stock) {
    switch (liveproducts::stockTone(stock)) {
    case liveproducts::StockTone::out:
        return &ui::Tokens::danger;
    case liveproducts::StockTone::low:
        return &ui::Tokens::warning;
    case liveproducts::StockTone::normal:
        break;
    }
    return &ui::Tokens::mutedText;
}

QWidget* figure(const QString& value, const QString& label) {
    auto* body = new QWidget;
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    l->addWidget(new ui::SText({.text = value, .size = 15, .weight = 800, .title = true}));
    l->addWidget(new ui::SText({.text = label, .size = 11, .color = &ui::Tokens::mutedText}));
    return new ui::Card(body, {.padding = 8, .color = &ui::Tokens::inset});
}

} // namespace

LiveProductsTab::LiveProductsTab(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("liveProductsTab"));
    StudioHub& hub = StudioScope::of(this, [this] { scheduleSync(); });
    m_hub = &hub;
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(10);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    m_searchField = new ui::SSearchField(tr("Buscar productos..."), [this](const QString& text) {
        m_search = text.trimmed();
        scheduleSync();
    });
    top->addWidget(m_searchField, 1);
    auto* add = new ui::SButton(
        {.label = tr("Agregar producto"), .icon = ui::icon::add, .height = 40, .fontSize = 13},
        [this] { addProducts(); });
    add->setObjectName(QStringLiteral("addToLive"));
    top->addWidget(add);
    root->addLayout(top);
    m_column = new QVBoxLayout;
    m_column->setContentsMargins(0, 0, 0, 0);
    root->addLayout(m_column, 1);
    connect(&hub.studio(), &StudioController::changed, this, &LiveProductsTab::scheduleSync);
    // The time on screen counts every second while a product is shown.
    m_clockTick = new QTimer(this);
    m_clockTick->setInterval(1000);
    // m_clock is null while no product is shown on screen, because build clears it and only
    // onScreenPanel sets it.
    connect(m_clockTick, &QTimer::timeout, this, [this] {
        if (m_clock)
            m_clock->setText(pinnedClock());
    });
    m_clockTick->start();
    // QCoro tasks start at once, so unless the load finishes immediately m_catalogueLoading is
    // already set when syncNow below asks whether the catalogue is stale.
    loadCatalogue();
    syncNow();
}

void LiveProductsTab::paintEvent(QPaintEvent*) {}

// Any number of calls before the event loop comes round give a single syncNow: three changes in
// one handler cost one comparison and at most one rebuild. The timer is bound to this tab, so it
// does not fire once the tab is destroyed.
void LiveProductsTab::scheduleSync() {
    if (m_syncPending)
        return;
    m_syncPending = true;
    QTimer::singleShot(0, this, [this] { syncNow(); });
}

std::optional<QString> LiveProductsTab::featuredId() const {
    const auto f = liveproducts::featured(m_shown.items, m_shown.queued);
    return f ? std::optional<QString>(f->id) : std::nullopt;
}

// The text on the product's state button, or an empty string for an id not in the tab. The order
// of the tests matches featuredCard and row and has to stay in step with them: pinned wins over
// queued, and only an idle product distinguishes the featured card's longer wording from a row's.
QString LiveProductsTab::stateLabel(const QString& id) const {
    for (const Item& i : m_shown.items) {
        if (i.id != id)
            continue;
        if (i.pinned)
            return tr("Ocultar");
        if (m_shown.queued == id)
            return tr("En cola");
        return featuredId() == id ? tr("Mostrar en vivo") : tr("Mostrar");
    }
    return {};
}

void LiveProductsTab::syncNow() {
    // Cleared first, so a change reported while this runs can schedule another pass.
    m_syncPending = false;
    const StudioController& s = m_hub->studio();
    Shown next;
    next.onAir = onAir(s);
    next.items =
        liveproducts::items(next.onAir, s.liveProducts(), s.listings(), s.chosenIds(), m_catalogue);
    next.search = m_search;
    next.busy = m_busy;
    next.starting = s.starting();
    next.queued = s.queuedPin();
    next.stats = s.productStats();
    next.viewers = s.liveState() ? s.liveState()->viewerCount : 0;
    next.catalogueVersion = m_catalogueVersion;
    // Deferred to the event loop, so a load never starts in the middle of a sync. m_lastLoad moves
    // on after failed loads too, so the check sees the time of the latest attempt, not of the
    // latest success.
    if (liveproducts::catalogueStale(next.items, m_catalogue, m_catalogueLoading, m_lastLoad,
                                     QDateTime::currentDateTime()))
        QTimer::singleShot(0, this, [this] { loadCatalogue(); });
    // m_built covers the first pass: with no products and nothing going on, the snapshot may equal
    // the initial m_shown, and without the flag the empty note would not be built.
    if (m_built && next == m_shown) {
        // Only the time on screen moves: the pill alone is redrawn.
        if (m_clock)
            m_clock->setText(pinnedClock());
        return;
    }
    // Stored before build, which reads m_shown throughout, as do the helpers it calls.
    m_shown = next;
    m_built = true;
    build();
}

// Time since the first pinned item went on screen, or a dash when nothing is pinned or its start
// is unknown. The start comes from the snapshot and only the current time moves: pinned at
// 20:00:00 and read at 20:01:05, it passes 65000 ms to ui::clock.
QString LiveProductsTab::pinnedClock() const {
    for (const Item& i : m_shown.items) {
        if (!i.pinned)
            continue;
        const auto stats = m_shown.stats.constFind(i.id);
        if (stats == m_shown.stats.cend() || !stats->pinnedAt)
            return QStringLiteral("—");
        return ui::clock(
            std::chrono::milliseconds(stats->pinnedAt->msecsTo(QDateTime::currentDateTime())));
    }
    return QStringLiteral("—");
}

// Reads the product list, one load at a time; a call during a running load does nothing. A failed
// read keeps the previous catalogue, so known covers and descriptions stay.
QCoro::Task<> LiveProductsTab::loadCatalogue() {
    if (m_catalogueLoading)
        co_return;
    QPointer<LiveProductsTab> self(this);
    m_catalogueLoading = true;
    ++m_loads;
    QList<StudioProduct> list;
    bool ok = true;
    try {
        auto reading = m_hub->api().products();
        list = co_await std::move(reading);
    } catch (...) {
        ok = false;
    }
    // Has to come before any member is touched: the tab may have been destroyed during the read.
    if (!self)
        co_return;
    m_catalogueLoading = false;
    m_lastLoad = QDateTime::currentDateTime();
    if (ok) {
        liveproducts::Catalogue next;
        for (const StudioProduct& p : list)
            next.insert(p.id, p);
        // The version goes up only when something differs, so reloading the same products causes
        // no rebuild. It is part of the snapshot because a new description or cover may not show
        // in the items, and syncNow would miss it.
        if (next != m_catalogue) {
            m_catalogue = std::move(next);
            ++m_catalogueVersion;
        }
    }
    scheduleSync();
}

// The catalogue's cover comes first; a product missing there or without a cover uses the image
// path in the live's stats. With neither, the result is an empty URL.
QString LiveProductsTab::picture(const QString& id) const {
    const auto known = m_catalogue.constFind(id);
    if (known != m_catalogue.cend() && known->cover())
        return m_hub->api().listingImage(known->cover()).value_or(QString());
    const auto stats = m_shown.stats.constFind(id);
    if (stats != m_shown.stats.cend() && stats->imagePath)
        return m_hub->api().listingImage(stats->imagePath).value_or(QString());
    return {};
}

// Replaces the whole content with widgets made from m_shown. Call it only after the snapshot is
// stored.
void LiveProductsTab::build() {
    if (m_content) {
        // Hidden at once so the old content takes no room beside the new. deleteLater keeps it
        // alive until control is back in the event loop, so a handler of one of its buttons can
        // still return normally.
        m_content->hide();
        m_content->deleteLater();
    }
    // The pill belongs to the old content; left set, the timer would write to a deleted widget.
    m_clock = nullptr;
    m_content = new QWidget;
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_column->addWidget(m_content, 1);
    if (m_shown.items.isEmpty()) {
        auto* note = new ui::EmptyNote(
            ui::icon::inventory_2,
            m_shown.onAir ? tr("Sin productos en el vivo") : tr("Todavía no elegiste productos"),
            m_shown.starting
                ? tr("Cargando tus productos…")
                : tr("Agregá productos aprobados para mostrarlos mientras transmitís."),
            new ui::SButton({.label = tr("Agregar producto"),
                             .icon = ui::icon::add,
                             .height = 40,
                             .fontSize = 13},
                            [this] { addProducts(); }));
        note->setObjectName(QStringLiteral("noLiveProducts"));
        column->addWidget(note, 1);
        return;
    }
    // Dereferenced below without a test: the early return above leaves only non-empty lists, for
    // which a featured item is expected.
    const auto featured = liveproducts::featured(m_shown.items, m_shown.queued);
    column->addWidget(featuredCard(*featured));
    column->addWidget(onScreenPanel());
    // The number counts the whole live, including the featured product, and ignores the search:
    // with 8 products and 2 matches it still reads 8.
    auto* heading = new QHBoxLayout;
    heading->addWidget(
        new ui::SText({.text = tr("Todos los productos (") + QString::number(m_shown.items.size()) +
                               QLatin1Char(')'),
                       .size = 14,
                       .weight = 800}),
        1);
    heading->addWidget(new ui::SLink(
        tr("Ver todos"), [this] { m_hub->go(StudioSection::products); }, 13));
    column->addLayout(heading);
    const QList<Item> rows = liveproducts::visibleRows(m_shown.items, m_shown.search, featured->id);
    if (rows.isEmpty()) {
        column->addWidget(new ui::SText(
            {.text = tr("Ningún producto del vivo coincide con «") + m_shown.search + tr("»."),
             .size = 13,
             .color = &ui::Tokens::mutedText,
             .wrap = true}));
    }
    for (const Item& item : rows)
        column->addWidget(row(item));
    column->addStretch(1);
}

QWidget* LiveProductsTab::menuButton(const Item& item, bool withOffer) {
    // Id and flags are copied because the action runs long after `item`, a reference into the
    // snapshot or a local of build, may be gone.
    const QString id = item.id;
    const bool busy = m_shown.busy.contains(id);
    const bool priced = item.price.has_value();
    auto* button = new ui::SquareButton(ui::icon::more_vert, tr("Más acciones"), {},
                                        ui::SButton::Kind::outline, 32);
    // The action needs the button's position, so it is set once the button exists and reaches it
    // through a guarded pointer.
    QPointer<ui::SquareButton> guard(button);
    button->setAction([this, guard, id, busy, priced, withOffer] {
        if (!guard)
            return;
        // The menu's parent is the tab, not the button, so a rebuild that deletes the button
        // leaves an open menu usable. It deletes itself on closing.
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        QAction* remove =
            menu->addAction(tr("Quitar del live"), this, [this, id] { removeItem(id); });
        // `busy` dates from the build, which is enough for a newly opened menu because a change in
        // m_busy alters the snapshot and redraws the button.
        remove->setEnabled(!busy);
        // The featured card passes false since it has an offer button of its own; a product
        // without a price gets no entry.
        if (withOffer && priced)
            menu->addAction(tr("Crear oferta"), this, [this, id] { createOffer(id); });
        menu->addAction(tr("Ver en Productos"), this, [this, id] { openInProducts(id); });
        menu->popup(guard->mapToGlobal(QPoint(0, guard->height())));
    });
    return button;
}

QWidget* LiveProductsTab::featuredCard(const Item& item) {
    auto* body = new QWidget;
    auto* l = new QHBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    l->addWidget(new ui::NetImage({.url = picture(item.id),
                                   .width = 118,
                                   .height = 118,
                                   .radius = 12,
                                   .fit = ui::NetImage::Fit::cover,
                                   .background = &ui::Tokens::inset}),
                 0, Qt::AlignTop);
    auto* right = new QVBoxLayout;
    right->setSpacing(6);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(
        new ui::SText({.text = item.title, .size = 15, .weight = 800, .wrap = true, .maxLines = 2}),
        1);
    titleRow->addWidget(menuButton(item, false), 0, Qt::AlignTop);
    right->addLayout(titleRow);
    // The description comes from the catalogue alone, so until the product is loaded there the
    // card simply has none.
    const auto known = m_catalogue.constFind(item.id);
    if (known != m_catalogue.cend() && !known->description.trimmed().isEmpty())
        right->addWidget(new ui::SText(
            {.text = known->description.trimmed(), .size = 12.5, .color = &ui::Tokens::mutedText}));
    auto* priceRow = new QHBoxLayout;
    priceRow->addWidget(new ui::SText({.text = priceText(item.price), .size = 16, .weight = 800}));
    if (item.stock)
        priceRow->addWidget(new ui::StockChip({.quantity = int(*item.stock)}));
    priceRow->addStretch(1);
    right->addLayout(priceRow);
    const QString id = item.id;
    const bool busy = m_shown.busy.contains(id);
    ui::SButton::Options state{.height = 36, .busy = busy, .fontSize = 13};
    // Pinned, then queued, then idle: the same order pressState uses to decide what a press does.
    // Changing one without the other would make the label promise a different action.
    if (item.pinned) {
        state.label = tr("Ocultar");
        state.kind = ui::SButton::Kind::outline;
        state.icon = ui::icon::visibility;
    } else if (m_shown.queued == id) {
        state.label = tr("En cola");
        state.kind = ui::SButton::Kind::soft;
        state.icon = ui::icon::schedule;
        state.tooltip = tr("Se muestra apenas salgas en vivo. Tocá para cancelar.");
    } else {
        state.label = tr("Mostrar en vivo");
        state.icon = ui::icon::videocam;
    }
    auto* stateButton = new ui::SButton(state, [this, id] { pressState(id); });
    stateButton->setObjectName(QStringLiteral("featuredState"));
    // Without a price the action is empty, which disables the button.
    auto* offer = new ui::SButton({.label = tr("Crear oferta"),
                                   .kind = ui::SButton::Kind::outline,
                                   .icon = ui::icon::local_offer,
                                   .height = 36,
                                   .fontSize = 13},
                                  item.price ? ui::SButton::Action([this, id] { createOffer(id); })
                                             : ui::SButton::Action{});
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(stateButton);
    buttons->addWidget(offer);
    buttons->addStretch(1);
    right->addLayout(buttons);
    right->addStretch(1);
    l->addLayout(right, 1);
    auto* card = new ui::Card(body, {.padding = 12});
    card->setObjectName(QStringLiteral("featuredProduct"));
    return card;
}

QWidget* LiveProductsTab::onScreenPanel() {
    auto* body = new QWidget;
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    l->addWidget(
        new ui::SText({.text = tr("Producto mostrado ahora"), .size = 13.5, .weight = 800}));
    // A copy of the first pinned item; at most one is displayed even if several were marked.
    std::optional<Item> pinned;
    for (const Item& i : m_shown.items) {
        if (i.pinned) {
            pinned = i;
            break;
        }
    }
    // Being on air is required as well: off air the hint is shown even if an item is marked as
    // pinned.
    if (!m_shown.onAir || !pinned) {
        l->addWidget(new ui::SText(
            {.text =
                 m_shown.onAir
                     ? tr("Ninguno en pantalla. Tocá «Mostrar» en un producto para ponerlo "
                          "frente a tus espectadores.")
                     : tr("Al salir en vivo vas a ver acá el producto en pantalla, cuánto tiempo "
                          "lleva y cuántos lo compraron."),
             .size = 12.5,
             .color = &ui::Tokens::mutedText,
             .wrap = true}));
    } else {
        auto* top = new QHBoxLayout;
        top->setSpacing(10);
        top->addWidget(new ui::NetImage({.url = picture(pinned->id),
                                         .width = 44,
                                         .height = 44,
                                         .radius = 8,
                                         .background = &ui::Tokens::inset}));
        top->addWidget(new ui::SText({.text = pinned->title, .size = 13.5, .weight = 700}), 1);
        top->addWidget(new ui::SPill(
            {.text = tr("En pantalla"), .color = &ui::Tokens::live, .dot = true, .size = 11.5}));
        auto* clock = new ui::SPill({.text = pinnedClock(),
                                     .color = &ui::Tokens::mutedText,
                                     .icon = ui::icon::timer,
                                     .size = 11.5});
        clock->setToolTip(tr("Tiempo en pantalla"));
        clock->setObjectName(QStringLiteral("timeOnScreen"));
        // Hands the pill to the one-second timer, which then updates it without a rebuild.
        m_clock = clock;
        top->addWidget(clock);
        l->addLayout(top);
        // value() yields default stats when the live has none for this product yet, so the figures
        // can be built without a test.
        const auto stats = m_shown.stats.value(pinned->id);
        auto* figures = new QHBoxLayout;
        figures->setSpacing(8);
        figures->addWidget(figure(ui::compact(m_shown.viewers), tr("Espectadores")), 1);
        figures->addWidget(figure(ui::compact(stats.carts), tr("Agregaron al carrito")), 1);
        figures->addWidget(figure(ui::compact(stats.purchases), tr("Compras")), 1);
        l->addLayout(figures);
    }
    auto* card = new ui::Card(body, {.padding = 12, .color = &ui::Tokens::inset});
    card->setObjectName(QStringLiteral("onScreen"));
    return card;
}

QWidget* LiveProductsTab::row(const Item& item) {
    auto* body = new QWidget;
    auto* l = new QHBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);
    l->addWidget(new ui::NetImage({.url = picture(item.id),
                                   .width = 44,
                                   .height = 44,
                                   .radius = 8,
                                   .background = &ui::Tokens::inset}));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new ui::SText({.text = item.title, .size = 13, .weight = 700}));
    auto* line = new QHBoxLayout;
    line->setSpacing(10);
    line->addWidget(new ui::SText({.text = priceText(item.price), .size = 12.5}));
    // Unknown stock leaves the text out, while a known zero is still written.
    if (item.stock)
        line->addWidget(new ui::SText({.text = tr("Stock: ") + QString::number(*item.stock),
                                       .size = 12,
                                       .color = stockInk(*item.stock)}));
    line->addStretch(1);
    texts->addLayout(line);
    l->addLayout(texts, 1);
    const QString id = item.id;
    ui::SButton::Options state{.height = 32, .busy = m_shown.busy.contains(id), .fontSize = 12.5};
    // Same order of cases as the featured card, with a shorter idle label and no icons.
    if (item.pinned) {
        state.label = tr("Ocultar");
        state.kind = ui::SButton::Kind::outline;
    } else if (m_shown.queued == id) {
        state.label = tr("En cola");
        state.kind = ui::SButton::Kind::soft;
        state.tooltip = tr("Se muestra apenas salgas en vivo. Tocá para cancelar.");
    } else {
        state.label = tr("Mostrar");
    }
    auto* stateButton = new ui::SButton(state, [this, id] { pressState(id); });
    stateButton->setObjectName(QStringLiteral("rowState"));
    l->addWidget(stateButton);
    l->addWidget(menuButton(item, true));
    auto* card = new ui::Card(body, {.padding = 10});
    card->setObjectName(QStringLiteral("liveProductRow"));
    return card;
}

// Shows or hides a product with its button busy meanwhile, then toasts `success` or the error.
// When hiding, unpin takes no id, so `id` serves only as the busy mark. The parameters are by
// value because the coroutine outlives the caller's references.
QCoro::Task<> LiveProductsTab::run(QString id, QString success, bool hide) {
    QPointer<LiveProductsTab> self(this);
    m_busy.insert(id);
    scheduleSync();
    StudioController* s = &m_hub->studio();
    // Empty means the step succeeded; otherwise it holds the text to show.
    std::optional<QString> error;
    if (hide) {
        auto step = s->unpin();
        error = co_await std::move(step);
    } else {
        auto step = s->show(id);
        error = co_await std::move(step);
    }
    // With the tab gone, m_busy no longer exists either, so there is nothing to unmark.
    if (!self)
        co_return;
    m_busy.remove(id);
    ui::toast(this, error ? *error : success, error.has_value());
    scheduleSync();
}

QCoro::Task<> LiveProductsTab::pressState(QString id) {
    // Stops a second press that arrives before the busy state is drawn.
    if (m_busy.contains(id))
        co_return;
    StudioController& s = m_hub->studio();
    std::optional<Item> item;
    for (const Item& i : m_shown.items) {
        if (i.id == id)
            item = i;
    }
    // The product may have left the live since the button was built.
    if (!item)
        co_return;
    if (item->pinned) {
        auto hiding = run(id, tr("«") + item->title + tr("» ya no está en pantalla."), true);
        co_await std::move(hiding);
        co_return;
    }
    // Asks the controller, not the snapshot, so a queue change that has not been drawn yet is
    // respected. Cancelling has nothing to await, hence no busy mark.
    if (s.queuedPin() == id) {
        s.cancelQueuedPin();
        co_return;
    }
    // Chosen before the step starts, so the wording follows the state at the press: on air it says
    // the product is being shown, off air that it will appear once the live begins.
    const QString success = onAir(s)
                                ? tr("Mostrando «") + item->title + tr("» en el vivo.")
                                : tr("«") + item->title + tr("» se muestra apenas salgas en vivo.");
    auto showing = run(id, success, false);
    // Do not use the tab after this await: run also returns when the tab has been destroyed.
    co_await std::move(showing);
}

QCoro::Task<> LiveProductsTab::removeItem(QString id) {
    QPointer<LiveProductsTab> self(this);
    QString title;
    // Looked up before the removal, as the product may no longer be in the list afterwards.
    for (const Item& i : m_shown.items) {
        if (i.id == id)
            title = i.title;
    }
    StudioController& s = m_hub->studio();
    m_busy.insert(id);
    scheduleSync();
    // Off air, a queued product is taken out of the queue first, so that it does not remain
    // waiting to be shown once it has left the live.
    if (!onAir(s) && s.queuedPin() == id)
        s.cancelQueuedPin();
    // This helper toasts the outcome itself, so unlike run nothing is announced here.
    auto removing = removeFromLive(this, id, title);
    co_await std::move(removing);
    if (!self)
        co_return;
    m_busy.remove(id);
    scheduleSync();
}

QCoro::Task<> LiveProductsTab::createOffer(QString id) {
    // With a live desk nearby the offer dialog opens over the live page, and the desk makes the
    // draft. Otherwise the draft built below travels to the offers section.
    if (LiveDesk* desk = deskAbove(this)) {
        auto opening = desk->openPriceOffer(desk->priceOfferDraft(id));
        co_await std::move(opening);
        co_return;
    }
    // These defaults remain if the id is no longer in the tab: no price and a generic title.
    PriceOfferDraft draft{id, std::nullopt, tr("Producto")};
    for (const Item& i : m_shown.items) {
        if (i.id == id) {
            draft.price = i.price;
            draft.title = i.title;
        }
    }
    m_hub->go(StudioSection::offers, draft);
}

void LiveProductsTab::openInProducts(const QString& id) {
    m_hub->go(StudioSection::products, id);
}

QCoro::Task<> LiveProductsTab::addProducts() {
    QPointer<LiveProductsTab> self(this);
    StudioController* s = &m_hub->studio();
    s->loadListings();
    QSet<QString> inTab;
    for (const Item& i : m_shown.items)
        inTab.insert(i.id);
    // The builder gets copies and the hub pointer, not `this`, so it does not depend on the tab's
    // members.
    const liveproducts::Catalogue catalogue = m_catalogue;
    StudioHub* hub = m_hub;
    ui::DialogBuilder builder = [hub, catalogue, inTab](ui::StudioDialog* dialog) {
        return new PickProducts(*hub, catalogue, inTab, dialog);
    };
    auto showing = ui::showStudioDialog(this, builder, tr("Agregar productos al vivo"), 560,
                                        tr("Sólo aparecen tus productos aprobados y activos."));
    const QVariant result = co_await std::move(showing);
    const QStringList ids = result.toStringList();
    // A result that holds no list converts to an empty one, so closing the dialog without a choice
    // ends here.
    if (!self || ids.isEmpty())
        co_return;
    QStringList errors;
    // Products are added one after another in the order returned, and a failure does not stop the
    // rest. If the tab is closed meanwhile, the remaining ones are not added.
    for (const QString& id : ids) {
        auto adding = s->setInLive(id, true);
        const std::optional<QString> error = co_await std::move(adding);
        if (!self)
            co_return;
        // Equal messages are kept once: five products refused for the same reason give one
        // sentence in the toast, not five.
        if (error && !errors.contains(*error))
            errors.append(*error);
    }
    // Any error replaces the success text: with three chosen and one refused, only the reason is
    // shown though two were added.
    if (!errors.isEmpty())
        ui::toast(this, errors.join(QStringLiteral(" · ")), true);
    else
        ui::toast(this, liveproducts::addedText(int(ids.size()), onAir(*s)));
}

} // namespace zo
