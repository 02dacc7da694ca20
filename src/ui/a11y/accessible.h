// What assistive technologies see of the kit's custom-painted components, and helpers that
// find a control by its visible text and press it the way a screen reader would (tests use
// them too).
#pragma once

#include <QAccessible>
#include <QString>

class QWidget;

namespace zo::ui {

// Registers the accessibility interface of the kit's components. Idempotent; every
// component calls it when created.
void installAccessibility();

// The first interface under root (depth first) whose name is `name` and, when given, whose
// role is `role`. Null when none.
QAccessibleInterface* findAccessible(QWidget* root, const QString& name,
                                     QAccessible::Role role = QAccessible::NoRole);

// Runs the interface's press (or toggle) action. False when it has none.
bool pressAccessible(QAccessibleInterface* iface);

// Every interface under root, depth first (root included).
QList<QAccessibleInterface*> accessibleTree(QWidget* root);

} // namespace zo::ui
