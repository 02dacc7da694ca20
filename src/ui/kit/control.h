// The base of every custom-painted component: its look comes from the nearest theme, it
// tracks hover and press, activates with a click, Enter or Space, draws a focus ring when
// reached with the keyboard, and tells assistive technologies its role, name and state.
#pragma once

#include "ui/theme/theme.h"

#include <QAccessible>
#include <QWidget>

#include <functional>

namespace zo::ui {

// A colour given by its role in the look (resolved when painting, so look changes follow),
// or a fixed colour.
struct Ink {
    QColor Tokens::*role = &Tokens::text;
    QColor fixed;
    Ink() = default;
    Ink(QColor Tokens::*r)
        : role(r) {}
    Ink(QColor c)
        : role(nullptr)
        , fixed(c) {}
    Ink(Qt::GlobalColor c)
        : role(nullptr)
        , fixed(c) {}
    QColor resolve(const Theme& theme) const { return role ? theme.colors.*role : fixed; }
};

class Control : public QWidget {
    Q_OBJECT
public:
    explicit Control(QAccessible::Role role, QWidget* parent = nullptr);

    const Theme& theme() const { return Theme::of(this); }
    QAccessible::Role accessibleRole() const { return m_role; }

    // What assistive technologies read; the accessible name by default.
    virtual QString accessibleText() const;
    virtual QString accessibleValue() const { return {}; }
    virtual bool isCheckable() const { return false; }
    virtual bool isChecked() const { return false; }
    virtual bool isBusy() const { return false; }
    // A menu or list this control opens: assistive technologies reach its items through the
    // control (the toolkit leaves popups out of the widget tree).
    virtual QWidget* accessiblePopup() const { return nullptr; }

    bool interactive() const { return m_interactive; }
    // Runs what a click, Enter, Space or an assistive "press" does, when enabled.
    void activate();

    bool hovered() const { return m_hovered; }
    bool pressedDown() const { return m_pressed; }
    bool keyboardFocus() const { return m_keyboardFocus && hasFocus(); }

Q_SIGNALS:
    void activated();

protected:
    void setRole(QAccessible::Role role) { m_role = role; }
    // Interactive controls take keyboard focus and show the pointing-hand cursor.
    void setInteractive(bool on);
    virtual void onActivate() {}
    // A ring around rect in the focused-border colour while focused from the keyboard.
    void paintFocusRing(QPainter& p, const QRectF& rect, qreal radius) const;
    // Tells assistive technologies that the name, state or value changed.
    void notifyAccessible(QAccessible::Event event = QAccessible::NameChanged);

    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    QAccessible::Role m_role;
    bool m_interactive = false;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_keyboardFocus = false;
};

} // namespace zo::ui
