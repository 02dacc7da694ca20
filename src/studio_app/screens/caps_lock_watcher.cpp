/*
 * Works out the Caps Lock state from key events seen by an application-wide filter: eventFilter
 * picks one delivery of each key event, seen turns it into a state, and set stores it and signals
 * real changes.
 */
#include "screens/caps_lock_watcher.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace zo {

CapsLockWatcher::CapsLockWatcher(Probe probe, QObject* parent)
    : QObject(parent)
    , m_probe(std::move(probe)) {
    QCoreApplication::instance()->installEventFilter(this);
    refresh();
}

CapsLockWatcher::~CapsLockWatcher() {
    if (QCoreApplication::instance()) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
}

void CapsLockWatcher::refresh() {
    if (!m_probe) {
        return;
    }
    if (const auto state = m_probe()) {
        set(*state);
    }
}

void CapsLockWatcher::set(bool on) {
    if (on == m_on) {
        return;
    }
    m_on = on;
    Q_EMIT changed(on);
}

bool CapsLockWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) {
        return false;
    }
    // A key event travels from the focused widget up through its parents, passing this
    // filter once per widget: only its first stop counts.
    QWidget* focus = QApplication::focusWidget();
    // With nothing focused, the stop at the window counts instead. Counting several stops would
    // flip the state more than once for one press.
    const bool firstStop =
        focus ? watched == focus
              : watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow();
    if (firstStop) {
        seen(*static_cast<const QKeyEvent*>(event));
    }
    return false;
}

void CapsLockWatcher::seen(const QKeyEvent& key) {
    // With a probe the key itself is not read; an empty answer leaves the state as it was.
    if (m_probe) {
        refresh();
        return;
    }
    if (key.type() == QEvent::KeyPress && key.key() == Qt::Key_CapsLock && !key.isAutoRepeat()) {
        set(!m_on);
        return;
    }
    if (key.type() != QEvent::KeyPress || key.text().size() != 1) {
        return;
    }
    const QChar c = key.text().front();
    if (!c.isLetter() || c.toUpper() == c.toLower()) {
        return;
    }
    // With Shift held, "a" gives false != true, so on, while "A" gives true != true, so off.
    const bool shift = key.modifiers().testFlag(Qt::ShiftModifier);
    set(c.isUpper() != shift);
}

} // namespace zo
