// The studio's keyboard shortcuts, application-wide: they work in every section and even
// while a text field has the focus. The shell creates one while it is shown.
#pragma once

#include "prefs/shortcuts.h"

#include <QObject>

#include <functional>
#include <optional>

class QKeyEvent;

namespace zo {

class StudioPrefs;

// What the shortcuts do. The shell supplies them; any of them may be empty.
struct ShortcutActions {
    std::function<bool()> onAir;             // decides between ending and going live
    std::function<void()> goLive;            // "live" while not on air
    std::function<void()> endLive;           // "live" while on air
    std::function<void()> togglePause;       // "pause"
    std::function<void()> toggleProductCard; // "products"
    std::function<bool()> held;              // true while the shortcuts editor is open
};

class GlobalShortcuts : public QObject {
    Q_OBJECT
public:
    // Starts watching every key press of the application; stops when destroyed.
    GlobalShortcuts(const StudioPrefs& prefs, ShortcutActions actions, QObject* parent = nullptr);
    ~GlobalShortcuts() override;

    // The action a key press (or its shortcut override) names under the current shortcuts,
    // or none. Auto-repeated presses and presses while the shortcuts are held name nothing.
    std::optional<QString> actionFor(const QKeyEvent& event) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void run(const QString& action);

    const StudioPrefs& m_prefs;
    ShortcutActions m_actions;
    // Decoded once per preferences change rather than on every key press.
    Shortcuts m_shortcuts;
};

} // namespace zo
