/*
 * Builds the button that shows the chosen live and the popup menu that lists the lives it is
 * given. One pass over the list makes a tappable card per live and remembers the selected one,
 * which the button's face is then built from. The widget keeps no state to update: it is a picture
 * of the arguments, so a new selection or clock value needs a new picker. A tap closes the menu
 * and hands the live's id to the callback.
 */
#include "session_picker.h"

#include "analytics/page_logic.h"
#include "ui/kit/kit.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace zo {

using ui::SText;
using ui::Tokens;

namespace {

// These are free functions without a QObject class to give a translation context, so the context
// is named here.
QString tr(const char* text) {
    return QCoreApplication::translate("SessionPicker", text);
}

QWidget* liveChip() {
    return new ui::SPill(
        {.text = tr("En vivo"), .color = &Tokens::live, .dot = true, .size = 11.5});
}

} // namespace

QWidget* sessionPicker(const QList<PickerEntry>& lives, const std::optional<QString>& selected,
                       const QDateTime& now, std::function<void(const QString&)> pick) {
    // Made without a parent because the button that will own it needs the menu first; ownership is
    // settled by setParent below.
    auto* menu = new QMenu;
    menu->setObjectName(QStringLiteral("sessionMenu"));
    menu->setMaximumSize(420, 460);
    // Points into `lives`, so it may be used only before this function returns; the tap handler
    // keeps copies instead.
    const PickerEntry* current = nullptr;
    for (const PickerEntry& e : lives) {
        const bool chosen = selected && *selected == e.live.id;
        if (chosen)
            current = &e;
        // The title is added only when it says something new: label "A" with title "B" gives "A ·
        // B", while a blank title or one equal to the label leaves "A".
        QString label = analyticspage::sessionLabel(e.live, now);
        const QString title = e.live.title.trimmed();
        if (!title.isEmpty() && title != label)
            label += QStringLiteral(" · ") + title;
        auto* content = new QWidget;
        auto* row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(new SText({.text = label, .size = 13.5, .weight = chosen ? 700 : 500}));
        texts->addWidget(new SText({.text = analyticspage::sessionRange(e.live, e.onAir),
                                    .size = 12,
                                    .color = &Tokens::mutedText}));
        row->addLayout(texts, 1);
        if (e.onAir)
            row->addWidget(liveChip());
        if (chosen)
            row->addWidget(new ui::IconBadge(ui::icon::check, &Tokens::accent, 22));
        auto* action = new QWidgetAction(menu);
        // The tap runs long after this function has returned, so the closure holds a guarded menu
        // pointer and its own copies of the id and callback.
        QPointer<QMenu> owner(menu);
        const QString id = e.live.id;
        auto* entry = new ui::Card(content, {.padding = 10,
                                             .selected = chosen,
                                             .onTap =
                                                 [owner, pick, id] {
                                                     if (owner)
                                                         owner->close();
                                                     pick(id);
                                                 },
                                             .name = label});
        entry->setObjectName(QStringLiteral("sessionEntry"));
        entry->setFixedWidth(396);
        action->setDefaultWidget(entry);
        menu->addAction(action);
    }

    auto* button = new ui::MenuButton(menu, {.alignRight = true});
    button->setObjectName(QStringLiteral("sessionPicker"));
    // Passing the window flags again keeps the menu a popup; setParent with the parent alone would
    // reset them and embed it in the button.
    menu->setParent(button, menu->windowFlags());
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    // Without a selection, or with an id that is not in the list, `current` is still null and the
    // button shows the prompt with no chip or time range.
    top->addWidget(new SText(
        {.text = current ? analyticspage::sessionLabel(current->live, now) : tr("Elegí un live"),
         .size = 14,
         .weight = 700}));
    if (current && current->onAir)
        top->addWidget(liveChip());
    top->addStretch(1);
    texts->addLayout(top);
    if (current)
        texts->addWidget(
            new SText({.text = analyticspage::sessionRange(current->live, current->onAir),
                       .size = 12,
                       .color = &Tokens::mutedText}));
    button->contentLayout()->addLayout(texts);
    button->setMinimumWidth(260);
    return button;
}

} // namespace zo
