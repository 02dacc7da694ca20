/*
 * Ties shared kit settings and an image cache to a widget tree. A scope is stored as a property on
 * its root widget and is also that widget's child, so it lives as long as the root. Widgets reach
 * it by climbing their parents.
 */
#include "ui/kit/kit_scope.h"

#include "ui/kit/media.h"
#include "ui/theme/fonts.h"

#include <QVariant>
#include <QWidget>

namespace zo::ui {
namespace {

constexpr char kScopeProperty[] = "zoKitScope";

// Without the property the conversion yields null, and so does the cast.
KitScope* scopeOf(const QWidget* widget) {
    return qobject_cast<KitScope*>(widget->property(kScopeProperty).value<QObject*>());
}

} // namespace

KitScope::KitScope(QWidget* root, Options options)
    : QObject(root)
    , m_options(std::move(options))
    , m_images(new NetImageCache(this)) {
    setObjectName(QStringLiteral("KitScope"));
    root->setProperty(kScopeProperty, QVariant::fromValue(static_cast<QObject*>(this)));
}

KitScope* KitScope::attach(QWidget* root, Options options) {
    // Replaces the options in place, so pointers to the scope and its image cache stay valid.
    if (KitScope* existing = scopeOf(root)) {
        existing->m_options = std::move(options);
        return existing;
    }
    return new KitScope(root, std::move(options));
}

KitScope* KitScope::find(const QWidget* widget) {
    const QWidget* last = nullptr;
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (KitScope* scope = scopeOf(w))
            return scope;
        last = w;
    }
    // The root that attached the scope may sit inside the window that dialogs are parented to.
    return last ? last->findChild<KitScope*>() : nullptr;
}

KitScope& KitScope::of(const QWidget* widget) {
    if (KitScope* scope = find(widget))
        return *scope;
    // Attaching to the window lets later lookups from the same window find this scope. The widget
    // must not be null.
    return *attach(widget->window());
}

QString KitScope::flagDir() const {
    return m_options.flagDir.isEmpty() ? defaultAssetDir() + QStringLiteral("/flags")
                                       : m_options.flagDir;
}

QString KitScope::describe(const std::exception_ptr& failure) const {
    return describeError(failure, m_options.classifier);
}

} // namespace zo::ui
