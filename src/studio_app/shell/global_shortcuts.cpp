#include "global_shortcuts.h"

#include "prefs/studio_prefs.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace zo {

GlobalShortcuts::GlobalShortcuts(const StudioPrefs& prefs, ShortcutActions actions, QObject* parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_actions(std::move(actions))
    , m_shortcuts(prefs.shortcuts()) {
    connect(&prefs, &StudioPrefs::changed, this, [this] { m_shortcuts = m_prefs.shortcuts(); });
    // The application sees a key press before the focused widget does, so shortcuts
    // win over text fields.
    if (auto* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

GlobalShortcuts::~GlobalShortcuts() {
    if (auto* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

std::optional<QString> GlobalShortcuts::actionFor(const QKeyEvent& event) const {
    const bool press = event.type() == QEvent::KeyPress || event.type() == QEvent::ShortcutOverride;
    if (!press || event.isAutoRepeat())
        return std::nullopt;
    if (m_actions.held && m_actions.held())
        return std::nullopt;
    const auto combination = combinationText(event);
    if (!combination)
        return std::nullopt;
    return m_shortcuts.actionFor(*combination);
}

bool GlobalShortcuts::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    const auto action = actionFor(*static_cast<QKeyEvent*>(event));
    if (!action)
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Claim the combination before any menu or button shortcut of the toolkit takes
        // it, so that it arrives here as a key press.
        event->accept();
        return true;
    }
    // Consumed: the window and the focused widget never see it, so it runs once. The action
    // runs after the key event is done, as it may open a dialog with its own event loop.
    QMetaObject::invokeMethod(
        this, [this, name = *action] { run(name); }, Qt::QueuedConnection);
    return true;
}

void GlobalShortcuts::run(const QString& action) {
    const auto call = [](const std::function<void()>& f) {
        if (f)
            f();
    };
    if (action == Shortcuts::live) {
        if (m_actions.onAir && m_actions.onAir())
            call(m_actions.endLive);
        else
            call(m_actions.goLive);
    } else if (action == Shortcuts::pause) {
        call(m_actions.togglePause);
    } else if (action == Shortcuts::products) {
        call(m_actions.toggleProductCard);
    }
    // Other stored actions have nothing to run; the press is still taken.
}

} // namespace zo
