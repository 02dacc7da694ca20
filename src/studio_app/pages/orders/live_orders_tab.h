// The "Pedidos" tab of the En vivo page's live column: the orders of the live on air, or of
// the last live, newest first, each with its next action, and a link to the whole board.
// Polls every 10 s; never asks the backend without a live.
#pragma once

#include "data/order_records.h"

#include <QSet>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class QStackedLayout;

namespace zo::ui {
class SText;
}

namespace zo {

class OrderCardDelegate;
class OrderCardList;
class OrderColumnModel;
class OrdersFeed;
class StudioHub;

class LiveOrdersTab : public QWidget {
    Q_OBJECT
public:
    explicit LiveOrdersTab(QWidget* parent = nullptr);
    ~LiveOrdersTab() override;

    OrdersFeed& feed() const { return *m_feed; }
    OrderColumnModel* model() const { return m_model; }
    QString headerText() const;
    // Which of the tab's states shows: "none", "loading", "error", "empty" or "rows".
    QString state() const;
    QCoro::Task<> runAction(QString id, std::function<QCoro::Task<bool>()> action);
    void rowAction(const StudioOrder& order);
    void syncNow();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void scheduleSync();
    void load();

    StudioHub* m_hub;
    OrdersFeed* m_feed;
    QSet<QString> m_busyIds;
    bool m_syncPending = false;
    QString m_state;
    QStackedLayout* m_stack;
    QWidget* m_none;
    QWidget* m_loading;
    QWidget* m_error;
    ui::SText* m_errorText;
    QWidget* m_list;
    ui::SText* m_title;
    ui::SText* m_figures;
    QWidget* m_emptyOnAir;
    QWidget* m_emptyPast;
    OrderColumnModel* m_model;
    OrderCardDelegate* m_delegate;
    OrderCardList* m_rows;
};

} // namespace zo
