/*
 * Shows the notification switches as a grid of tiles bound directly to the preferences, with a
 * button that sends a test notification. notifySwitches() supplies a title, getter and setter for
 * each tile; the constructor builds the tiles from it, and sync() reads the same list again by
 * index, so its order must stay stable. The desktop switch at index 0 governs the look of the
 * others, which sync() dims while it is off.
 */
#include "settings_notifications.h"

#include "notifications/notification_feed.h"
#include "prefs/studio_prefs.h"
#include "shell/studio_hub.h"
#include "ui/kit/kit.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>

namespace zo::settings {

namespace {

// There is no bounds check: the index must be 0 to 5, in the order of notifySwitches().
char16_t switchIcon(int index) {
    static const char16_t icons[] = {ui::icon::desktop_windows,   ui::icon::volume_up,
                                     ui::icon::do_not_disturb_on, ui::icon::shopping_bag,
                                     ui::icon::local_offer,       ui::icon::chat_bubble};
    return icons[index];
}

} // namespace

NotificationsCard::NotificationsCard(StudioHub& hub, QWidget* parent)
    : SettingsCard(Card::notifications, ui::icon::notifications, tr("Notificaciones"),
                   tr("Elegí qué avisos te llegan y cómo."),
                   new ui::SButton({.label = tr("Probar aviso"),
                                    .kind = ui::SButton::Kind::outline,
                                    .icon = ui::icon::notifications,
                                    .height = 36},
                                   {}),
                   parent)
    , m_hub(&hub) {
    // The button was made inside the base class call, so it is fetched back here. This must come
    // before another SButton joins the card, as findChild() returns the first match.
    m_test = findChild<ui::SButton*>();
    m_test->setObjectName(QStringLiteral("notifyTest"));
    m_test->setAction([this] { runTest(); });
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    const QList<NotifySwitch> switches = notifySwitches();
    for (int i = 0; i < switches.size(); ++i) {
        const NotifySwitch s = switches[i];
        auto* tile = new ui::Card(nullptr, {.padding = 12, .color = ui::Ink(&ui::Tokens::inset)});
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(new ui::IconBadge(switchIcon(i), &ui::Tokens::accent, 30));
        row->addWidget(new ui::SText({.text = s.title, .size = 13.5, .weight = 600}), 1);
        // The getter and setter are member function pointers called on the preferences. The lambda
        // copies s because the list it came from ends with the constructor.
        auto* toggle = new ui::SSwitch(
            (hub.prefs().*s.get)(), [this, s](bool on) { (m_hub->prefs().*s.set)(on); }, s.title);
        toggle->setObjectName(QStringLiteral("notify%1").arg(i));
        row->addWidget(toggle);
        tile->body()->addLayout(row);
        // Three tiles to a row: index 4 lands in row 1, column 1.
        grid->addWidget(tile, i / 3, i % 3);
        m_tiles.append(tile);
        m_switches.append(toggle);
    }
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);
    body()->addLayout(grid);
    sync();
}

void NotificationsCard::sync() {
    const QList<NotifySwitch> switches = notifySwitches();
    const bool desktop = m_hub->prefs().notifyDesktop();
    for (int i = 0; i < m_tiles.size(); ++i) {
        m_switches[i]->setChecked((m_hub->prefs().*switches[i].get)());
        const QString tip = notifyTooltip(i, desktop);
        m_tiles[i]->setToolTip(tip);
        m_switches[i]->setToolTip(tip);
        // Index 0 is the desktop switch itself and stays at full strength. Dimming changes the
        // look, while this code leaves the other switches enabled.
        const bool dim = i > 0 && !desktop;
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_tiles[i]->graphicsEffect());
        if (dim && !effect) {
            effect = new QGraphicsOpacityEffect(m_tiles[i]);
            effect->setOpacity(0.5);
            m_tiles[i]->setGraphicsEffect(effect);
        } else if (!dim && effect) {
            // Clearing the effect also deletes it, so a later dimming creates a new one.
            m_tiles[i]->setGraphicsEffect(nullptr);
        }
    }
}

QCoro::Task<> NotificationsCard::runTest() {
    // The card can be destroyed while the test is awaited; after that no member may be touched,
    // not even to clear the busy state.
    QPointer<NotificationsCard> guard(this);
    m_test->setBusy(true);
    const bool shown = co_await m_hub->feed().test();
    if (!guard)
        co_return;
    m_test->setBusy(false);
    if (!shown)
        ui::toast(this,
                  tr("No se pudo mostrar el aviso. Revisá que Windows o macOS dejen a Zolvo "
                     "Studio mostrar notificaciones."),
                  true);
    else if (m_hub->prefs().notifyDesktop())
        ui::toast(this, tr("Te mandamos un aviso de prueba."));
    else
        ui::toast(this, tr("Te mandamos un aviso de prueba. Ojo: tenés los avisos del sistema "
                           "apagados."));
}

} // namespace zo::settings
