/*
 * Draws the keyboard shortcuts card and the dialog that changes the shortcuts. editShortcuts()
 * gives a copy of the current map to a ShortcutEditor, whose recorder turns key presses into a
 * working map. Saving sends that map through the dialog as JSON text, and it comes back to the
 * caller as a new map; nothing here writes the preferences. The editor redraws its rows from the
 * recorder, and the card redraws its tiles from the preferences when the map's text has changed.
 */
#include "settings_shortcuts.h"

#include "prefs/studio_prefs.h"
#include "shell/studio_hub.h"
#include "ui/kit/kit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace zo::settings {

namespace {

// The rows of the editor and the tiles of the card, in this order. A map can hold other actions,
// which get neither.
const QStringList& shownActions() {
    static const QStringList actions{Shortcuts::live, Shortcuts::pause, Shortcuts::products};
    return actions;
}

} // namespace

// "Ctrl+Shift+L" splits into three parts: a pill for each index 0, 1 and 2, with a plus sign put
// before 1 and 2. Callers pass an empty text for an action that has no combination.
QWidget* keyCombo(const QString& combination, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    const QStringList parts = combinationParts(combination);
    if (parts.isEmpty())
        row->addWidget(new ui::SText(
            {.text = QObject::tr("Sin atajo"), .size = 13, .color = &ui::Tokens::faintText}));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            row->addWidget(new ui::SText(
                {.text = QStringLiteral("+"), .size = 12, .color = &ui::Tokens::mutedText}));
        row->addWidget(new ui::SPill({.text = parts[i],
                                      .color = &ui::Tokens::text,
                                      .fill = ui::Ink(&ui::Tokens::field),
                                      .size = 12.5,
                                      .outlined = true}));
    }
    // Takes the spare width, so that the pills stay together at the left.
    row->addStretch();
    // The drawing is spread over several widgets, so the box carries the whole combination as one
    // accessible name, "Ctrl + Shift + L".
    box->setAccessibleName(parts.isEmpty() ? QObject::tr("Sin atajo")
                                           : spacedCombination(combination));
    return box;
}

// The rebuild() at the end runs before actions() has made the buttons, so m_reset and m_save are
// still null there; that is why rebuild() tests both.
ShortcutEditor::ShortcutEditor(const Shortcuts& opened, ui::StudioDialog* dialog)
    : m_recorder(opened)
    , m_dialog(dialog) {
    // A plain QWidget takes no focus by Tab or click, and key presses go to the widget that has
    // the focus.
    setFocusPolicy(Qt::StrongFocus);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    col->addWidget(new ui::SText(
        {.text = tr("Tocá «Cambiar» y presioná la combinación nueva. Tiene que llevar Ctrl (o Cmd "
                    "en Mac). Esc cancela. Mientras esta ventana está abierta, los atajos no "
                    "hacen nada en el estudio."),
         .size = 13,
         .color = &ui::Tokens::mutedText,
         .wrap = true,
         .lineHeight = 1.2}));
    // rebuild() empties the layout of this inner widget only, so the instructions above it stay in
    // place.
    m_rows = new QWidget;
    new QVBoxLayout(m_rows);
    m_rows->layout()->setContentsMargins(0, 0, 0, 0);
    m_rows->layout()->setSpacing(8);
    col->addWidget(m_rows);
    rebuild();
}

// Makes new buttons and keeps two of them, so it is meant to be called once per dialog. The
// rebuild() before the return gives them their first enabled state.
QList<QWidget*> ShortcutEditor::actions() {
    m_reset = new ui::SButton(
        {.label = tr("Restablecer"), .kind = ui::SButton::Kind::outline, .icon = ui::icon::refresh},
        [this] {
            m_recorder.reset();
            rebuild();
        });
    m_reset->setObjectName(QStringLiteral("shortcutsReset"));
    auto* cancel = new ui::SButton({.label = tr("Cancelar"), .kind = ui::SButton::Kind::outline},
                                   [this] { m_dialog->reject(); });
    m_save = new ui::SButton({.label = tr("Guardar")}, [this] {
        // Asked again at the click, so that finishing does not rest on the button's enabled state
        // alone.
        if (m_recorder.canSave())
            m_dialog->finish(m_recorder.working().toJsonText());
    });
    m_save->setObjectName(QStringLiteral("shortcutsSave"));
    rebuild();
    return {m_reset, cancel, m_save};
}

// The focus moves to the editor before rebuild() takes away the button that was pressed, so the
// next key arrives in keyPressEvent(). When the call ended the recording, the focus is not
// requested.
void ShortcutEditor::toggle(const QString& action) {
    m_recorder.toggle(action);
    if (m_recorder.recording())
        setFocus(Qt::OtherFocusReason);
    rebuild();
}

bool ShortcutEditor::event(QEvent* e) {
    // While recording every key is the editor's: no shortcut of the window or the dialog.
    if (e->type() == QEvent::ShortcutOverride && m_recorder.recording()) {
        // Qt sends this event before it matches shortcuts. Accepting it skips the match, and the
        // key then comes as an ordinary press to keyPressEvent().
        e->accept();
        return true;
    }
    return QWidget::event(e);
}

void ShortcutEditor::keyPressEvent(QKeyEvent* e) {
    // A key held down sends repeated presses; while recording they are swallowed here, so one long
    // press reaches the recorder once.
    if (e->isAutoRepeat() && m_recorder.recording()) {
        e->accept();
        return;
    }
    // A true answer means the recorder used the key, and its map, error or recording state may
    // differ, so the rows are drawn again. Other keys go to QWidget, which leaves them for the
    // parent.
    if (m_recorder.press(e->modifiers(), e->key())) {
        e->accept();
        rebuild();
        return;
    }
    QWidget::keyPressEvent(e);
}

// Has to run after each change to the recorder, since the rows, the error line and the enabled
// buttons are all read from it here.
void ShortcutEditor::rebuild() {
    // This often runs inside the click handler of a button in one of these rows. clearLayout()
    // defers the deletion, so the button and the action text held by its callback outlive the
    // call.
    clearLayout(m_rows->layout());
    const Shortcuts& working = m_recorder.working();
    for (const QString& action : shownActions()) {
        // With no recording under way this is false for each action, and each row shows its
        // combination.
        const bool recording = m_recorder.recording() == action;
        auto* row = new ui::Card(
            nullptr, {.padding = 12, .selected = recording, .color = ui::Ink(&ui::Tokens::inset)});
        row->setObjectName(QStringLiteral("shortcutRow_") + action);
        auto* line = new QHBoxLayout;
        line->setSpacing(12);
        line->addWidget(new ui::SText({.text = actionLabel(action), .size = 14, .weight = 600}), 1);
        if (recording)
            line->addWidget(new ui::SText({.text = tr("Presioná las teclas…"),
                                           .size = 13,
                                           .weight = 600,
                                           .color = &ui::Tokens::accent}));
        else
            line->addWidget(keyCombo(working.combination(action).value_or(QString())));
        auto* change = new ui::MiniButton(recording ? tr("Cancelar") : tr("Cambiar"),
                                          [this, action] { toggle(action); });
        change->setObjectName(QStringLiteral("shortcutChange_") + action);
        line->addWidget(change);
        row->body()->addLayout(line);
        m_rows->layout()->addWidget(row);
    }
    if (m_recorder.error()) {
        auto* error = new ui::SText(
            {.text = *m_recorder.error(), .size = 13, .color = &ui::Tokens::error, .wrap = true});
        error->setObjectName(QStringLiteral("shortcutError"));
        m_rows->layout()->addWidget(error);
    }
    if (m_reset)
        m_reset->setEnabled(m_recorder.canReset());
    if (m_save)
        m_save->setEnabled(m_recorder.canSave());
}

QCoro::Task<std::optional<Shortcuts>> editShortcuts(QWidget* context, Shortcuts current) {
    if (!context)
        co_return std::nullopt;
    auto* dialog = new ui::StudioDialog(context, QObject::tr("Personalizar atajos"), 560);
    dialog->setObjectName(QStringLiteral("shortcutEditor"));
    auto* editor = new ShortcutEditor(current, dialog);
    dialog->setBody(editor);
    dialog->setActions(editor->actions());
    dialog->open();
    // The coroutine is suspended here until the dialog has a result, while the event loop goes on.
    // An invalid result means that nothing was saved.
    const QVariant result = co_await dialog->result();
    if (!result.isValid())
        co_return std::nullopt;
    // Entries are laid over the defaults, so a default action absent from the text returns with
    // its default combination.
    co_return Shortcuts::fromJsonText(result.toString());
}

ShortcutsCard::ShortcutsCard(StudioHub& hub, std::function<void()> edit, QWidget* parent)
    : SettingsCard(Card::shortcuts, ui::icon::keyboard, tr("Atajos de teclado"),
                   tr("Personaliza tus accesos rápidos para ser más eficiente."),
                   new ui::SButton({.label = tr("Personalizar atajos"),
                                    .kind = ui::SButton::Kind::outline,
                                    .icon = ui::icon::edit,
                                    .height = 36},
                                   std::move(edit)),
                   parent)
    , m_hub(&hub) {
    // The button was made inside the base constructor call, which left no pointer to it. It is
    // looked up by type before the tiles are added.
    if (auto* button = findChild<ui::SButton*>())
        button->setObjectName(QStringLiteral("shortcutsEdit"));
    m_tiles = new QWidget;
    auto* row = new QHBoxLayout(m_tiles);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    body()->addWidget(m_tiles);
    sync();
}

void ShortcutsCard::sync() {
    const Shortcuts shortcuts = m_hub->prefs().shortcuts();
    const QString shown = shortcuts.toJsonText();
    // m_shown starts empty, which is no JSON text, so the constructor's call draws the tiles.
    // Later calls with the same map stop here and keep the existing ones.
    if (shown == m_shown)
        return;
    m_shown = shown;
    clearLayout(m_tiles->layout());
    for (const QString& action : shownActions()) {
        auto* tile = new ui::Card(
            nullptr, {.padding = 12, .color = ui::Ink(&ui::Tokens::inset), .spacing = 8});
        tile->setObjectName(QStringLiteral("shortcutTile_") + action);
        tile->body()->addWidget(new ui::SText({.text = actionLabel(action),
                                               .size = 13,
                                               .color = &ui::Tokens::mutedText,
                                               .wrap = true,
                                               .maxLines = 2}));
        tile->body()->addWidget(keyCombo(shortcuts.combination(action).value_or(QString())));
        m_tiles->layout()->addWidget(tile);
    }
}

} // namespace zo::settings
