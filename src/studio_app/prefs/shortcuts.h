// Keyboard shortcuts: key names, combination texts and the ordered map from action to
// combination that the preferences keep and the shortcuts editor changes.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class QKeyEvent;

namespace zo {

// The name of a key as written in combinations: none for Ctrl, Shift, Alt and Meta on
// their own, "Espacio" for the space bar, else the key's label with a single character in
// upper case ("l" and "L" are both "L").
std::optional<QString> describeKey(int key);
// The same for a key event. Uses the key code, not the typed text, so that Caps Lock and
// Shift do not change the name.
std::optional<QString> describeKey(const QKeyEvent& event);

// Modifiers in the fixed order Ctrl, Alt, Shift, Cmd (the Meta key), then the key name,
// joined by "+": "Ctrl+Shift+L".
QString combinationText(Qt::KeyboardModifiers modifiers, const QString& keyName);
// The combination a key press makes, or none when the key has no name.
std::optional<QString> combinationText(const QKeyEvent& event);

// The parts of a combination text as drawn on key caps ("Ctrl+Shift+L" → Ctrl, Shift, L).
QStringList combinationParts(const QString& combination);
// A combination as written in messages: "Ctrl + Shift + L".
QString spacedCombination(const QString& combination);

// Action name → combination, in a fixed order: the three default actions first, then any
// other action in the order it was added.
class Shortcuts {
public:
    static inline const QString live = QStringLiteral("live");
    static inline const QString pause = QStringLiteral("pause");
    static inline const QString products = QStringLiteral("products");

    // live Ctrl+Shift+L, pause Ctrl+Shift+P, products Ctrl+Shift+O.
    static Shortcuts defaults();
    // The defaults with each entry of the stored JSON object put over them. A text that is
    // not a JSON object whose values are all texts gives the defaults alone.
    static Shortcuts fromJsonText(const QString& text);

    QString toJsonText() const;
    QJsonObject toJson() const;

    QStringList actions() const;
    // The combination of an action, or none when the action has none.
    std::optional<QString> combination(const QString& action) const;
    // Replaces the action's combination, or adds the action at the end.
    void set(const QString& action, const QString& combination);
    // The first action, in order, whose combination is exactly this text.
    std::optional<QString> actionFor(const QString& combination) const;

    qsizetype size() const { return m_entries.size(); }
    friend bool operator==(const Shortcuts&, const Shortcuts&) = default;

private:
    QList<std::pair<QString, QString>> m_entries;
};

} // namespace zo
