// The live page's preview box: the stage in the stream's shape with the safe-area guides,
// the viewer overlay, the live and viewers badges, the control bar and the cut notice.
#pragma once

#include "stage_painter.h"

#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

namespace zo::ui {
class LiveBadge;
class ViewersBadge;
} // namespace zo::ui

namespace zo {

class CutNoticeView;
class FrameFeed;
class StageControlBar;
class StageView;

// Everything the preview shows, read from the controller and the hub by the page.
struct StageState {
    StageContent content;
    bool vertical = true;
    bool onAir = false;
    std::chrono::milliseconds onAirFor{0};
    qint64 viewers = 0;
    bool showGuides = true;
    QString safeZone = QStringLiteral("title_products");
    bool viewerPreview = false;
    OverlayContent overlay;
    bool cut = false;
    bool cutForSexual = false;
};

class StagePreview : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(bool vertical)> orientation{};
        std::function<void(bool on)> guides{};
        std::function<void()> fullScreen{};
        std::function<void()> cutUnderstood{};
    };
    // `glowRoom`: room left around the box for its glow (the box is that much smaller
    // than the widget on every side).
    StagePreview(FrameFeed* camera, FrameFeed* screen, Actions actions, QWidget* parent = nullptr,
                 qreal glowRoom = 0);

    void setState(const StageState& state);
    const StageState& state() const { return m_state; }

    StageView* view() const { return m_view; }
    StageControlBar* controlBar() const { return m_bar; }
    CutNoticeView* cutNotice() const { return m_cut; }
    ui::LiveBadge* liveBadge() const { return m_live; }
    ui::ViewersBadge* viewersBadge() const { return m_viewers; }
    // The box in this widget's coordinates.
    QRectF boxRect() const;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void place();

    StageState m_state;
    StageView* m_view;
    ui::LiveBadge* m_live;
    ui::ViewersBadge* m_viewers;
    StageControlBar* m_bar;
    CutNoticeView* m_cut;
};

// The stage over the whole window on black, with the badges at 1.2 and a way out (Esc).
class FullScreenStage : public QWidget {
    Q_OBJECT
public:
    FullScreenStage(FrameFeed* camera, FrameFeed* screen, QWidget* window);
    void setState(const StageState& state);
    StageView* view() const { return m_view; }

    static inline const QString exitTip = QObject::tr("Salir de pantalla completa (Esc)");

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void place();
    StageView* m_view;
    ui::LiveBadge* m_live;
    ui::ViewersBadge* m_viewers;
    QWidget* m_exit;
};

} // namespace zo
