// The painted order cards of the board's columns and the live orders tab's rows, and the list
// view they live in: a card is dragged by its handle (only when the order has a next stage),
// a column takes a dropped card only when it is that order's next stage.
#pragma once

#include "data/order_records.h"

#include <QListView>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

namespace zo {

class OrderColumnModel;

// What the cards ask of the screen that shows them.
struct CardHost {
    std::function<bool(const QString& id)> busy;
    std::function<bool(const QString& id)> selected;
    std::function<QString(const std::optional<QString>& imagePath)> imageUrl;
    std::function<QDateTime()> now;
};

class OrderCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Mode { card, row };
    OrderCardDelegate(Mode mode, CardHost host, QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Where the parts are within a card's rectangle.
    QRect handleRect(const QRect& card) const;
    QRect buttonRect(const QRect& card, const StudioOrder& order) const;
    static int cardHeight(Mode mode, const StudioOrder& order);

Q_SIGNALS:
    void opened(const QString& id);                       // the card was tapped
    void actionPressed(const QString& id);                // its main button
    void handlePressed(const QString& id, QPoint global); // its handle (menu)

private:
    Mode m_mode;
    CardHost m_host;
};

class OrderCardList : public QListView {
    Q_OBJECT
public:
    OrderCardList(OrderCardDelegate* delegate, OrderColumnModel* model, QWidget* parent = nullptr);

    // Whether this list takes the dragged order; a drop runs `dropped`.
    std::function<bool(const QString& id)> accepts;
    std::function<void(const QString& id)> dropped;
    // The hovering card is one this list takes.
    bool dragHover() const { return m_dragHover; }

Q_SIGNALS:
    void dragHoverChanged(bool on);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    // Enter opens the current card, Space runs its button, the menu key opens its handle.
    void keyPressEvent(QKeyEvent* e) override;
    void startDrag(Qt::DropActions actions) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void setDragHover(bool on);
    OrderCardDelegate* m_delegate;
    OrderColumnModel* m_model;
    QPersistentModelIndex m_pressed;
    bool m_pressOnHandle = false;
    bool m_dragHover = false;
};

} // namespace zo
