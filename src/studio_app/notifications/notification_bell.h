// The bell of the top bar: a red badge with the unread count, and a drop-down (380 wide, at
// most 480 high) with the seller's notifications. Opening it marks them all read.
#pragma once

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace zo::ui {
class IconButton;
} // namespace zo::ui

namespace zo {

class NotificationFeed;

class NotificationBell : public QWidget {
    Q_OBJECT
public:
    static constexpr int listWidth = 380;
    static constexpr int listMaxHeight = 480;
    static inline const QString emptyText = QStringLiteral(
        "No tenés avisos todavía. Cuando vendas, te oferten o te escriban, aparecen acá y como "
        "aviso de la computadora.");

    // "3 avisos sin leer", or "Avisos" with none unread.
    static QString tooltipFor(int unread);

    explicit NotificationBell(NotificationFeed& feed, QWidget* parent = nullptr);
    ~NotificationBell() override;

    ui::IconButton* button() const { return m_button; }
    // The drop-down while it is open; null otherwise.
    QFrame* list() const;
    bool isOpen() const;
    // Opens the drop-down (and marks everything read) or closes it.
    void toggle();

private:
    void refresh();
    void fill();

    NotificationFeed* m_feed;
    ui::IconButton* m_button;
    QPointer<QFrame> m_list;
};

} // namespace zo
