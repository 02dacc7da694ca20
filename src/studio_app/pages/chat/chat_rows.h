// The chat's rows: the painting delegate of the chat list (message and event rows, the
// store's lines with their highlighted parts and product card), the pinned band above the
// list, and the activity rows of the side card and the activity dialog.
#pragma once

#include "data/chat_records.h"

#include "ui/kit/control.h"

#include <QHash>
#include <QMarginsF>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <functional>
#include <optional>

namespace zo {

// The sizes a chat list uses for its rows.
struct ChatMetrics {
    qreal avatar = 38;
    qreal body = 14.5;
    qreal name = 15;
    QMarginsF insets{12, 7, 16, 7};

    // The Chat section's rows and the live tab's smaller ones.
    static ChatMetrics page() { return {}; }
    static ChatMetrics tab() { return {32, 13.5, 13.8, {8, 6, 10, 6}}; }
    // The product card of a store's line is compact below 36.
    bool compactCard() const { return avatar < 36; }
};

// What rows need to know beyond the line: who the store is and where pictures come from.
struct ChatRowSource {
    QString storeName;
    std::optional<QString> storeImage;
    // The picture of a product attached to a line.
    std::function<std::optional<QString>(const ChatProduct&)> productImage{};
};

// Draws an avatar: the picture in a circle once loaded (the cache of `owner`'s window),
// else the initials on the colour of the name.
void paintAvatar(QPainter& p, QWidget* owner, const QRectF& rect, const QString& name,
                 const std::optional<QString>& url);

class ChatRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // `view` is the list it paints for: its width decides the rows' heights.
    ChatRowDelegate(ChatMetrics metrics, ChatRowSource source, QWidget* view);

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the "Ver producto" button of a row sits, in the row's rect; empty without one.
    QRectF productButton(const QRect& row, const FeedEntry& entry) const;
    // The row's height at a width, kept until the width changes.
    int heightOf(const FeedEntry& entry, const QString& key, int width) const;

    const ChatMetrics& metrics() const { return m_metrics; }
    // How many rows were laid out (their text measured) so far.
    int laidOut() const { return m_laidOut; }
    void setSource(ChatRowSource source);

private:
    struct Frame {
        QRectF avatar;
        QRectF text; // the body's column
        QRectF time;
    };
    Frame frameOf(const QRect& row) const;
    // The flowing text of a line (name, chips, body), laid out at `width`.
    void layoutLine(QTextLayout& layout, const FeedEntry& entry, qreal width) const;
    // Drops the heights of rows the list no longer has (all of them without a chat list).
    void forgetLeftRows() const;
    qreal hostHeaderHeight() const;
    QSizeF cardSize(qreal width) const;
    void paintMessage(QPainter& p, const QRect& row, const ChatLine& line) const;
    void paintEvent(QPainter& p, const QRect& row, const ActivityItem& item) const;
    void paintCard(QPainter& p, const QRectF& rect, const ChatProduct& product) const;

    ChatMetrics m_metrics;
    ChatRowSource m_source;
    QWidget* m_view;
    mutable QHash<QString, int> m_heights;
    mutable int m_heightsWidth = -1;
    mutable int m_laidOut = 0;
};

// The pinned line above the list: a pin block, the store with "FIJADO", the body and time.
class PinnedRow : public ui::Control {
    Q_OBJECT
public:
    PinnedRow(ChatMetrics metrics, QWidget* parent = nullptr);
    void setLine(const ChatLine& line, const ChatRowSource& source);
    const ChatLine& line() const { return m_line; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    qreal textLeft() const;
    ChatMetrics m_metrics;
    ChatLine m_line;
    ChatRowSource m_source;
};

// One event of the live as the activity card (compact) or the activity dialog (full, with
// the person's avatar) shows it: icon, name, what happened and how long ago.
class ActivityRow : public ui::Control {
    Q_OBJECT
public:
    explicit ActivityRow(ActivityItem item, bool compact = true, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    // Two lines (the name above what happened) when one line cannot hold them whole.
    int heightForWidth(int width) const override;
    QString accessibleText() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    qreal textLeft() const;
    bool fitsOneLine(int width) const;
    ActivityItem m_item;
    bool m_compact;
};

} // namespace zo
