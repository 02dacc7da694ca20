/*
 * Shows a live session's offers in one scrolling column: cards to answer, rows waiting on the
 * buyer and answered rows. Feed changes go through scheduleSync, which folds a burst into one
 * syncNow on a later event-loop turn. syncNow calls buildFrame only when the kind of content
 * changes, then syncBoard and syncClosed update the three list models in place. Card buttons and
 * keys both end in the coroutines answer and counter, which refresh the feed afterwards instead of
 * editing the models. m_inFlight holds the offers whose answer is under way.
 */
#include "live_offers_tab.h"

#include "offer_dialogs.h"
#include "offer_rows.h"
#include "offer_widgets.h"
#include "offers_page.h"

#include "offers/offer_list_model.h"

#include "offers/offer_logic.h"
#include "offers/offers_feed.h"
#include "shell/studio_hub.h"
#include "shell/studio_scope.h"
#include "ui/kit/kit.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QListView>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace zo {

using offerui::clearLayout;
using ui::SButton;
using ui::SText;
using ui::Tokens;

namespace {

constexpr int kAnswered = 8;

// A list as tall as its rows, inside the column's scroll; true when its height changed.
bool fitRows(QListView& list, int rows, int rowHeight) {
    // Three rows of 40 give 122: the rows plus 2 spare pixels, as for the cards in syncBoard.
    const int height = rows * rowHeight + 2;
    // The maximum is compared too because a list that was never fixed can happen to have the right
    // height; without a fixed size the layout could still stretch it.
    if (list.height() == height && list.maximumHeight() == height)
        return false;
    list.setFixedHeight(height);
    return true;
}

} // namespace

LiveOffersTab::LiveOffersTab(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("liveOffersTab"));
    StudioHub& hub = StudioScope::of(this, [this] { scheduleSync(); });
    m_hub = &hub;
    m_feed = new OffersFeed(hub, this);
    connect(m_feed, &OffersFeed::changed, this, &LiveOffersTab::scheduleSync);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    m_scroll = scroll;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 0, 4, 0);
    m_column->setSpacing(8);
    m_cardModel = new OfferListModel(this);
    // The hooks hold the tab weakly: one called after the tab is gone does nothing or gives an
    // empty value instead of reaching freed memory.
    QPointer<LiveOffersTab> self(this);
    LiveCardDelegate::Hooks hooks;
    hooks.open = [self](const QString& id) {
        if (self)
            self->openInSection(id);
    };
    // The answer waits for the next event-loop turn, so the delegate's own event handling has
    // returned before a dialog opens or the rows change. The timer's context object drops the call
    // if the tab is destroyed first.
    hooks.answer = [self](const QString& id, bool accept) {
        if (self)
            QTimer::singleShot(0, self, [self, id, accept] {
                if (self)
                    self->answer(id, accept);
            });
    };
    hooks.counter = [self](const QString& id) {
        if (self)
            QTimer::singleShot(0, self, [self, id] {
                if (self)
                    self->counter(id);
            });
    };
    // Reads m_inFlight at the moment of the call, so a change to the set shows only after a
    // repaint; answer() updates the viewport after inserting and after removing.
    hooks.busy = [self](const QString& id) { return self && self->m_inFlight.contains(id); };
    hooks.image = [self](const StudioOffer& o) {
        return self ? self->m_hub->api().listingImage(o.imagePath).value_or(QString()) : QString();
    };
    hooks.counterBlocked = [self](const StudioOffer& o) -> QString {
        return self ? self->counterBlocked(o) : QString();
    };
    m_cards = new QListView(content);
    m_cards->setObjectName(QStringLiteral("offerCards"));
    m_cards->setModel(m_cardModel);
    m_cards->setItemDelegate(new LiveCardDelegate(hooks, m_cards));
    m_cards->setMouseTracking(true);
    m_cards->setUniformItemSizes(true);
    m_cards->setFrameShape(QFrame::NoFrame);
    m_cards->setSelectionMode(QAbstractItemView::NoSelection);
    m_cards->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_cards->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_cards->setResizeMode(QListView::Adjust);
    m_cards->viewport()->setAutoFillBackground(false);
    m_cards->setAutoFillBackground(false);
    m_cards->setFocusPolicy(Qt::StrongFocus);
    m_cards->setTabKeyNavigation(true);
    m_cards->setAccessibleName(tr("Ofertas pendientes"));
    // Key presses on the cards go through eventFilter first, which handles Enter, A, R and C and
    // leaves the others, such as the arrows, to the list.
    m_cards->installEventFilter(this);
    // The list is as tall as its cards, inside the column's scroll: the column follows the card
    // the keyboard moves to.
    connect(m_cards->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { showCurrent(m_cards); });
    // The three lists and the two titles are children of content from the start but stay hidden
    // and outside the layout until buildFrame adds them for a board with offers.
    m_cards->hide();
    m_waitingTitle = new SText({.size = 13.5, .weight = 700, .title = true}, content);
    m_waitingTitle->setAccessibleDescription(QStringLiteral("heading"));
    m_waitingTitle->hide();
    m_waitingModel = new OfferListModel(this);
    m_waiting = rowList(m_waitingModel, QStringLiteral("waitingOffers"), content);
    m_waiting->setAccessibleName(tr("Esperando al comprador"));
    m_answeredTitle = new ui::SectionTitle(tr("Respondidas"), {}, 13.5, content);
    m_answeredTitle->hide();
    m_answeredModel = new OfferListModel(this);
    m_answered = rowList(m_answeredModel, QStringLiteral("answeredOffers"), content);
    m_answered->setAccessibleName(tr("Respondidas"));
    // The timer is not started here: syncClosed starts it when a waiting offer still has time
    // left, and buildFrame stops it when the column is rebuilt.
    m_countdowns = new QTimer(this);
    m_countdowns->setInterval(1000);
    connect(m_countdowns, &QTimer::timeout, this, [this] {
        if (m_waiting->isVisible())
            m_waiting->viewport()->update();
        // Once every countdown has ended (this redraw says "Venció"), nothing ticks.
        const QDateTime now = QDateTime::currentDateTime();
        // The second of grace gives an offer one redraw after it ends. With an expiry at 10.5 s,
        // the tick at 11.0 compares with 10.0 and goes on, so the tick at 12.0 redraws once more,
        // compares with 11.0 and stops. Offers without an expiry don't keep the timer running.
        for (const StudioOffer& o : m_waitingModel->offers())
            if (o.expiresAt && *o.expiresAt > now.addSecs(-1))
                return;
        m_countdowns->stop();
    });
    // The cards' ages, once a minute.
    auto* ages = new QTimer(this);
    ages->setInterval(60000);
    connect(ages, &QTimer::timeout, this, [this] {
        if (m_cards->isVisible())
            m_cards->viewport()->update();
    });
    ages->start();
    scroll->setWidget(content);
    outer->addWidget(scroll);
    // Called directly, not scheduled, so the column has its first content when the constructor
    // returns.
    syncNow();
}

LiveOffersTab::~LiveOffersTab() {
    // This body runs before QWidget's destructor deletes the child objects, so the feed is
    // disposed while the tab's members still exist.
    m_feed->dispose();
}

// Several changes in one turn of the event loop cost a single sync, because the flag stays set
// until syncNow runs. Callers can therefore ask freely, but must not expect the column to be up to
// date on return.
void LiveOffersTab::scheduleSync() {
    if (m_syncPending)
        return;
    m_syncPending = true;
    QTimer::singleShot(0, this, [this] { syncNow(); });
}

void LiveOffersTab::syncNow() {
    // Cleared before the work, so a change reported while syncing schedules another pass instead
    // of being lost.
    m_syncPending = false;
    // What the column is made of; within a board, a poll changes it in place.
    const bool hasBoard = m_feed->board().has_value();
    // The key holds only what changes which widgets buildFrame creates. Offer counts are left out,
    // apart from empty or not, so going from 3 offers to 4 keeps the frame, while going from 0 to
    // 1 rebuilds it. A new condition in buildFrame needs its part here, or the column would keep
    // showing the old frame.
    QStringList parts;
    // The error counts only without a board, as in buildFrame: a failed refresh with a board
    // present leaves the frame as it is.
    parts << QString::number(m_feed->loaded()) << QString::number(m_feed->sessionId().has_value())
          << QString::number(hasBoard)
          << (hasBoard ? QString() : m_feed->error().value_or(QString()))
          << QString::number(m_feed->onAir())
          << QString::number(hasBoard && m_feed->board()->offers.isEmpty())
          << QString::number(hasBoard && m_feed->board()->rulesActive);
    const QString frame = parts.join(QLatin1Char('\n'));
    if (!m_hasShown || frame != m_frameKey) {
        m_hasShown = true;
        m_frameKey = frame;
        buildFrame();
    }
    // buildFrame leaves this label null for the loading, no-session and error frames, which have
    // no board to fill in.
    if (m_pendingText)
        syncBoard();
}

// Builds the two lists of closed offers, waiting and answered, which differ only in model and
// name. The list starts hidden; buildFrame places it and syncClosed sizes and shows it.
QListView* LiveOffersTab::rowList(OfferListModel* model, const QString& name, QWidget* parent) {
    QPointer<LiveOffersTab> self(this);
    LiveRowDelegate::Hooks hooks;
    hooks.open = [self](const QString& id) {
        if (self)
            self->openInSection(id);
    };
    auto* list = new QListView(parent);
    list->setObjectName(name);
    list->setModel(model);
    list->setItemDelegate(new LiveRowDelegate(hooks, list));
    list->setMouseTracking(true);
    list->setUniformItemSizes(true);
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    // Reached with Tab like the cards; Enter opens the current row, as a click does.
    list->setFocusPolicy(Qt::StrongFocus);
    list->setTabKeyNavigation(true);
    list->installEventFilter(this);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setResizeMode(QListView::Adjust);
    list->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    list->hide();
    connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, list] { showCurrent(list); });
    return list;
}

void LiveOffersTab::openInSection(const QString& offerId) {
    m_hub->go(StudioSection::offers, OfferFocus{offerId});
}

// The reason a counter-offer is not possible, or an empty string when it is. Both the card's hook
// and the C key ask here, so button and keyboard agree; being off air is checked first and hides
// the other reason.
QString LiveOffersTab::counterBlocked(const StudioOffer& offer) const {
    if (!m_feed->onAir())
        return tr("Para contraofertar, tu vivo tiene que estar al aire.");
    if (offers::suggestedCounters(offer).isEmpty())
        return tr("La oferta está muy cerca del precio de lista");
    return {};
}

void LiveOffersTab::showCurrent(QListView* list) {
    const QModelIndex current = list->currentIndex();
    // A hidden list has no useful row position, and the scroll area has no widget until the end of
    // the constructor.
    if (!current.isValid() || !list->isVisible() || !m_scroll->widget())
        return;
    const QRect row = list->visualRect(current);
    // The row's rectangle is in the list's viewport, while ensureVisible expects the coordinates
    // of the scrolled widget.
    const QPoint at = list->viewport()->mapTo(m_scroll->widget(), row.center());
    // The margin is counted from the row's centre: a row 100 high asks for 58 pixels above and
    // below it, which is the whole row and 8 pixels around it.
    m_scroll->ensureVisible(at.x(), at.y(), 0, row.height() / 2 + 8);
}

// Returning true consumes the key; returning false hands it to the list, which keeps its own
// navigation with arrows and Tab.
bool LiveOffersTab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == m_waiting || watched == m_answered) {
        auto* list = static_cast<QListView*>(watched);
        const auto* model = static_cast<const OfferListModel*>(list->model());
        const QModelIndex current = list->currentIndex();
        // The row is checked against the model before model->offer() is called with it; with no
        // current row, Enter is left to the list.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || !current.isValid() ||
            current.row() >= model->rowCount())
            return false;
        openInSection(model->offer(current.row()).id);
        return true;
    }
    if (watched != m_cards)
        return QWidget::eventFilter(watched, event);
    // Combinations with Ctrl or Alt are let through, so Ctrl+A or Ctrl+C doesn't accept or counter
    // an offer.
    const QModelIndex current = m_cards->currentIndex();
    if (!current.isValid() || current.row() >= m_cardModel->rowCount() ||
        key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const StudioOffer& o = m_cardModel->offer(current.row());
    // Copied out of the model, since the rows may have changed by the time the deferred call runs.
    const QString id = o.id;
    const bool busy = m_inFlight.contains(id);
    QPointer<LiveOffersTab> self(this);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        openInSection(id);
        return true;
    case Qt::Key_A:
    case Qt::Key_R:
        // As the card's buttons: the answer runs a turn later, the list keeps the focus and the
        // card that takes the answered one's place becomes the current one.
        if (!busy) {
            const bool accept = key->key() == Qt::Key_A;
            QTimer::singleShot(0, this, [self, id, accept] {
                if (self)
                    self->answer(id, accept);
            });
        }
        // The key is consumed even while the offer is busy, so the list doesn't take the letter as
        // a search for an item.
        return true;
    case Qt::Key_C: {
        if (busy)
            return true;
        // The button is disabled then; from the keyboard, the reason is said.
        if (const QString why = counterBlocked(o); !why.isEmpty()) {
            ui::toast(this, why);
            return true;
        }
        QTimer::singleShot(0, this, [self, id] {
            if (self)
                self->counter(id);
        });
        return true;
    }
    default:
        return false;
    }
}

// Empties the column and fills it for the feed's current state. The cases are tested in order:
// loading, no session, error without a board, board without offers, board with offers. The first
// that applies ends the method, and the labels left null tell syncNow and syncBoard how much there
// is to update.
void LiveOffersTab::buildFrame() {
    ++m_builds;
    while (QLayoutItem* item = m_column->takeAt(0)) {
        if (QLayout* l = item->layout()) {
            clearLayout(l);
            // A layout is its own layout item, so deleting it deletes the item; going on to the
            // delete at the end of the loop would free it twice.
            delete l;
            continue;
        }
        if (QWidget* w = item->widget()) {
            // The lists are kept, with their rows, for the next board.
            if (w == m_cards || w == m_waitingTitle || w == m_waiting || w == m_answeredTitle ||
                w == m_answered)
                w->hide();
            else
                delete w;
        }
        delete item;
    }
    // These pointed at widgets of the previous frame, so they must be null before any of the early
    // returns below.
    m_pendingText = nullptr;
    m_upToDate = nullptr;
    m_countdowns->stop();
    if (!m_feed->loaded()) {
        m_column->addWidget(new ui::Loading);
        return;
    }
    if (!m_feed->sessionId()) {
        m_column->addWidget(new ui::EmptyNote(
            ui::icon::local_offer, tr("Las ofertas llegan en vivo"),
            tr("Cuando salgas en vivo, quien mira puede proponer su precio y lo respondés desde "
               "acá.")));
        return;
    }
    // With a board at hand an error is not shown here, and the offers already fetched stay on
    // screen.
    if (!m_feed->board() && m_feed->error()) {
        auto* retry = new SButton({.label = tr("Reintentar"), .kind = SButton::Kind::outline},
                                  [this] { m_feed->refresh(); });
        m_column->addWidget(new ui::EmptyNote(ui::icon::error_outline,
                                              tr("No se pudieron traer las ofertas"),
                                              *m_feed->error(), retry));
        return;
    }
    const bool onAir = m_feed->onAir();
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_pendingText = new SText({.size = 14.5, .weight = 800});
    header->addWidget(m_pendingText);
    const bool rulesActive = m_feed->board() && m_feed->board()->rulesActive;
    auto* rules = new ui::SPill(
        {.text = rulesActive ? tr("Reglas activas") : tr("Reglas apagadas"),
         .color = rulesActive ? ui::Ink(&Tokens::success) : ui::Ink(&Tokens::mutedText)});
    rules->setToolTip(rulesActive ? tr("Algunas ofertas se responden solas según tus reglas")
                                  : tr("Respondés todas vos"));
    header->addWidget(rules);
    header->addStretch(1);
    header->addWidget(new ui::SLink(
        tr("Ver todas"), [this] { m_hub->go(StudioSection::offers); }, 13));
    m_column->addLayout(header);
    if (!onAir)
        m_column->addWidget(new SText({.text = tr("Tu vivo no está al aire: podés aceptar o "
                                                  "rechazar, pero no contraofertar."),
                                       .size = 12.5,
                                       .color = &Tokens::warning,
                                       .wrap = true}));
    // The header exists at this point but m_upToDate doesn't, so syncBoard writes the count and
    // stops. A session with neither board nor error ends here too.
    if (!m_feed->board() || m_feed->board()->offers.isEmpty()) {
        m_column->addWidget(new ui::EmptyNote(
            ui::icon::local_offer, tr("Todavía no hay ofertas"),
            onAir ? tr("Cuando alguien proponga su precio por un producto del vivo, aparece acá "
                       "al instante.")
                  : tr("Tu último vivo no tuvo ofertas.")));
        m_column->addStretch(1);
        return;
    }
    m_upToDate = new SText({.text = tr("Estás al día: ninguna espera tu respuesta."),
                            .size = 13,
                            .color = &Tokens::mutedText});
    m_column->addWidget(m_upToDate);
    m_column->addWidget(m_cards);
    m_column->addWidget(m_waitingTitle);
    m_column->addWidget(m_waiting);
    m_column->addWidget(m_answeredTitle);
    m_column->addWidget(m_answered);
    m_column->addStretch(1);
}

// Brings the cards in line with the board without rebuilding the column. It needs m_pendingText,
// so syncNow calls it only when the frame has a header.
void LiveOffersTab::syncBoard() {
    // Stands in when the feed has no board yet, so the count reads 0.
    static const OffersBoard kEmpty;
    const OffersBoard& board = m_feed->board() ? *m_feed->board() : kEmpty;
    const QList<StudioOffer> cards = offers::pendingCards(board.offers);
    m_pendingText->setText(tr("Pendientes (") + QString::number(cards.size()) +
                           QStringLiteral(")"));
    if (!m_upToDate)
        return;
    m_upToDate->setVisible(cards.isEmpty());
    m_cards->setVisible(!cards.isEmpty());
    const int height = int(cards.size()) * LiveCardDelegate::kCardHeight + 2;
    if (m_cards->height() != height || m_cards->maximumHeight() != height) {
        m_cards->setFixedHeight(height);
        // Resized now, before its rows are laid out: resized later, the list would lay them
        // out and repaint once more.
        m_column->activate();
    }
    // When the current card leaves (answered from the keyboard, say), the card that takes its
    // place becomes the current one.
    const QModelIndex current = m_cards->currentIndex();
    // Read before applyRows, because afterwards the same row number may belong to another offer.
    const QString currentId = current.isValid() ? m_cardModel->keyAt(current.row()) : QString();
    offerui::applyRows(*m_cardModel, *m_cards, cards);
    // Acts only when the current card has left and others remain. With three cards and the last
    // one current, row 2 leaves and min(2, 1) selects row 1; when the first leaves, row 0 is now
    // the next card.
    if (!currentId.isEmpty() && m_cardModel->rowOf(currentId) < 0 && m_cardModel->rowCount() > 0)
        m_cards->setCurrentIndex(
            m_cardModel->index(std::min(current.row(), m_cardModel->rowCount() - 1)));
    syncClosed(board);
}

// Does for the waiting and answered lists what syncBoard does for the cards, then decides whether
// the one-second timer is needed.
void LiveOffersTab::syncClosed(const OffersBoard& board) {
    const QList<StudioOffer> waiting = offers::waitingOnBuyer(board.offers);
    const QList<StudioOffer> answered = offers::answeredRows(board.offers, kAnswered);
    const bool anyWaiting = !waiting.isEmpty();
    if (anyWaiting)
        m_waitingTitle->setText(tr("Esperando al comprador (") + QString::number(waiting.size()) +
                                QStringLiteral(")"));
    m_waitingTitle->setVisible(anyWaiting);
    m_waiting->setVisible(anyWaiting);
    m_answeredTitle->setVisible(!answered.isEmpty());
    m_answered->setVisible(!answered.isEmpty());
    // Both heights are set before the layout is activated, so one pass serves the two lists.
    const bool waitingResized =
        fitRows(*m_waiting, int(waiting.size()), LiveRowDelegate::kRowHeight);
    const bool answeredResized =
        fitRows(*m_answered, int(answered.size()), LiveRowDelegate::kRowHeight);
    // Resized before their rows are laid out, as the cards.
    if (waitingResized || answeredResized)
        m_column->activate();
    offerui::applyRows(*m_waitingModel, *m_waiting, waiting);
    offerui::applyRows(*m_answeredModel, *m_answered, answered);
    const QDateTime now = QDateTime::currentDateTime();
    // One waiting offer with time left is enough to tick. An active timer is not started again,
    // since that would restart its second and frequent syncs could keep delaying the redraw.
    bool ticking = false;
    for (const StudioOffer& o : waiting)
        ticking = ticking || (o.expiresAt && *o.expiresAt > now);
    if (ticking && !m_countdowns->isActive())
        m_countdowns->start();
    else if (!ticking)
        m_countdowns->stop();
}

// Sends the seller's yes or no for one offer. The id is taken by value because the coroutine
// outlives the caller's string across its suspensions. An offer that is no longer on the board, or
// is already being answered, is ignored.
QCoro::Task<> LiveOffersTab::answer(QString offerId, bool accept) {
    if (!m_feed->board() || m_inFlight.contains(offerId))
        co_return;
    // A copy, not a pointer into the board: the feed may replace the board while the dialog or the
    // request is pending, and the texts below still need the offer.
    std::optional<StudioOffer> offer;
    for (const StudioOffer& o : m_feed->board()->offers)
        if (o.id == offerId)
            offer = o;
    if (!offer)
        co_return;
    QPointer<LiveOffersTab> self(this);
    // Only a rejection asks for confirmation; an acceptance is sent at once.
    if (!accept) {
        // Asked from the keyboard, the cards get the focus back once answered.
        const bool keyboard = m_cards->hasFocus();
        QCoro::Task<bool> asking = ui::confirm(this, tr("Rechazar oferta"),
                                               tr("¿Rechazás la oferta de ") + offer->buyer.name +
                                                   tr(" de ") + offer->offer.format() +
                                                   tr(" por ") + offer->title + QStringLiteral("?"),
                                               tr("Rechazar oferta"), true);
        const bool sure = co_await std::move(asking);
        if (self && keyboard && m_cards->isVisible())
            m_cards->setFocus(Qt::OtherFocusReason);
        // All is checked again after the wait: the tab may be gone, the seller may have said no,
        // or another answer to the same offer may have started while the dialog was open.
        if (!self || !sure || m_inFlight.contains(offerId))
            co_return;
    }
    // From here until the removal below, further answers to this offer are turned away, including
    // those from the keyboard.
    m_inFlight.insert(offerId);
    m_cards->viewport()->update();
    const StudioApi api = m_hub->api();
    // The call captures copies of the API object, the id and the choice, not the tab, so it
    // doesn't depend on the tab still being there.
    const ui::Operation call = [api, offerId, accept]() -> QCoro::Task<> {
        co_await api.answerOffer(offerId, accept);
    };
    const QString done =
        accept ? tr("Oferta aceptada: ") + offer->offer.format() + tr(" para ") + offer->buyer.name
               : tr("Oferta rechazada");
    QCoro::Task<bool> running = offerui::answerAttempt(this, call, done);
    co_await std::move(running);
    // Members may be touched again only after this test, as the tab can be destroyed during the
    // request.
    if (!self)
        co_return;
    // The attempt's result is not looked at: the offer is released and the board fetched again
    // after a failure too, so the card can be answered again and shows what the server holds.
    m_inFlight.remove(offerId);
    m_cards->viewport()->update();
    m_feed->refresh();
    scheduleSync();
}

// Opens the counter-offer dialog for an offer still on the board, working on a copy as answer
// does. The feed is refreshed only if the dialog reports that something was sent; a cancelled one
// leaves the board as it is.
QCoro::Task<> LiveOffersTab::counter(QString offerId) {
    if (!m_feed->board())
        co_return;
    std::optional<StudioOffer> offer;
    for (const StudioOffer& o : m_feed->board()->offers)
        if (o.id == offerId)
            offer = o;
    if (!offer)
        co_return;
    QPointer<LiveOffersTab> self(this);
    // Noted before the dialog takes the focus, so that it goes back to the cards only if it was
    // there.
    const bool keyboard = m_cards->hasFocus();
    QCoro::Task<bool> dialog = showCounterDialog(this, *offer);
    const bool sent = co_await std::move(dialog);
    if (!self)
        co_return;
    if (keyboard && m_cards->isVisible())
        m_cards->setFocus(Qt::OtherFocusReason);
    if (sent)
        m_feed->refresh();
}

} // namespace zo
