/*
 * Builds the parts that the settings cards are made of and shows the results of their operations.
 * A card puts its own controls into body(), under the title row made by the base constructor, and
 * uses clearLayout() when sync() has to replace some of them. saveSettings() goes through the hub
 * and speaks up only on failure, while report() turns a finished controller operation into at most
 * one toast.
 */
#include "settings_widgets.h"

#include "shell/studio_hub.h"
#include "studio/studio_controller.h"
#include "ui/kit/kit.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zo::settings {

SettingsCard::SettingsCard(Card card, char16_t icon, const QString& title, const QString& subtitle,
                           QWidget* action, QWidget* parent)
    : QWidget(parent)
    , m_card(card) {
    setObjectName(cardKey(card));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_panel = new ui::Card(nullptr, {.padding = 20, .spacing = 12, .selectionMs = 260});
    outer->addWidget(m_panel);
    auto* head = new QHBoxLayout;
    m_head = head;
    head->setSpacing(12);
    head->addWidget(new ui::IconBadge(icon, &ui::Tokens::accent, 38), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* heading = new ui::SText(
        {.text = title, .size = 16.5, .weight = 700, .title = true, .wrap = true, .maxLines = 2});
    heading->setAccessibleDescription(QStringLiteral("heading"));
    texts->addWidget(heading);
    if (!subtitle.isEmpty())
        texts->addWidget(new ui::SText(
            {.text = subtitle, .size = 13, .color = &ui::Tokens::mutedText, .wrap = true}));
    // The texts have the only stretch in the row and take the spare width, so what is added after
    // them, here or in setAction(), ends up at the right.
    head->addLayout(texts, 1);
    if (action)
        head->addWidget(action, 0, Qt::AlignTop);
    m_panel->body()->addLayout(head);
}

// Adds to the row and replaces nothing: a second call puts another control to the right of the
// first.
void SettingsCard::setAction(QWidget* action) {
    m_head->addWidget(action, 0, Qt::AlignTop);
}

QVBoxLayout* SettingsCard::body() const {
    return m_panel->body();
}

void SettingsCard::setHighlighted(bool on) {
    // Repeating the current state does not reach the panel.
    if (m_highlighted == on)
        return;
    m_highlighted = on;
    m_panel->setSelected(on);
}

QWidget* labelled(const QString& label, QWidget* control, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    col->addWidget(new ui::FieldLabel(label));
    col->addWidget(control);
    return box;
}

SwitchRow::SwitchRow(const QString& title, const QString& line, bool checked,
                     std::function<void(bool)> onChanged, const QString& help, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new ui::SText({.text = title, .size = 14, .weight = 600}));
    m_line =
        new ui::SText({.text = line, .size = 12.5, .color = &ui::Tokens::mutedText, .wrap = true});
    // A hidden label takes no room in the layout, so a row without a line is just its title;
    // setLine() keeps to the same rule.
    m_line->setVisible(!line.isEmpty());
    texts->addWidget(m_line);
    row->addLayout(texts, 1);
    m_switch = new ui::SSwitch(checked, std::move(onChanged), title);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    setToolTip(help);
    setAccessibleName(title);
}

void SwitchRow::setChecked(bool on) {
    m_switch->setChecked(on);
}

void SwitchRow::setLine(const QString& line) {
    m_line->setText(line);
    m_line->setVisible(!line.isEmpty());
}

void clearLayout(QLayout* layout) {
    // Taking an item moves the rest down, so index 0 is the next one until takeAt() returns null
    // on an empty layout.
    while (QLayoutItem* item = layout->takeAt(0)) {
        // A layout item does not own its widget, and deleting the item alone would leave the
        // widget on screen under its old parent.
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            // Deletion waits for the event loop because the caller may be running in a callback of
            // this very widget or of a child, as when a shortcut row's button rebuilds the rows.
            w->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            // The inner layout is itself the item deleted below, so its widgets have to be taken
            // out first.
            clearLayout(inner);
        }
        delete item;
    }
}

QList<ui::SDropdown::Item> dropdownItems(const QList<Choice>& choices) {
    QList<ui::SDropdown::Item> out;
    for (const Choice& c : choices)
        out.append({c.value, c.label});
    return out;
}

QCoro::Task<> saveSettings(QWidget* context, StudioHub& hub, StudioSettings settings) {
    // The save goes on if the card is destroyed meanwhile; only the toast needs the widget.
    QPointer<QWidget> guard(context);
    const std::optional<QString> failure = co_await hub.saveSettings(std::move(settings));
    if (failure && guard)
        ui::toast(guard, ui::describeError(*failure), true);
}

// The text comes before the controller's error, and with neither nothing is shown. The context is
// used unchecked, so a caller that has waited must first test that it still exists, as
// StreamCard::apply() does.
void report(QWidget* context, const std::optional<QString>& text, const StudioController& studio) {
    if (text)
        ui::toast(context, *text);
    else if (studio.error())
        ui::toast(context, *studio.error(), true);
}

} // namespace zo::settings
