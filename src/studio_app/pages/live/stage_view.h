// A stage in the stream's shape, as large as fits the widget and centred in it: the
// picture of the scene, the safe-area guides and the viewer overlay, with rounded corners,
// a violet border and a soft glow when asked. Camera and screen frames come from the
// page's frame sources and repaint only the box.
#pragma once

#include "stage_painter.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace zo {

class FrameFeed;
class StageCanvas;

class StageView : public QWidget {
    Q_OBJECT
public:
    struct Style {
        qreal radius = 18;
        bool border = true;
        bool glow = true;
        QColor surround{};   // what lies around the box (the corners are painted with it)
        qreal margin = 14;   // room for the glow
        qreal textScale = 0; // 0: from the box's size
        // The overlay's lowest lines, the camera circle and the product card stay this far
        // above the bottom (controls lie there).
        qreal overlayBottom = 0;
    };

    StageView(FrameFeed* camera, FrameFeed* screen, Style style, QWidget* parent = nullptr);

    void setVertical(bool vertical);
    bool isVertical() const { return m_vertical; }
    // The stage picture; its frames are taken from the sources when painting.
    void setContent(const StageContent& content);
    const StageContent& content() const { return m_content; }
    // The guides of this safe zone; none hides them.
    void setGuides(const std::optional<QString>& safeZone);
    const std::optional<QString>& guides() const { return m_guides; }
    void setOverlay(const std::optional<OverlayContent>& overlay);
    const std::optional<OverlayContent>& overlay() const { return m_overlay; }

    // The box in widget coordinates.
    QRectF boxRect() const;
    // Text sizes on the stage are multiplied by this.
    qreal textScale() const;
    // Repaints the frame around the box and the box.
    void repaintAll();
    // Draws the box (picture, guides, overlay, corners, border) at `box` in `p`'s coordinates.
    void paintBox(QPainter& p, const QRectF& box);

Q_SIGNALS:
    void boxChanged(const QRectF& box);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void askForFrames();
    void onFrame(bool camera);

    StageCanvas* m_canvas;
    QPointer<FrameFeed> m_camera;
    QPointer<FrameFeed> m_screen;
    Style m_style;
    bool m_vertical = true;
    StageContent m_content;
    std::optional<QString> m_guides;
    std::optional<OverlayContent> m_overlay;
    StagePainter m_painter;
    QImage m_overlayLayer;
    bool m_overlayDirty = true;
    QRectF m_lastBox;
};

} // namespace zo
