// Small controls drawn over the stage: the glass buttons of the control bar, the control
// bar itself and the cut notice.
#pragma once

#include "ui/kit/control.h"

#include <QWidget>

#include <functional>

class QHBoxLayout;

namespace zo::ui {
class SSwitch;
class SButton;
} // namespace zo::ui

namespace zo {

// A compact button on black glass over the stage: an icon, or a text with an optional
// trailing icon; the tooltip names it when it has no text.
ui::SButton* glassButton(const QString& text, char16_t icon, char16_t trailing,
                         const QString& tooltip, std::function<void()> action, QWidget* parent);

// Along the bottom of the stage: the orientation button, the "Áreas seguras" switch and the
// full-screen button, in one row when they fit; on a narrow stage the switch takes a row of
// its own above the buttons, so that its label is never cut.
class StageControlBar : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(bool vertical)> orientation{}; // a choice from the menu
        std::function<void(bool on)> guides{};
        std::function<void()> fullScreen{};
    };
    explicit StageControlBar(Actions actions, QWidget* parent = nullptr);

    void setState(bool vertical, bool onAir, bool guides);
    ui::SButton* orientationButton() const { return m_orientation; }
    ui::SSwitch* guidesSwitch() const { return m_guides; }
    ui::SButton* fullScreenButton() const { return m_fullScreen; }

    static inline const QString onAirNotice =
        QObject::tr("El formato se elige antes de salir en vivo.");

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void openOrientationMenu();
    int oneRowWidth() const;
    void arrange(int width);

    Actions m_actions;
    ui::SButton* m_orientation;
    QWidget* m_pill;
    ui::SSwitch* m_guides;
    ui::SButton* m_fullScreen;
    QHBoxLayout* m_row;
    bool m_twoRows = false;
    bool m_vertical = true;
    bool m_onAir = false;
};

// Covers the stage after the frame check ended the live.
class CutNoticeView : public QWidget {
    Q_OBJECT
public:
    CutNoticeView(std::function<void()> understood, QWidget* parent = nullptr);
    void setForSexual(bool sexual);
    QString explanation() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void place();
    bool m_sexual = false;
    ui::SButton* m_button;
    qreal m_radius = 18;
};

} // namespace zo
