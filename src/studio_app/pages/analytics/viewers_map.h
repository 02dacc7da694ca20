// The viewers world map: countries shaded by their share of the live's viewers, a card for
// the country under the pointer. The outlines are read once per run (WorldShapes::load).
#pragma once

#include "analytics/world_shapes.h"

#include <QHash>
#include <QPixmap>
#include <QWidget>

#include <memory>
#include <optional>

namespace zo {

class ViewersMapCard;

// How a country is drawn.
struct MapShade {
    QColor fill;
    QColor border;
    qreal borderWidth = 0.7; // screen units
};
// The shade of a country with `count` viewers out of a top count `maximum` (the top country
// has it), hovered or not.
MapShade mapShade(qint64 count, qint64 maximum, bool top, bool hovered);

class ViewersMap : public QWidget {
    Q_OBJECT
public:
    // Viewers per country code; "??" and counts below 1 are not drawn.
    explicit ViewersMap(QHash<QString, qint64> viewers, QWidget* parent = nullptr);
    // The shapes file this run's maps read (the asset folder's unless a test sets another).
    static QString shapesPath();
    static void setShapesPath(const QString& path);

    bool hasShapes() const { return bool(m_shapes); }
    std::optional<QString> hovered() const { return m_hovered; }
    ViewersMapCard* card() const { return m_card; }
    // The pointer at a point of the widget, as a move there would (tests and benchmarks).
    void pointerAt(const QPointF& point);
    void pointerLeft();
    // How many times the map itself was drawn (not the card).
    int renders() const { return m_renders; }

Q_SIGNALS:
    void shapesReady();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void takeShapes(std::shared_ptr<const WorldShapes> shapes);
    QTransform fit() const;
    void render();
    void placeCard(const QPointF& pointer);

    QHash<QString, qint64> m_viewers;
    qint64 m_total = 0;
    std::shared_ptr<const WorldShapes> m_shapes;
    std::optional<QString> m_hovered;
    QPixmap m_cache;
    bool m_dirty = true;
    int m_renders = 0;
    ViewersMapCard* m_card;
};

// The small card that follows the pointer over a country.
class ViewersMapCard : public QWidget {
    Q_OBJECT
public:
    explicit ViewersMapCard(QWidget* parent);
    void setLines(const QString& name, const QString& line);
    QString name() const { return m_name; }
    QString line() const { return m_line; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    QString m_line;
};

} // namespace zo
