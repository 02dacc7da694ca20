// Attaches a look to a widget and everything under it (its dialogs and toasts included), the
// way screens and custom-painted components find their colours.
#pragma once

#include "ui/theme/theme.h"

#include <QObject>
#include <QPointer>

class QVariantAnimation;

namespace zo::ui {

// Whether the system is in dark mode. It follows the application palette by default; the
// host may state it itself (for example from its own read of the system setting). The
// application root holds one and gives it to the screens that follow the system.
class SystemAppearance : public QObject {
    Q_OBJECT
public:
    explicit SystemAppearance(QObject* parent = nullptr);
    bool dark() const { return m_dark; }
    void setDark(bool dark);

Q_SIGNALS:
    void changed(bool dark);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_dark = false;
    bool m_stated = false;
};

class ThemeScope : public QObject {
    Q_OBJECT
public:
    // A fixed look for root and its descendants (the studio never follows the system).
    static ThemeScope* attach(QWidget* root, const Theme& theme);
    // The brand look that follows the system's light or dark mode; changes animate over 200 ms.
    static ThemeScope* attachBrand(QWidget* root, SystemAppearance& appearance);

    // The nearest scope at or above widget, crossing into the windows that own dialogs.
    static ThemeScope* find(const QWidget* widget);

    const Theme& theme() const { return m_current; }
    QWidget* root() const;
    // Switches to another look, animated when asked.
    void setTheme(const Theme& theme, bool animate = false);
    bool animating() const;

    static constexpr int kTransitionMs = 200;

Q_SIGNALS:
    void changed();

private:
    ThemeScope(QWidget* root, const Theme& theme);
    void apply();

    Theme m_current;
    Theme m_from;
    Theme m_to;
    QVariantAnimation* m_animation = nullptr;
};

} // namespace zo::ui
