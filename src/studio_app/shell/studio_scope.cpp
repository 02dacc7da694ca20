/*
 * Ties a hub to a widget tree by hanging a QObject on the root and keeping its pointer in a
 * dynamic property there. Lookups climb the parent chain testing that property, so a page must
 * already have its parent when it asks for the hub.
 */
#include "shell/studio_scope.h"

#include "shell/studio_hub.h"

#include <QWidget>

namespace zo {

namespace {
constexpr char kScopeProperty[] = "zoStudioScope";

StudioScope* scopeOf(const QWidget* widget) {
    // An unset property yields a null pointer, which qobject_cast passes on as null.
    return qobject_cast<StudioScope*>(widget->property(kScopeProperty).value<QObject*>());
}
} // namespace

StudioScope::StudioScope(QWidget* root, StudioHub& hub)
    : QObject(root)
    , m_hub(&hub) {
    setObjectName(QStringLiteral("StudioScope"));
    root->setProperty(kScopeProperty, QVariant::fromValue(static_cast<QObject*>(this)));
}

StudioScope* StudioScope::attach(QWidget* root, StudioHub& hub) {
    if (StudioScope* existing = scopeOf(root)) {
        // Attaching again to the same root swaps the hub in place; connections made earlier
        // through of() stay with the former hub.
        existing->m_hub = &hub;
        return existing;
    }
    return new StudioScope(root, hub);
}

StudioScope* StudioScope::find(const QWidget* widget) {
    const QWidget* last = nullptr;
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (StudioScope* scope = scopeOf(w))
            return scope;
        last = w;
    }
    if (last)
        return last->findChild<StudioScope*>();
    return nullptr;
}

StudioHub& StudioScope::read(const QWidget* widget) {
    StudioScope* scope = find(widget);
    if (!scope)
        qFatal("StudioScope::read: the widget is not under a studio shell");
    return scope->hub();
}

StudioHub& StudioScope::of(QWidget* caller, std::function<void()> onChange) {
    StudioHub& hub = read(caller);
    if (onChange)
        QObject::connect(&hub, &StudioHub::changed, caller, std::move(onChange));
    return hub;
}

} // namespace zo
