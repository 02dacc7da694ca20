// Small painting helpers shared by the components.
#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QRectF>
#include <QString>

class QPainter;
class QTimer;
class QWidget;

namespace zo::ui {

qreal textWidth(const QFont& font, const QString& text);
qreal lineHeight(const QFont& font);
// One line, elided at the end when it does not fit.
void drawLine(QPainter& p, const QRectF& rect, const QString& text, const QFont& font,
              const QColor& color, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
// One line with every digit in a cell of the widest digit's width (tabular figures), so that
// a changing number keeps its width; elided like drawLine when it does not fit.
qreal tabularWidth(const QFont& font, const QString& text);
void drawTabularLine(QPainter& p, const QRectF& rect, const QString& text, const QFont& font,
                     const QColor& color, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
// Wrapped text; answers the height used. With `paint` false it only measures.
qreal drawWrapped(QPainter* p, const QRectF& rect, const QString& text, const QFont& font,
                  const QColor& color, Qt::Alignment align = Qt::AlignLeft, int maxLines = 0,
                  qreal lineSpacing = 1.0);
qreal wrappedHeight(const QString& text, const QFont& font, qreal width, int maxLines = 0,
                    qreal lineSpacing = 1.0);

// A red count badge centred on `centre`, ringed in the colour of what it sits on; nothing for
// counts below one, "99+" above 99.
void paintCountBadge(QPainter& p, const QPointF& centre, int count, const QColor& fill,
                     const QColor& ring);

// A circular progress arc turning with time.
void paintSpinner(QPainter& p, const QRectF& rect, const QColor& color, qreal stroke = 2.2);

// A soft shadow under a rounded rect (drawn outside it).
void paintShadow(QPainter& p, const QRectF& rect, qreal radius, const QColor& color, qreal blur,
                 qreal dy);

// Repaints its widget about 30 times a second while running (spinners).
class Ticker : public QObject {
    Q_OBJECT
public:
    explicit Ticker(QWidget* widget);
    void setRunning(bool running);

private:
    QWidget* m_widget;
    QTimer* m_timer;
};

} // namespace zo::ui
