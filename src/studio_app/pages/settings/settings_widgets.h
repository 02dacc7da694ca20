// What the Ajustes cards share: the card itself (the kit's panel with a title row and a
// highlighted state), labelled fields, switch rows, the one way to save the server-side
// settings and the way a device change reports its result.
#pragma once

#include "data/hub_records.h"
#include "settings_rules.h"
#include "ui/kit/inputs.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLayout;
class QVBoxLayout;

namespace zo::ui {
class Card;
class SSwitch;
class SText;
} // namespace zo::ui

namespace zo {

class StudioController;
class StudioHub;

namespace settings {

// One card of the page. Cards redraw from the hub, the preferences and the controller in
// sync(), which the page calls once per turn of the event loop after any of them changed.
class SettingsCard : public QWidget {
    Q_OBJECT
public:
    SettingsCard(Card card, char16_t icon, const QString& title, const QString& subtitle = {},
                 QWidget* action = nullptr, QWidget* parent = nullptr);

    Card card() const { return m_card; }
    QVBoxLayout* body() const;
    // Puts a control at the right end of the title row.
    void setAction(QWidget* action);
    // The navigation's highlight: the panel's selected look.
    void setHighlighted(bool on);
    bool highlighted() const { return m_highlighted; }
    virtual void sync() {}

private:
    Card m_card;
    ui::Card* m_panel;
    QHBoxLayout* m_head;
    bool m_highlighted = false;
};

// A small label above a control.
QWidget* labelled(const QString& label, QWidget* control, QWidget* parent = nullptr);

// A title, an optional line and a switch; the help, when given, is the row's tooltip.
class SwitchRow : public QWidget {
    Q_OBJECT
public:
    SwitchRow(const QString& title, const QString& line, bool checked,
              std::function<void(bool)> onChanged, const QString& help = {},
              QWidget* parent = nullptr);
    ui::SSwitch* toggle() const { return m_switch; }
    void setChecked(bool on);
    void setLine(const QString& line);

private:
    ui::SSwitch* m_switch;
    ui::SText* m_line;
};

// Takes every widget out of the layout at once (hidden, unparented, deleted later), so that
// what replaces it is the only one there.
void clearLayout(QLayout* layout);

QList<ui::SDropdown::Item> dropdownItems(const QList<Choice>& choices);

// Saves through the hub (shown at once, put back on failure) and, when that fails and the
// card still exists, shows the failure as an error toast.
QCoro::Task<> saveSettings(QWidget* context, StudioHub& hub, StudioSettings settings);

// After a device or quality change: the operation's text as a notice (the on-air message),
// else the controller's error as an error notice.
void report(QWidget* context, const std::optional<QString>& text, const StudioController& studio);

} // namespace settings
} // namespace zo
