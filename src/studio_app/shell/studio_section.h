// The seven sections of the studio, in the order of the navigation rail.
#pragma once

#include <QList>
#include <QString>

namespace zo {

enum class StudioSection { live, products, chat, offers, orders, analytics, settings };

// live, products, chat, offers, orders, analytics, settings.
QList<StudioSection> allSections();
// "En vivo", "Productos", "Chat", "Ofertas", "Pedidos", "Analíticas", "Ajustes".
QString sectionLabel(StudioSection section);
// The section's name in code ("live" ... "settings"): object names, logs of tests.
QString sectionKey(StudioSection section);

} // namespace zo
