/*
 * Shows the offers of a live session as figures, tabs, a searchable table and a detail column, and
 * lets the seller answer them singly or in bulk. Clicks, keys and feed changes alter the page's
 * state and call scheduleSync(), which gathers them into one sync() on the next turn. sync() picks
 * the body, has buildBody() create its widgets when it changes, and then syncBoard() brings them
 * up to date from the feed's board. answer() and bulk() are coroutines that mark rows busy, send
 * the answers and refresh the feed. The page can be destroyed while they wait, so they check a
 * guarded pointer after each wait.
 */
#include "offers_page.h"

#include "offer_detail.h"
#include "offer_dialogs.h"
#include "offer_rows.h"
#include "offer_widgets.h"

#include "offers/offer_list_model.h"
#include "offers/offers_feed.h"
#include "pages/live/live_desk.h"
#include "shell/studio_hub.h"
#include "shell/studio_scope.h"
#include "ui/kit/kit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace zo {

using offerui::clearLayout;
using ui::SButton;
using ui::SText;
using ui::Tokens;

namespace {

// The enum's value serves as index into the counts and sums and as the tab strip's index. The
// strip maps an index back through kOfferTabs, so that list has to keep the order of the enum's
// values.
int tabIndex(OfferTab tab) {
    return int(tab);
}

char16_t tabIcon(OfferTab tab) {
    switch (tab) {
    case OfferTab::pending:
        return ui::icon::schedule;
    case OfferTab::accepted:
        return ui::icon::check_circle;
    case OfferTab::rejected:
        return ui::icon::cancel;
    case OfferTab::automated:
        return ui::icon::settings;
    }
    return ui::icon::schedule;
}

ui::Ink tabInk(OfferTab tab) {
    switch (tab) {
    case OfferTab::pending:
        return &Tokens::warning;
    case OfferTab::accepted:
        return &Tokens::success;
    case OfferTab::rejected:
        return &Tokens::danger;
    case OfferTab::automated:
        break;
    }
    return &Tokens::accent;
}

} // namespace

OffersPage::OffersPage(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("offersPage"));
    StudioHub& hub = StudioScope::of(this, [this] { scheduleSync(); });
    m_hub = &hub;
    // Only the id is kept here. The offers may not have arrived yet, so takeFocus() looks it up on
    // each sync until it is found or the feed has loaded without it.
    if (const std::optional<OfferFocus> focus = hub.takeFocus<OfferFocus>())
        m_focus = focus->offerId;
    // Taken out of the hub now but opened at the end of the constructor, a turn later, when the
    // page is built and its first sync is done.
    const std::optional<PriceOfferDraft> draft = hub.takeFocus<PriceOfferDraft>();
    m_feed = new OffersFeed(hub, this);
    connect(m_feed, &OffersFeed::changed, this, &OffersPage::scheduleSync);

    m_columns = new QHBoxLayout(this);
    m_columns->setContentsMargins(28, 24, 28, 24);
    m_columns->setSpacing(20);
    auto* main = new QWidget;
    m_main = new QVBoxLayout(main);
    m_main->setContentsMargins(0, 0, 0, 0);
    m_main->setSpacing(14);
    m_columns->addWidget(main, 1);
    m_detailBox = new QWidget;
    m_detailBox->setLayout(new QVBoxLayout);
    m_detailBox->layout()->setContentsMargins(0, 0, 0, 0);
    m_detailBox->hide();
    m_columns->addWidget(m_detailBox);

    auto* stats = new SButton({.label = tr("Estadísticas"),
                               .kind = SButton::Kind::outline,
                               .icon = ui::icon::bar_chart,
                               .height = 40},
                              [this] {
                                  const std::optional<LiveSessionSummary> s = m_feed->session();
                                  // A QCoro task starts running when it is called and goes on
                                  // after its Task object is gone, so the dialog's coroutine does
                                  // not end with this handler. The same holds for the other tasks
                                  // dropped on this page.
                                  QCoro::Task<> d = showOfferStats(this, m_feed->board(),
                                                                   s ? s->title : QString());
                                  Q_UNUSED(d);
                              });
    auto* rules = new SButton({.label = tr("Reglas de ofertas"),
                               .kind = SButton::Kind::outline,
                               .icon = ui::icon::tune,
                               .height = 40},
                              [this] {
                                  QCoro::Task<> d = showOfferRules(this);
                                  Q_UNUSED(d);
                              });
    m_reconnecting = new ui::SPill({.text = tr("Reconectando…"), .color = &Tokens::warning});
    m_reconnecting->hide();
    // The header must stay the first item of m_main: buildBody() removes everything from index 1
    // on and leaves index 0 in place.
    m_main->addWidget(new ui::PageHeader(
        tr("Ofertas"), tr("Gestiona las negociaciones en tiempo real y convierte más ventas."),
        {m_reconnecting, stats, rules}));
    // The rows' "Hace 5 min" ages: the visible rows are repainted once a minute, whatever the
    // polls bring.
    auto* ages = new QTimer(this);
    ages->setInterval(60000);
    connect(ages, &QTimer::timeout, this, [this] {
        if (m_table && m_table->isVisible())
            m_table->viewport()->update();
    });
    ages->start();
    // A poll's new first row rebuilds the detail that follows it: that is done on a turn of its
    // own, after the list has been redrawn, so that the window answers in between.
    m_detailLater = new QTimer(this);
    m_detailLater->setSingleShot(true);
    m_detailLater->setTimerType(Qt::PreciseTimer);
    m_detailLater->setInterval(1);
    // Each deferred sync restarts this timer, so a burst of them fills the detail once. The body
    // may have changed before it fires, and syncDetail() reads m_model without a check, hence the
    // test here.
    connect(m_detailLater, &QTimer::timeout, this, [this] {
        if (m_body == Body::board && m_model)
            syncDetail(m_feed->board() ? m_feed->board()->offers : QList<StudioOffer>());
    });
    // The first sync runs at once, detail included, so the page does not start out empty for a
    // turn.
    syncNow();
    if (draft)
        QTimer::singleShot(0, this, [this, d = *draft] {
            QCoro::Task<> opening = openPriceOffer(this, d);
            Q_UNUSED(opening);
        });
}

// The feed is a child of the page and is still alive here; the QWidget destructor deletes it only
// after this body has run.
OffersPage::~OffersPage() {
    m_feed->dispose();
}

// Several changes within one turn, say a new tab and a feed change, end in a single sync. The page
// is the timer's context, so a queued sync is dropped when the page is destroyed.
void OffersPage::scheduleSync() {
    if (m_syncPending)
        return;
    m_syncPending = true;
    QTimer::singleShot(0, this, [this] { sync(true); });
}

// The selection is left alone: syncDetail() looks the selected offer up in the whole board, so its
// detail stays open when the new tab does not list it.
void OffersPage::setTab(OfferTab tab) {
    if (tab == m_tab)
        return;
    m_tab = tab;
    scheduleSync();
}

void OffersPage::setQuery(const QString& query) {
    if (query == m_query)
        return;
    // Stored before the field is written: if the field reports the new text back through its
    // callback, that nested call finds the query unchanged and returns.
    m_query = query;
    if (m_search && m_search->lineEdit()->text() != query)
        m_search->lineEdit()->setText(query);
    scheduleSync();
}

// Opens an offer in the detail, with `custom` also asking for its custom answer. The counter grows
// with each such request, so a second click on the same offer's message button still differs from
// a mere refresh with the same inputs. A plain selection withdraws the request.
void OffersPage::select(const QString& id, bool custom) {
    m_selected = id;
    m_deselected = false;
    if (custom) {
        ++m_customRequests;
        m_customFor = id;
    } else {
        m_customFor.reset();
    }
    // The delegate asks the page which row is selected, so the model holds no change of its own.
    // Both the old and the new row have to be repainted.
    if (m_model)
        m_model->touchAll();
    scheduleSync();
}

void OffersPage::toggleTick(const QString& id) {
    if (m_ticked.contains(id))
        m_ticked.remove(id);
    else
        m_ticked.insert(id);
    // Only the ticked row is announced as changed. The offer may be missing from the current tab
    // or search, in which case rowOf() is negative and there is nothing to repaint.
    if (m_model) {
        const int row = m_model->rowOf(id);
        if (row >= 0)
            Q_EMIT m_model->dataChanged(m_model->index(row), m_model->index(row));
    }
    scheduleSync();
}

// Works on the whole board and not on the visible rows, so an offer ticked before a search or a
// change of tab can remain a target while it is out of sight.
QStringList OffersPage::bulkTargets() const {
    if (!m_feed->board())
        return {};
    return offers::bulkIds(m_feed->board()->offers, m_ticked);
}

// Resolves the offer the page was opened for, switching to its tab so that the row is listed.
// While the feed is loading the wish is kept. Once loaded without that offer it is dropped, so
// that a later poll cannot suddenly move the user's tab and selection.
void OffersPage::takeFocus() {
    if (!m_focus)
        return;
    if (m_feed->board()) {
        for (const StudioOffer& o : m_feed->board()->offers) {
            if (o.id == *m_focus) {
                m_selected = o.id;
                m_deselected = false;
                m_tab = offers::tabOf(o);
                m_focus.reset();
                return;
            }
        }
    }
    if (m_feed->loaded())
        m_focus.reset();
}

// Gives the words that follow "las ofertas de " in the off-air note. Without a session, or with a
// title of only spaces, the general phrase stands alone and the date is left out too. A title that
// is not empty proves that the session exists, so it can be read below.
QString OffersPage::sessionText() const {
    const std::optional<LiveSessionSummary> s = m_feed->session();
    const QString title = s ? s->title.trimmed() : QString();
    if (title.isEmpty())
        return tr("tu último vivo");
    QString text = tr("tu último vivo, «") + title + QStringLiteral("»");
    if (s->startedAt)
        text +=
            tr(" del ") +
            QLocale(QLocale::Spanish).toString(s->startedAt->date(), QStringLiteral("d 'de' MMM"));
    return text;
}

void OffersPage::syncNow() {
    sync(false);
}

void OffersPage::sync(bool detailLater) {
    // Cleared before the work, so that a change made during this sync queues another one instead
    // of being lost.
    m_syncPending = false;
    // Has to come before the board is synced, since it may change the tab and the selection used
    // there.
    takeFocus();
    // The first matching case wins. An error takes over the page only when there is no board; with
    // an earlier board at hand the offers stay on screen and the reconnecting pill shows instead.
    Body body = Body::board;
    if (!m_feed->loaded())
        body = Body::loading;
    else if (!m_feed->sessionId())
        body = Body::noSession;
    else if (!m_feed->board() && m_feed->error())
        body = Body::error;
    // The error body is rebuilt on every sync, because its message is set only while building and
    // a new attempt may have failed for another reason.
    if (body != m_body || body == Body::error)
        buildBody(body);
    m_reconnecting->setVisible(m_feed->error() && m_feed->board());
    if (body == Body::board) {
        syncBoard(detailLater);
    } else {
        // A detail update queued by an earlier board sync must not bring back the column that is
        // hidden here.
        m_detailLater->stop();
        m_detailBox->hide();
    }
}

// Removes the old body and creates the widgets of the new one. They start without data; for the
// board, syncBoard() fills them right afterwards in the same sync.
void OffersPage::buildBody(Body body) {
    ++m_builds;
    while (m_main->count() > 1) {
        QLayoutItem* item = m_main->takeAt(1);
        if (QLayout* l = item->layout()) {
            clearLayout(l);
            delete l;
            continue;
        }
        delete item->widget();
        delete item;
    }
    m_body = body;
    // The widgets behind these pointers are gone by now. Outside the board body they stay null,
    // which is what the checks of m_model and m_table in the other methods rely on. The remembered
    // texts are cleared too: with them, syncFigures() would find nothing changed and leave the new
    // row without tiles.
    m_offAir = nullptr;
    m_figures = nullptr;
    m_figureTexts.clear();
    m_figureShape.clear();
    m_figureTiles.clear();
    m_tabsRow = nullptr;
    m_tabs = nullptr;
    m_tabLabels.clear();
    m_search = nullptr;
    m_bulkBar = nullptr;
    m_header = nullptr;
    m_tickAll = nullptr;
    m_table = nullptr;
    m_empty = nullptr;
    m_emptyKey.clear();
    m_model = nullptr;
    m_delegate = nullptr;
    switch (body) {
    case Body::none:
        return;
    case Body::loading:
        m_main->addWidget(new ui::Loading, 1);
        return;
    case Body::noSession: {
        auto* go =
            new SButton({.label = tr("Ir a En vivo")}, [this] { m_hub->go(StudioSection::live); });
        m_main->addWidget(
            new ui::EmptyNote(ui::icon::local_offer, tr("Todavía no hiciste ningún vivo"),
                              tr("Las ofertas llegan mientras transmitís: quien mira propone su "
                                 "precio y vos respondés desde acá o desde la pestaña Ofertas del "
                                 "estudio."),
                              go),
            1);
        return;
    }
    case Body::error: {
        auto* retry = new SButton({.label = tr("Reintentar"), .kind = SButton::Kind::outline},
                                  [this] { m_feed->refresh(); });
        m_main->addWidget(new ui::EmptyNote(ui::icon::error_outline,
                                            tr("No se pudieron traer las ofertas"),
                                            m_feed->error().value_or(QString()), retry),
                          1);
        return;
    }
    case Body::board:
        break;
    }
    m_offAir = new SText({.size = 13, .color = &Tokens::warning, .wrap = true});
    m_main->addWidget(m_offAir);
    m_figures = new QHBoxLayout;
    m_figures->setSpacing(12);
    m_main->addLayout(m_figures);
    m_tabsRow = new QHBoxLayout;
    m_tabsRow->setSpacing(12);
    m_main->addLayout(m_tabsRow);
    // Starts with the current query, so a search survives a rebuild, for example after a passing
    // error.
    m_search = new ui::SSearchField(
        tr("Buscar comprador o producto..."), [this](const QString& q) { setQuery(q); }, m_query);
    m_search->setFixedWidth(325);
    // The stretch keeps the search at the right edge; syncTabs() later inserts the tab strip at
    // index 0, to its left.
    m_tabsRow->addStretch(1);
    m_tabsRow->addWidget(m_search);

    m_bulkBar = new QWidget;
    auto* bulkRow = new QHBoxLayout(m_bulkBar);
    bulkRow->setContentsMargins(0, 0, 0, 0);
    m_bulkText = new SText({.size = 13.5, .weight = 700});
    bulkRow->addWidget(m_bulkText, 1);
    m_bulkAccept = new SButton(
        {.label = tr("Aceptar seleccionadas"), .kind = SButton::Kind::success, .height = 36},
        [this] { bulk(true); });
    m_bulkReject = new SButton(
        {.label = tr("Rechazar seleccionadas"), .kind = SButton::Kind::danger, .height = 36},
        [this] { bulk(false); });
    m_bulkClear = new SButton(
        {.label = tr("Quitar selección"), .kind = SButton::Kind::outline, .height = 36}, [this] {
            m_ticked.clear();
            if (m_model)
                m_model->touchAll();
            scheduleSync();
        });
    bulkRow->addWidget(m_bulkAccept);
    bulkRow->addWidget(m_bulkReject);
    bulkRow->addWidget(m_bulkClear);
    m_bulkBar->hide();
    m_main->addWidget(m_bulkBar);

    m_header = new QWidget;
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(0);
    auto* all = new QCheckBox;
    all->setTristate(false);
    // clicked comes only from the user, so syncBoard() can set the box's state without ticking any
    // offers. The state the click leaves behind is not read: the next sync derives it again from
    // the ticks.
    connect(all, &QCheckBox::clicked, this, [this] {
        if (!m_model)
            return;
        QStringList pending;
        for (const StudioOffer& o : m_model->offers())
            if (offers::awaitsSeller(o))
                pending << o.id;
        // Covers the rows listed under the current tab and search that await the seller. With two
        // of three ticked, a click ticks the third; with all three ticked, it unticks them.
        // Without a pending row nothing changes, as `every` is false and the loop is empty.
        const bool every = !pending.isEmpty() &&
                           std::all_of(pending.begin(), pending.end(),
                                       [this](const QString& id) { return m_ticked.contains(id); });
        for (const QString& id : pending) {
            if (every)
                m_ticked.remove(id);
            else
                m_ticked.insert(id);
        }
        m_model->touchAll();
        scheduleSync();
    });
    all->setToolTip(tr("Seleccionar todas las que esperan respuesta"));
    all->setObjectName(QStringLiteral("tickAll"));
    // The same 52 pixels that the rows' columns reserve for their check box, so that the header's
    // labels start where the buyer column does.
    all->setFixedWidth(OfferColumns().check);
    all->setContentsMargins(16, 0, 0, 0);
    m_tickAll = all;
    header->addWidget(all);
    m_headerLabels.clear();
    // The order matters: syncBoard() gives these labels their widths by position, as buyer,
    // product, offer, time and actions.
    for (const QString& label :
         {tr("Comprador"), tr("Producto"), tr("Oferta"), tr("Hora"), tr("Acciones")}) {
        auto* text =
            new SText({.text = label, .size = 12, .weight = 700, .color = &Tokens::mutedText});
        m_headerLabels.append(text);
        header->addWidget(text);
    }
    header->addStretch(1);
    m_main->addWidget(m_header);

    m_model = new OfferListModel(this);
    // The hooks are handed to the delegate and may be called while the page is being torn down, so
    // they hold a guarded pointer and do nothing once it is null.
    QPointer<OffersPage> self(this);
    OfferRowDelegate::Hooks hooks;
    hooks.select = [self](const QString& id) {
        if (self)
            self->select(id);
    };
    hooks.tick = [self](const QString& id) {
        if (self)
            self->toggleTick(id);
    };
    hooks.message = [self](const QString& id) {
        if (self)
            self->select(id, true);
    };
    // Runs a turn later, so that the confirmation that answer() may open does not appear while the
    // view is still handling the click.
    hooks.answer = [self](const QString& id, bool accept) {
        if (self)
            QTimer::singleShot(0, self, [self, id, accept] {
                if (self)
                    self->answer(id, accept);
            });
    };
    hooks.ticked = [self](const QString& id) { return self && self->m_ticked.contains(id); };
    // A bulk run makes every row busy, not only the ticked ones, so no single answer can be
    // started from a row in the meantime.
    hooks.busy = [self](const QString& id) {
        return self && (self->m_answering.contains(id) || self->m_bulkBusy);
    };
    hooks.selected = [self](const QString& id) { return self && self->m_selected == id; };
    hooks.image = [self](const StudioOffer& o) {
        return self ? self->m_hub->api().listingImage(o.imagePath).value_or(QString()) : QString();
    };
    m_delegate = new OfferRowDelegate(hooks, this);
    m_table = new QListView;
    m_table->setObjectName(QStringLiteral("offersTable"));
    m_table->setModel(m_model);
    m_table->setItemDelegate(m_delegate);
    m_table->setMouseTracking(true);
    // Lets the view measure one row for all of them, which is right only as long as the delegate
    // gives each row the same height.
    m_table->setUniformItemSizes(true);
    m_table->setFrameShape(QFrame::NoFrame);
    // The view's own selection is off: the highlighted row is m_selected, read through the hook.
    // The view's current index still exists and is what the keyboard handling works on.
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setResizeMode(QListView::Adjust);
    m_table->viewport()->setAutoFillBackground(false);
    m_table->setAutoFillBackground(false);
    m_table->setFocusPolicy(Qt::StrongFocus);
    m_table->setAccessibleName(tr("Ofertas"));
    m_table->installEventFilter(this);
    m_main->addWidget(m_table, 1);
    auto* emptyHost = new QWidget;
    m_emptyBox = new QVBoxLayout(emptyHost);
    m_emptyBox->setContentsMargins(0, 0, 0, 0);
    m_empty = emptyHost;
    // The table and this box have the same stretch, and syncBoard() shows exactly one of them, so
    // the empty note fills the place of the table.
    m_main->addWidget(m_empty, 1);
}

void OffersPage::syncBoard(bool detailLater) {
    // Stands in while the feed is loaded and has a session but neither a board nor an error. Being
    // static, it outlives the references taken to it below.
    static const OffersBoard kEmpty;
    const OffersBoard& board = m_feed->board() ? *m_feed->board() : kEmpty;
    const QList<StudioOffer>& all = board.offers;
    const bool onAir = m_feed->onAir();
    const QString offAir =
        onAir ? QString()
              : tr("Estás viendo las ofertas de ") + sessionText() +
                    tr(". Podés aceptar o rechazar las pendientes; para contraofertar tenés que "
                       "estar al aire.");
    m_offAir->setText(offAir);
    m_offAir->setVisible(!offAir.isEmpty());
    // Counted over all offers, before tab and search narrow them, so the figures and tab counts do
    // not move while the user types.
    const offers::TabFigures figures = offers::tabFigures(all, m_feed->currency());
    syncFigures(figures, board.rulesActive);
    syncTabs(figures);
    syncBulk(all);

    const QList<StudioOffer> visible = offers::visibleOffers(all, m_tab, m_query);
    // When the current row leaves (answered from the keyboard, say), the row that takes its
    // place becomes the current one, as in a mail list.
    const QModelIndex current = m_table->currentIndex();
    // The id is copied before the model changes, because afterwards the old row number may belong
    // to another offer.
    const QString currentId = current.isValid() ? m_model->keyAt(current.row()) : QString();
    offerui::applyRows(*m_model, *m_table, visible);
    // `current` keeps its old row number. When row 4 of five leaves, min(4, 3) picks the new last
    // row; when row 2 leaves, row 2 now holds its successor. A row that merely moved is still
    // found and is left to the view.
    if (!currentId.isEmpty() && m_model->rowOf(currentId) < 0 && m_model->rowCount() > 0)
        m_table->setCurrentIndex(m_model->index(std::min(current.row(), m_model->rowCount() - 1)));
    int pendingShown = 0, tickedShown = 0;
    for (const StudioOffer& o : visible)
        if (offers::awaitsSeller(o)) {
            ++pendingShown;
            tickedShown += m_ticked.contains(o.id) ? 1 : 0;
        }
    // Zero is tested first: with no pending row both counts are 0, and the equality alone would
    // show a checked box. One of three ticked gives the partial state, three of three the checked
    // one.
    const Qt::CheckState state = tickedShown == 0              ? Qt::Unchecked
                                 : tickedShown == pendingShown ? Qt::Checked
                                                               : Qt::PartiallyChecked;
    if (m_tickAll->checkState() != state)
        m_tickAll->setCheckState(state);
    m_tickAll->setEnabled(pendingShown > 0);
    // Measured on the viewport, which is what the rows are painted in, not on the page. Labels
    // that already have their width are skipped to spare the header a new layout.
    const OfferColumns columns = OfferColumns::forWidth(m_table->viewport()->width());
    const int widths[] = {columns.buyer, columns.product, columns.offer, columns.time,
                          columns.actions};
    for (int i = 0; i < m_headerLabels.size(); ++i)
        if (m_headerLabels[i]->width() != widths[i])
            m_headerLabels[i]->setFixedWidth(widths[i]);
    const bool hasRows = !visible.isEmpty();
    m_table->setVisible(hasRows);
    m_header->setVisible(hasRows);
    m_empty->setVisible(!hasRows);
    if (!hasRows) {
        QString title, text, key;
        QWidget* action = nullptr;
        // The search comes first, as it explains an empty list on any tab. An empty board is next,
        // and only then do the notes that depend on the tab apply.
        if (!m_query.trimmed().isEmpty()) {
            title = tr("Nada coincide con «") + m_query.trimmed() + QStringLiteral("»");
            text = tr("Probá con otro nombre, @usuario o producto.");
        } else if (all.isEmpty()) {
            title = onAir ? tr("Todavía no te ofertaron en este vivo")
                          : tr("Tu último vivo no tuvo ofertas");
            text = onAir ? tr("Cuando alguien proponga su precio por un producto del vivo, "
                              "aparece acá al instante para que respondas.")
                         : tr("En tu próximo vivo, las ofertas aparecen acá al instante. Activá "
                              "«Aceptar ofertas» en los productos que quieras negociar.");
        } else if (m_tab == OfferTab::pending) {
            title = tr("Estás al día");
            text = tr("No hay ofertas esperando tu respuesta.");
        } else if (m_tab == OfferTab::accepted) {
            title = tr("Todavía no aceptaste ofertas en este vivo");
        } else if (m_tab == OfferTab::rejected) {
            title = tr("No hay ofertas rechazadas ni vencidas");
        } else {
            title = tr("Ninguna oferta se respondió sola");
            text = board.rulesActive
                       ? tr("Tus reglas están activas: cuando una oferta entre en alguna, "
                            "aparece acá.")
                       : tr("Con las reglas de ofertas, las que piden poco descuento se aceptan "
                            "solas y las muy bajas se rechazan solas.");
            // Marks the one note that gets a button. The marker leads the key, so the test below
            // can recognise it after the title and text have been appended.
            key = QStringLiteral("rules");
        }
        key += title + text;
        // The note is built anew only when its words change. Polls that bring the same empty list
        // leave it and its button in place, while a changed search or a switch of the rules alters
        // the key.
        if (key != m_emptyKey) {
            m_emptyKey = key;
            clearLayout(m_emptyBox);
            if (key.startsWith(QStringLiteral("rules")))
                action = new SButton(
                    {.label = tr("Reglas de ofertas"), .kind = SButton::Kind::outline}, [this] {
                        QCoro::Task<> d = showOfferRules(this);
                        Q_UNUSED(d);
                    });
            m_emptyBox->addWidget(new ui::EmptyNote(ui::icon::local_offer, title, text, action));
        }
    } else {
        m_emptyKey.clear();
    }
    if (detailLater) {
        m_detailLater->start();
        return;
    }
    // The detail is updated right here, so an update still waiting on the timer would only repeat
    // it.
    m_detailLater->stop();
    syncDetail(all);
}

// Flattens the figures into two texts per tab, the count at 2i and its caption at 2i + 1, and
// compares them with the last ones. Equal texts and shape do nothing, new texts alone are written
// into the existing tiles, and a new shape rebuilds the row.
void OffersPage::syncFigures(const offers::TabFigures& figures, bool rulesActive) {
    QStringList texts;
    for (const OfferTab tab : kOfferTabs) {
        const QString sum = figures.sums.at(tabIndex(tab)).format();
        QString second;
        switch (tab) {
        case OfferTab::pending:
            second = sum + tr(" en juego");
            break;
        case OfferTab::accepted:
            second = sum + tr(" en ventas");
            break;
        case OfferTab::rejected:
            second = sum + tr(" perdidos");
            break;
        case OfferTab::automated:
            second = rulesActive ? tr("Reglas activas") : tr("Reglas apagadas");
            break;
        }
        texts << QString::number(figures.counts[tabIndex(tab)]) << second;
    }
    // Estimates the room in each of the four tiles. A page 1152 wide gives 288 - 48 = 240 and
    // keeps the large tiles; at 1151 the integer division gives 287, so 239, and they turn
    // compact.
    const bool compact = width() / 4 - 48 < 240;
    // What cannot be changed in place: the card's selected mark and the sizes. A new tab or a
    // crossing of the compact limit therefore rebuilds the tiles.
    const QString shape = QString::number(tabIndex(m_tab)) + QString::number(compact);
    if (texts == m_figureTexts && shape == m_figureShape)
        return;
    m_figureTexts = texts;
    // New figures change the tiles' texts in place: a poll repaints two lines per tile, not
    // the row of tiles and what the layout moves around it.
    if (shape == m_figureShape && m_figureTiles.size() == texts.size() / 2) {
        for (int i = 0; i < m_figureTiles.size(); ++i) {
            m_figureTiles[i]->setValue(texts.at(2 * i));
            m_figureTiles[i]->setCaption(texts.at(2 * i + 1));
        }
        return;
    }
    m_figureShape = shape;
    // The tiles are deleted together with their cards in clearLayout(), so the pointers to them
    // are dropped first.
    m_figureTiles.clear();
    clearLayout(m_figures);
    int i = 0;
    for (const OfferTab tab : kOfferTabs) {
        auto* tile = new ui::KpiTile({.icon = tabIcon(tab),
                                      .iconColor = tabInk(tab),
                                      .value = texts.at(i),
                                      .valueSize = compact ? 20.0 : 24.0,
                                      .label = offers::tabLabel(tab),
                                      .caption = texts.at(i + 1)});
        m_figureTiles.append(tile);
        i += 2;
        ui::CardOptions options;
        options.padding = compact ? 10 : 14;
        options.selected = tab == m_tab;
        // setTab() only schedules the sync. That matters here, since the sync deletes this very
        // card, which must not happen inside its own tap handler.
        options.onTap = [this, tab] { setTab(tab); };
        options.name = offers::tabLabel(tab);
        m_figures->addWidget(new ui::Card(tile, options), 1);
    }
}

void OffersPage::syncTabs(const offers::TabFigures& figures) {
    QStringList labels;
    for (const OfferTab tab : kOfferTabs)
        labels << offers::tabLabel(tab) + QStringLiteral(" (") +
                      QString::number(figures.counts[tabIndex(tab)]) + QStringLiteral(")");
    // The index is compared as well as the labels, because a tab chosen from a figure tile or by
    // takeFocus() changes m_tab without touching the strip.
    if (labels == m_tabLabels && m_tabs && m_tabs->index() == tabIndex(m_tab))
        return;
    m_tabLabels = labels;
    // New counts change the labels in place.
    if (m_tabs && m_tabs->options().labels.size() == labels.size()) {
        m_tabs->setLabels(labels);
        m_tabs->setIndex(tabIndex(m_tab));
        return;
    }
    if (m_tabs) {
        m_tabsRow->removeWidget(m_tabs);
        m_tabs->deleteLater();
    }
    m_tabs = new ui::STabs({.labels = labels,
                            .index = tabIndex(m_tab),
                            .equalWidths = false,
                            .bottomLine = false,
                            .fontSize = 14},
                           [this](int index) { setTab(kOfferTabs[index]); });
    m_tabs->setObjectName(QStringLiteral("offerTabs"));
    m_tabsRow->insertWidget(0, m_tabs);
}

void OffersPage::syncBulk(const QList<StudioOffer>& all) {
    // Ticked offers that stopped waiting no longer count.
    const QStringList targets = offers::bulkIds(all, m_ticked);
    // The bar appears from two targets on; a single ticked offer has its row's own buttons. During
    // a run it stays up even as the answered offers lose their ticks and the count falls below
    // two.
    const bool shown = targets.size() > 1 || m_bulkBusy;
    m_bulkBar->setVisible(shown);
    if (!shown)
        return;
    m_bulkText->setText(QString::number(targets.size()) + tr(" ofertas seleccionadas"));
    m_bulkAccept->setBusy(m_bulkBusy);
    m_bulkReject->setEnabled(!m_bulkBusy);
    m_bulkClear->setEnabled(!m_bulkBusy);
}

// Shows the selected offer if the board still has it, otherwise the first row, unless the user
// closed the detail. The fallback does not write m_selected, so the detail keeps following
// whichever offer comes first. It needs the model, so it is called only with the board body up.
void OffersPage::syncDetail(const QList<StudioOffer>& all) {
    std::optional<StudioOffer> chosen;
    if (m_selected)
        for (const StudioOffer& o : all)
            if (o.id == *m_selected)
                chosen = o;
    if (!chosen && !m_deselected && m_model->rowCount() > 0)
        chosen = m_model->offer(0);
    if (!chosen) {
        m_detailBox->hide();
        return;
    }
    // Created once and then given new inputs. It lives in its own column outside m_main, so
    // rebuilding the body does not delete it.
    if (!m_detail) {
        m_detail = new OfferDetail;
        m_detailBox->layout()->addWidget(m_detail);
    }
    const int w = width();
    // 390 from a page width of 1500, 360 from 1250 to 1499, and 330 below that.
    m_detailBox->setFixedWidth(w >= 1500 ? 390 : w >= 1250 ? 360 : 330);
    QPointer<OffersPage> self(this);
    OfferDetail::Inputs in;
    in.offer = *chosen;
    in.onAir = m_feed->onAir();
    in.close = [self] {
        if (!self)
            return;
        self->m_selected.reset();
        // Without this flag the next sync would open the first row's detail again. Choosing an
        // offer, or a focus that is found, clears it.
        self->m_deselected = true;
        self->m_customFor.reset();
        if (self->m_model)
            self->m_model->touchAll();
        self->scheduleSync();
    };
    in.changed = [self] {
        if (self)
            self->m_feed->refresh();
    };
    in.customRequests = m_customRequests;
    // The request counter is shared by all offers; this tells the detail whether the latest
    // request was meant for the one it shows.
    in.customForThis = m_customFor == chosen->id;
    m_detail->setInputs(in);
    m_detailBox->show();
}

// Adds the table's keys: Enter opens the current offer, Space ticks it, A accepts and R rejects.
// Returning false passes a key on to the view, so arrows and combinations with Ctrl or Alt keep
// their usual effect.
bool OffersPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_table || event->type() != QEvent::KeyPress || !m_model)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const QModelIndex current = m_table->currentIndex();
    if (!current.isValid() || key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const StudioOffer& o = m_model->offer(current.row());
    // A copy, since the answer is started a turn later, when the model may have replaced the
    // offer.
    const QString id = o.id;
    const bool open = offers::awaitsSeller(o) && !m_answering.contains(id) && !m_bulkBusy;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        select(id);
        return true;
    case Qt::Key_Space:
        // Space is consumed even when the offer cannot be ticked, so the view does not act on it
        // either.
        if (offers::awaitsSeller(o))
            toggleTick(id);
        return true;
    case Qt::Key_A:
    case Qt::Key_R:
        // The list keeps the focus: once answered, the row leaves the tab and the next one
        // becomes the current row.
        if (open) {
            const bool accept = key->key() == Qt::Key_A;
            QTimer::singleShot(0, this, [self = QPointer<OffersPage>(this), id, accept] {
                if (self)
                    self->answer(id, accept);
            });
        }
        // Consumed also while the offer is closed or busy; otherwise the letter would reach the
        // view's keyboard search.
        return true;
    default:
        return false;
    }
}

// The column widths, the compact tiles and the detail's width all depend on the page's size. Going
// through scheduleSync() merges the resize events that arrive within one turn.
void OffersPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    scheduleSync();
}

// Answers one offer: a rejection is confirmed first, an acceptance is sent straight away. From the
// moment it is sent until the reply, the id is in m_answering, which shows the row as busy and
// turns further attempts away.
QCoro::Task<> OffersPage::answer(QString offerId, bool accept) {
    if (!m_feed->board() || m_answering.contains(offerId))
        co_return;
    // Copied out of the board, because a poll may replace the board while the confirmation is
    // open, and the notice still needs the buyer and the amount.
    std::optional<StudioOffer> offer;
    for (const StudioOffer& o : m_feed->board()->offers)
        if (o.id == offerId)
            offer = o;
    if (!offer)
        co_return;
    QPointer<OffersPage> self(this);
    if (!accept) {
        QCoro::Task<bool> asking =
            ui::confirm(this, tr("Rechazar oferta"),
                        tr("¿Rechazás la oferta de ") + offer->buyer.name + tr(" de ") +
                            offer->offer.format() + tr(" por ") + offer->title +
                            tr("? Puede volver a ofertar hasta tres veces en este vivo."),
                        tr("Rechazar oferta"), true);
        const bool sure = co_await std::move(asking);
        // The guard is tested first: after the wait the page may be gone, and touching a member
        // would then be invalid.
        if (!self || !sure)
            co_return;
    }
    // A second click while the first answer is on its way does nothing.
    if (m_answering.contains(offerId))
        co_return;
    m_answering.insert(offerId);
    if (m_model)
        m_model->touchAll();
    const StudioApi api = m_hub->api();
    // Captures live in the closure and not in the coroutine it starts, so the closure must last
    // until the call is finished. answerAttempt() ensures that by keeping it as its own parameter.
    const ui::Operation call = [api, offerId, accept]() -> QCoro::Task<> {
        co_await api.answerOffer(offerId, accept);
    };
    const QString done =
        accept ? tr("Oferta aceptada: ") + offer->offer.format() + tr(" para ") + offer->buyer.name
               : tr("Oferta rechazada");
    QCoro::Task<bool> running = offerui::answerAttempt(this, call, done);
    co_await std::move(running);
    if (!self)
        co_return;
    // Reached after a failure as well as a success, since answerAttempt() reports errors itself.
    // The row becomes usable again, and the refresh fetches the offer's actual state.
    m_answering.remove(offerId);
    m_ticked.remove(offerId);
    if (m_model)
        m_model->touchAll();
    m_feed->refresh();
    scheduleSync();
}

QCoro::Task<> OffersPage::bulk(bool accept, bool ask) {
    // The targets are fixed before the question is asked, so the number confirmed is the number
    // sent, even if ticks or the board change while the dialog is open.
    const QStringList targets = bulkTargets();
    const int n = int(targets.size());
    if (m_bulkBusy || n == 0)
        co_return;
    QPointer<OffersPage> self(this);
    if (ask) {
        const QString count = QString::number(n);
        QCoro::Task<bool> asking = ui::confirm(
            this, accept ? tr("Aceptar seleccionadas") : tr("Rechazar seleccionadas"),
            accept ? tr("Vas a aceptar ") + count +
                         tr(" ofertas, cada una al precio que ofreció su comprador. Cada precio es "
                            "sólo para esa persona y dura 30 minutos para pagar.")
                   : tr("Vas a rechazar ") + count +
                         tr(" ofertas. Cada comprador puede volver a ofertar hasta tres veces en "
                            "el vivo."),
            (accept ? tr("Aceptar ") : tr("Rechazar ")) + count, !accept);
        const bool sure = co_await std::move(asking);
        if (!self || !sure)
            co_return;
    }
    m_bulkBusy = true;
    if (m_model)
        m_model->touchAll();
    scheduleSync();
    const StudioApi api = m_hub->api();
    int done = 0;
    std::optional<QString> firstFailure;
    // The answers go out one after another, and a failure does not stop the rest. If the second
    // and fourth of five fail, `done` ends at 3, the notice carries the second one's message, and
    // those two stay ticked for another attempt.
    for (const QString& id : targets) {
        std::exception_ptr failure;
        try {
            QCoro::Task<> one = api.answerOffer(id, accept);
            co_await std::move(one);
        } catch (...) {
            failure = std::current_exception();
        }
        // Checked after each answer, before any member is used. When the page is gone the run ends
        // here, and the remaining offers are not sent.
        if (!self)
            co_return;
        if (failure) {
            if (!firstFailure)
                firstFailure = ui::KitScope::of(this).describe(failure);
        } else {
            ++done;
            m_ticked.remove(id);
        }
    }
    // Lowered before the rows are touched and the sync is scheduled, so that both already see the
    // run as finished and the buttons are enabled again.
    m_bulkBusy = false;
    const offers::BulkNotice notice = offers::bulkNotice(accept, done, n, firstFailure);
    ui::toast(this, notice.text, notice.failed);
    if (m_model)
        m_model->touchAll();
    m_feed->refresh();
    scheduleSync();
}

} // namespace zo
