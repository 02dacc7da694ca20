// Buttons that show an icon and no label: the small square tool button of the studio's
// panels, the top bar's button with its count badge, and the round action button with a
// label below it. Each takes a style that fixes its size and how it reacts to the pointer.
#pragma once

#include "ui/kit/control.h"

#include <functional>

class QHBoxLayout;
class QMenu;

namespace zo::ui {

struct IconButtonStyle {
    qreal size = 32;
    qreal iconSize = 0; // 0: 0.58 × size
    qreal radius = 8;
    bool outlined = true; // a line border and the panel fill; else only a fill under the pointer
    // The top bar's reaction: the icon brightens from muted to text under the pointer, and a
    // selection frame shows while pressed or while what it opened is showing.
    bool bar = false;
};

namespace IconButtonStyles {
inline constexpr IconButtonStyle tool{};
inline constexpr IconButtonStyle plain{.outlined = false};
inline constexpr IconButtonStyle bar{
    .size = 40, .iconSize = 22, .radius = 10, .outlined = false, .bar = true};
} // namespace IconButtonStyles

// An icon-only button whose glyph, colour and tooltip can follow a state (mute, eye, more).
// The tooltip is also its accessible name. Faded and ignored without an action.
class IconButton : public Control {
    Q_OBJECT
public:
    IconButton(char16_t icon, const QString& tooltip, std::function<void()> action,
               IconButtonStyle style = IconButtonStyles::tool, QWidget* parent = nullptr);

    void setIcon(char16_t icon, Ink color = &Tokens::mutedText);
    void setTip(const QString& tooltip);
    void setAction(std::function<void()> action);
    // A red count on the corner, shown only above zero.
    void setBadge(int count);
    // Drawn as pressed while something it opened is showing.
    void setOpen(bool open);

    char16_t icon() const { return m_icon; }
    QColor color() const { return m_color.resolve(theme()); }
    bool hasAction() const { return bool(m_action); }
    int badge() const { return m_badge; }
    QSize sizeHint() const override { return {int(m_style.size), int(m_style.size)}; }

protected:
    void onActivate() override;
    void paintEvent(QPaintEvent*) override;

private:
    char16_t m_icon;
    Ink m_color{&Tokens::mutedText};
    std::function<void()> m_action;
    IconButtonStyle m_style;
    int m_badge = 0;
    bool m_open = false;
};

// A 58 round button with an icon and a label (one or two lines, split at "\n") below it.
// Drawn at 45 % without an action; a violet ring while active; red while warning.
class RoundButton : public Control {
    Q_OBJECT
public:
    struct Look {
        char16_t icon = 0;
        QString label{};
        bool active = false;
        bool warning = false;
        friend bool operator==(const Look&, const Look&) = default;
    };
    explicit RoundButton(Look look, QWidget* parent = nullptr);

    void setLook(const Look& look);
    const Look& look() const { return m_look; }
    void setAction(std::function<void()> action);
    bool hasAction() const { return bool(m_action); }

    QSize sizeHint() const override;
    QString accessibleText() const override;

protected:
    void onActivate() override;
    void paintEvent(QPaintEvent*) override;

private:
    Look m_look;
    std::function<void()> m_action{};
};

// A control that opens a menu below itself: a hover frame, its content (a label, or a widget
// placed in contentLayout()) and a chevron at the end.
class MenuButton : public Control {
    Q_OBJECT
public:
    struct Options {
        QString label{}; // drawn when not empty, at most maxLabelWidth wide
        qreal maxLabelWidth = 220;
        bool alignRight = false; // the menu's right edge under the button's
        std::function<void()> beforeOpen{};
    };
    MenuButton(QMenu* menu, Options options, QWidget* parent = nullptr);

    QHBoxLayout* contentLayout() const { return m_content; }
    bool isOpen() const { return m_open; }
    QWidget* accessiblePopup() const override;
    QSize sizeHint() const override;

protected:
    void onActivate() override;
    void paintEvent(QPaintEvent*) override;

private:
    QMenu* m_menu;
    Options m_options;
    QHBoxLayout* m_content;
    bool m_open = false;
};

} // namespace zo::ui
