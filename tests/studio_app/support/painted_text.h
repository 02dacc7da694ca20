// What a widget really paints as text: renders it into a device that draws nothing and
// keeps every text run the painter hands over, with its place and font. Used to check that
// labels are shown whole: not elided, not cut by their box, not run together.
#pragma once

#include <QGuiApplication>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QScreen>
#include <QTextItem>
#include <QWidget>

#include <memory>

namespace zo::test {

struct PaintedRun {
    QString text;
    QRectF box; // in the widget's coordinates: from the pen position, the advance and the line
    QFont font;
    qreal opacity = 1; // below 1: faded, as a disabled control draws its label
};

class TextRecordingEngine : public QPaintEngine {
public:
    TextRecordingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures) {}

    QList<PaintedRun> runs;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override {
        if (state.state() & QPaintEngine::DirtyTransform)
            m_transform = state.transform();
        if (state.state() & QPaintEngine::DirtyOpacity)
            m_opacity = state.opacity();
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        const QRectF local(p.x(), p.y() - item.ascent(), item.width(),
                           item.ascent() + item.descent());
        runs.append({item.text(), m_transform.mapRect(local), item.font(), m_opacity});
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    Type type() const override { return QPaintEngine::User; }

private:
    QTransform m_transform;
    qreal m_opacity = 1;
};

// A device of a widget's size at the screen's resolution, so that text measures as it does
// on screen.
class TextRecorder : public QPaintDevice {
public:
    explicit TextRecorder(QSize size)
        : m_size(size) {}
    ~TextRecorder() override = default;

    QPaintEngine* paintEngine() const override { return &m_engine; }
    const QList<PaintedRun>& runs() const { return m_engine.runs; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const int dpiX = screen ? int(screen->logicalDotsPerInchX()) : 96;
        const int dpiY = screen ? int(screen->logicalDotsPerInchY()) : 96;
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return m_size.width() * 254 / (dpiX * 10);
        case PdmHeightMM:
            return m_size.height() * 254 / (dpiY * 10);
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return dpiX;
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return dpiY;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize m_size;
    mutable TextRecordingEngine m_engine;
};

// The text runs that `widget` itself paints (its children not included).
inline QList<PaintedRun> paintedRuns(QWidget* widget) {
    TextRecorder recorder(widget->size());
    widget->render(&recorder, QPoint(), QRegion(), QWidget::RenderFlags());
    return recorder.runs();
}

} // namespace zo::test
