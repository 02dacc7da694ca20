// The shortcuts card (the three combinations as key caps) and its editor dialog, in which
// each combination is recorded by pressing it.
#pragma once

#include "settings_widgets.h"

#include <QCoro/QCoroTask>

namespace zo::ui {
class SButton;
class StudioDialog;
} // namespace zo::ui

namespace zo {

class StudioHub;

namespace settings {

// A combination drawn as key caps with "+" between them; "Sin atajo" for none.
QWidget* keyCombo(const QString& combination, QWidget* parent = nullptr);

// The editor's body: one row per action, the error line; it takes the keys while recording.
class ShortcutEditor : public QWidget {
    Q_OBJECT
public:
    ShortcutEditor(const Shortcuts& opened, ui::StudioDialog* dialog);
    const ShortcutRecorder& recorder() const { return m_recorder; }
    // The dialog's buttons, made by the editor so that it can enable them.
    QList<QWidget*> actions();
    // "Cambiar"/"Cancelar" of a row.
    void toggle(const QString& action);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void rebuild();

    ShortcutRecorder m_recorder;
    ui::StudioDialog* m_dialog;
    QWidget* m_rows;
    ui::SButton* m_reset = nullptr;
    ui::SButton* m_save = nullptr;
};

// Opens the editor over `context`; the new map when saved, none when cancelled.
QCoro::Task<std::optional<Shortcuts>> editShortcuts(QWidget* context, Shortcuts current);

class ShortcutsCard : public SettingsCard {
    Q_OBJECT
public:
    // `edit` runs when "Personalizar atajos" is pressed (the page opens the editor).
    ShortcutsCard(StudioHub& hub, std::function<void()> edit, QWidget* parent = nullptr);
    void sync() override;

private:
    StudioHub* m_hub;
    QWidget* m_tiles;
    QString m_shown;
};

} // namespace settings
} // namespace zo
