/*
 * Describes Control widgets to assistive technology and offers helpers to search and press the
 * resulting tree. The installed factory gives each Control an interface that reads its role, texts
 * and state live from the widget and adds its popup as an extra child. The helpers work on Qt's
 * general interfaces, so they also reach widgets that are not a Control. Installation should come
 * before the first query of a control, since Qt keeps the interface it has already made for an
 * object.
 */
#include "ui/a11y/accessible.h"

#include "ui/kit/control.h"

#include <QAccessibleWidget>

namespace zo::ui {
namespace {

class ControlAccessible : public QAccessibleWidget {
public:
    explicit ControlAccessible(Control* c)
        : QAccessibleWidget(c, c->accessibleRole()) {}

    // The cast holds because the constructor accepts nothing but a Control.
    Control* control() const { return static_cast<Control*>(widget()); }

    QAccessible::Role role() const override { return control()->accessibleRole(); }

    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name:
            return control()->accessibleText();
        case QAccessible::Value:
            return control()->accessibleValue();
        case QAccessible::Description:
            if (!control()->accessibleDescription().isEmpty())
                return control()->accessibleDescription();
            return control()->toolTip();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        const Control* c = control();
        if (c->isCheckable() && c->accessibleRole() == QAccessible::PageTab) {
            // A tab is selected, not checked: screen readers announce the current one so.
            s.selectable = true;
            s.selected = c->isChecked();
        } else if (c->isCheckable()) {
            s.checkable = true;
            s.checked = c->isChecked();
        }
        if (c->isBusy())
            s.busy = true;
        if (QWidget* popup = c->accessiblePopup()) {
            s.hasPopup = true;
            s.expanded = popup->isVisible();
            s.collapsed = !popup->isVisible();
        }
        // Only ever withdraws the flag; for interactive controls the base class's answer stands.
        if (!c->interactive())
            s.focusable = false;
        return s;
    }

    // The popup, when there is one, is the last child.
    int childCount() const override {
        // This count, child() and indexOfChild() must agree on the popup's place: with two
        // ordinary children it has index 2 and the count is 3.
        return QAccessibleWidget::childCount() + (control()->accessiblePopup() ? 1 : 0);
    }
    QAccessibleInterface* child(int index) const override {
        QWidget* popup = control()->accessiblePopup();
        if (popup && index == QAccessibleWidget::childCount())
            return QAccessible::queryAccessibleInterface(popup);
        return QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        QWidget* popup = control()->accessiblePopup();
        if (popup && child && child->object() == popup)
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }

    QStringList actionNames() const override {
        const Control* c = control();
        if (!c->interactive() || !c->isEnabled())
            return {};
        // Matches state(): a tab is reported as selectable, so it offers press even though it is
        // checkable.
        const bool toggles = c->isCheckable() && c->accessibleRole() != QAccessible::PageTab;
        return {toggles ? toggleAction() : pressAction()};
    }

    void doAction(const QString& name) override {
        // Both names lead to the same activation, so a client may press a checkable control or
        // toggle a plain one.
        if (name == pressAction() || name == toggleAction())
            control()->activate();
        else
            QAccessibleWidget::doAction(name);
    }
};

QAccessibleInterface* factory(const QString&, QObject* object) {
    if (auto* c = qobject_cast<Control*>(object))
        return new ControlAccessible(c);
    // Null lets Qt go on to its other factories for this object.
    return nullptr;
}

// Lists a parent before its children, depth first, so a control's popup follows its ordinary
// children. A null or invalid interface is left out with everything below it.
void collect(QAccessibleInterface* iface, QList<QAccessibleInterface*>& out) {
    if (!iface || !iface->isValid())
        return;
    out << iface;
    for (int i = 0; i < iface->childCount(); ++i)
        collect(iface->child(i), out);
}

} // namespace

void installAccessibility() {
    // The static's initialiser runs once, so repeated calls register the factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

QList<QAccessibleInterface*> accessibleTree(QWidget* root) {
    QList<QAccessibleInterface*> out;
    collect(QAccessible::queryAccessibleInterface(root), out);
    return out;
}

// The name must match exactly, while NoRole accepts any role. With several matches the first in
// tree order wins, so a parent comes before its descendants.
QAccessibleInterface* findAccessible(QWidget* root, const QString& name, QAccessible::Role role) {
    const auto tree = accessibleTree(root);
    for (QAccessibleInterface* iface : tree) {
        if (iface->text(QAccessible::Name) == name &&
            (role == QAccessible::NoRole || iface->role() == role))
            return iface;
    }
    return nullptr;
}

bool pressAccessible(QAccessibleInterface* iface) {
    if (!iface)
        return false;
    QAccessibleActionInterface* actions = iface->actionInterface();
    if (!actions)
        return false;
    // The offered names are checked first: a disabled Control offers none, so the result is false
    // and nothing is activated.
    const QStringList names = actions->actionNames();
    // Press is preferred when both are offered. True means that the action was requested, not that
    // it changed something.
    for (const QString& n :
         {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::toggleAction()}) {
        if (names.contains(n)) {
            actions->doAction(n);
            return true;
        }
    }
    return false;
}

} // namespace zo::ui
