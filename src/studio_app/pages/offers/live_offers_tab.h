// The offers column of the En vivo page: the offers waiting for the seller as compact cards
// answered in one click (or countered with the counter-offer dialog), the offers waiting for the
// buyer and the latest answered ones. The tab makes its own OffersFeed; a poll changes the
// column in place (the pending cards are a list keyed by offer id) and touches only what changed.
// The cards answer to the keyboard as to the mouse: arrows and Tab move between them, Enter opens
// the current one in the Ofertas section, A accepts it, R rejects it (asking first) and C counters;
// Enter opens a closed row too.
#pragma once

#include "data/offer_records.h"

#include <QSet>
#include <QWidget>

#include <QCoro/QCoroTask>

class QListView;
class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace zo::ui {
class SText;
} // namespace zo::ui

namespace zo {

class OfferListModel;
class OffersFeed;
class StudioHub;

class LiveOffersTab : public QWidget {
    Q_OBJECT
public:
    explicit LiveOffersTab(QWidget* parent = nullptr);
    ~LiveOffersTab() override;

    OffersFeed& feed() const { return *m_feed; }
    void syncNow();
    QCoro::Task<> answer(QString offerId, bool accept);
    QCoro::Task<> counter(QString offerId);
    QListView* cards() const { return m_cards; }
    // How many times the content was built (a poll with nothing new builds nothing).
    int builds() const { return m_builds; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleSync();
    // The column's widgets for what the feed is (loading, no live, a failure, a board).
    void buildFrame();
    // A board's counts, cards and closed rows, changed in place.
    void syncBoard();
    void syncClosed(const OffersBoard& board);
    QListView* rowList(OfferListModel* model, const QString& name, QWidget* parent);
    void openInSection(const QString& offerId);
    // Why the offer cannot be countered now ("" when it can).
    QString counterBlocked(const StudioOffer& offer) const;
    // Scrolls the column to the current row of one of its lists.
    void showCurrent(QListView* list);

    StudioHub* m_hub;
    OffersFeed* m_feed;
    QSet<QString> m_inFlight;
    bool m_syncPending = false;
    QString m_frameKey;
    bool m_hasShown = false;
    int m_builds = 0;
    QScrollArea* m_scroll;
    QVBoxLayout* m_column;
    // Parts of a board's column, kept while it is shown.
    ui::SText* m_pendingText = nullptr;
    ui::SText* m_upToDate = nullptr;
    // The pending offers: one painted card per row, keyed by offer id.
    OfferListModel* m_cardModel;
    QListView* m_cards;
    // The offers waiting for the buyer and the latest answered ones: painted rows keyed by offer
    // id, under their headings; made once, like the cards, and put in the column of a board.
    ui::SText* m_waitingTitle;
    OfferListModel* m_waitingModel;
    QListView* m_waiting;
    QWidget* m_answeredTitle;
    OfferListModel* m_answeredModel;
    QListView* m_answered;
    // Redraws the countdowns of the offers waiting for the buyer, every second while shown.
    QTimer* m_countdowns;
};

} // namespace zo
