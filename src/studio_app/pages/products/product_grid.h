// The products grid: a scroll area that paints only the cards in sight, from a
// ProductGridModel, with ProductCardDelegate. No widget per card: the card's buttons are
// places on the painted card, answered by hit testing. Covers are scaled once to the size
// shown and kept, so scrolling draws from memory.
#pragma once

#include "live_button.h"
#include "product_grid_model.h"

#include <QAbstractItemDelegate>
#include <QAbstractScrollArea>
#include <QCache>
#include <QPixmap>
#include <QSet>

#include <functional>
#include <optional>

namespace zo {

class StudioController;
class StudioHub;

// The places of a card that answer a click.
enum class CardPart { none, card, menu, live, feature, edit, offer };

class ProductCardDelegate : public QAbstractItemDelegate {
    Q_OBJECT
public:
    struct Context {
        QString selectedId;
        QString hoveredId;
        CardPart hoveredPart = CardPart::none;
        QSet<QString> busy; // products whose live action runs
        products::CategoryNames names;
    };

    ProductCardDelegate(QWidget* view, StudioHub& hub);

    // Height of a card `width` wide.
    static int cardHeight(int width);
    // Where each part sits in a card drawn in `rect`.
    static QRectF partRect(const QRectF& rect, CardPart part, bool featured);
    static CardPart partAt(const QRectF& rect, const QPointF& pos, bool featured);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    Context& context() { return m_context; }
    // The texts the last paint of a card drew, for tests.
    QStringList paintedTexts(const StudioProduct& product, int width) const;

private:
    void paintCard(QPainter& p, const QRectF& rect, const StudioProduct& product) const;
    QPixmap cover(const StudioProduct& product, const QSize& size) const;

    QWidget* m_view;
    StudioHub* m_hub;
    Context m_context;
    mutable QCache<QString, QPixmap> m_covers;
    mutable QStringList* m_record = nullptr;
};

class ProductGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    ProductGrid(StudioHub& hub, QWidget* parent = nullptr);

    ProductGridModel* model() const { return m_model; }
    ProductCardDelegate* delegate() const { return m_delegate; }

    void setSelectedId(const QString& id);
    QString selectedId() const { return m_delegate->context().selectedId; }
    void setBusy(const QSet<QString>& ids);

    int columns() const { return m_columns; }
    int cardWidth() const;
    // The card's rect in viewport coordinates.
    QRect cardRect(int row) const;
    int rowAt(const QPoint& viewportPos) const;
    // Scrolls so that the row is in sight.
    void ensureVisible(int row);
    // Rows painted by the last paint, for tests and the benchmark.
    int lastPainted() const { return m_lastPainted; }
    void setNames(const products::CategoryNames& names);

Q_SIGNALS:
    void tapped(const QString& id);
    // A card's button: menu (at the point to open it), live, feature, edit, offer.
    void partPressed(const QString& id, CardPart part, const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool viewportEvent(QEvent* e) override;

private:
    void relayout();
    int cellHeight() const;
    QString liveMark() const;

    StudioHub* m_hub;
    ProductGridModel* m_model;
    ProductCardDelegate* m_delegate;
    int m_columns = 1;
    int m_lastPainted = 0;
    int m_pressedRow = -1;
    CardPart m_pressedPart = CardPart::none;
    QString m_liveMark;
};

} // namespace zo
