/*
 * Turns key presses into combination texts and maps actions to such texts. An event passes through
 * describeKey() and combinationText() to become a string like "Ctrl+Shift+L", and actionFor()
 * looks for exactly that string among the entries. Key names and modifier order are thus part of
 * the saved format: changing them here would stop stored shortcuts from matching. The entries form
 * a list, so their order settles which action wins when two share a combination.
 */
#include "shortcuts.h"

#include <QJsonDocument>
#include <QKeyEvent>
#include <QKeySequence>

namespace zo {

std::optional<QString> describeKey(int key) {
    switch (key) {
    case 0:
    case Qt::Key_unknown:
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        // A modifier pressed alone has no name, so combinationText() gives nothing until another
        // key joins it.
        return std::nullopt;
    case Qt::Key_Space:
        return QStringLiteral("Espacio");
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // One name for both Enter keys, the one printed on them.
        return QStringLiteral("Enter");
    default:
        break;
    }
    // The portable form does not depend on the interface language, so a saved combination still
    // matches after the language changes.
    const QString label = QKeySequence(key).toString(QKeySequence::PortableText);
    if (label.isEmpty())
        return std::nullopt;
    // A single visible character, possibly a surrogate pair.
    if (label.size() == 1 || (label.size() == 2 && label.at(0).isHighSurrogate()))
        return label.toUpper();
    return label;
}

std::optional<QString> describeKey(const QKeyEvent& event) {
    const int key = event.key();
    if (key != 0 && key != Qt::Key_unknown)
        return describeKey(key);
    // Keys the toolkit cannot code (some layouts) still type a character.
    const QString text = event.text();
    // Control characters and blanks are refused, as they would leave an unreadable name in the
    // combination.
    if (text.size() == 1 && text.at(0).isPrint() && !text.at(0).isSpace())
        return text.toUpper();
    return std::nullopt;
}

QString combinationText(Qt::KeyboardModifiers modifiers, const QString& keyName) {
    QStringList parts;
    if (modifiers.testFlag(Qt::ControlModifier))
        parts << QStringLiteral("Ctrl");
    if (modifiers.testFlag(Qt::AltModifier))
        parts << QStringLiteral("Alt");
    if (modifiers.testFlag(Qt::ShiftModifier))
        parts << QStringLiteral("Shift");
    if (modifiers.testFlag(Qt::MetaModifier))
        parts << QStringLiteral("Cmd");
    parts << keyName;
    return parts.join(QLatin1Char('+'));
}

std::optional<QString> combinationText(const QKeyEvent& event) {
    const auto name = describeKey(event);
    if (!name)
        return std::nullopt;
    return combinationText(event.modifiers(), *name);
}

QStringList combinationParts(const QString& combination) {
    return combination.split(QLatin1Char('+'), Qt::SkipEmptyParts);
}

QString spacedCombination(const QString& combination) {
    return combinationParts(combination).join(QStringLiteral(" + "));
}

Shortcuts Shortcuts::defaults() {
    Shortcuts shortcuts;
    shortcuts.m_entries = {{live, QStringLiteral("Ctrl+Shift+L")},
                           {pause, QStringLiteral("Ctrl+Shift+P")},
                           {products, QStringLiteral("Ctrl+Shift+O")}};
    return shortcuts;
}

Shortcuts Shortcuts::fromJsonText(const QString& text) {
    // Starting from the defaults lets an action missing from the stored text keep its usual
    // combination.
    Shortcuts shortcuts = defaults();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return shortcuts;
    const QJsonObject object = document.object();
    // All values are checked before one is applied, so a bad entry cannot leave a half-changed
    // map: {"live":"F5","pause":3} gives the plain defaults, with live still on Ctrl+Shift+L.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return defaults();
    }
    // QJsonObject keeps its keys sorted, so extra actions are added in key order after the three
    // defaults, whatever their order was when saved.
    for (auto it = object.begin(); it != object.end(); ++it)
        shortcuts.set(it.key(), it.value().toString());
    return shortcuts;
}

QJsonObject Shortcuts::toJson() const {
    QJsonObject object;
    for (const auto& [action, combination] : m_entries)
        object.insert(action, combination);
    return object;
}

QString Shortcuts::toJsonText() const {
    return QString::fromUtf8(QJsonDocument(toJson()).toJson(QJsonDocument::Compact));
}

QStringList Shortcuts::actions() const {
    QStringList names;
    names.reserve(m_entries.size());
    for (const auto& entry : m_entries)
        names << entry.first;
    return names;
}

// An action stored with an empty text returns that empty text; none means the action is not in the
// list.
std::optional<QString> Shortcuts::combination(const QString& action) const {
    for (const auto& [name, combination] : m_entries) {
        if (name == action)
            return combination;
    }
    return std::nullopt;
}

void Shortcuts::set(const QString& action, const QString& combination) {
    for (auto& entry : m_entries) {
        if (entry.first == action) {
            // Changed in place, so the action keeps its rank in actionFor(). Nothing stops two
            // actions from having the same combination.
            entry.second = combination;
            return;
        }
    }
    m_entries.append({action, combination});
}

std::optional<QString> Shortcuts::actionFor(const QString& combination) const {
    // Entries may hold an empty text, and without this check an empty combination would match the
    // first of them.
    if (combination.isEmpty())
        return std::nullopt;
    for (const auto& [action, text] : m_entries) {
        if (text == combination)
            return action;
    }
    return std::nullopt;
}

} // namespace zo
