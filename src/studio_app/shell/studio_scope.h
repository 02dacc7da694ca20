// How a page reaches the studio hub: the shell attaches one scope above every page, and a
// page (or a dialog it opens) finds the hub by walking up from itself. Nothing global: each
// studio window has its own.
//
//   // in a page's constructor (the page is created with its parent already set)
//   StudioHub& hub = StudioScope::of(this, [this] { refresh(); });   // follows changes
//   StudioHub& hub = StudioScope::read(this);                         // reads once
#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace zo {

class StudioHub;

class StudioScope : public QObject {
    Q_OBJECT
public:
    // Places the hub above root and everything under it. The hub must outlive root.
    static StudioScope* attach(QWidget* root, StudioHub& hub);

    // The nearest scope at or above widget. A dialog or popup is parented to the window, not
    // to the page that opened it, so when the walk reaches a window without a scope the one
    // inside that window is taken. Null when there is none.
    static StudioScope* find(const QWidget* widget);

    // The hub, without subscribing. The widget must be under a scope.
    static StudioHub& read(const QWidget* widget);
    // The hub; `onChange` then runs on every notification of the hub for as long as
    // `caller` exists.
    static StudioHub& of(QWidget* caller, std::function<void()> onChange);

    StudioHub& hub() const { return *m_hub; }

private:
    StudioScope(QWidget* root, StudioHub& hub);
    StudioHub* m_hub;
};

} // namespace zo
