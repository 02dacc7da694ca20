#include "shell/studio_section.h"

namespace zo {

QList<StudioSection> allSections() {
    return {StudioSection::live,    StudioSection::products, StudioSection::chat,
            StudioSection::offers,  StudioSection::orders,   StudioSection::analytics,
            StudioSection::settings};
}

QString sectionLabel(StudioSection section) {
    switch (section) {
    case StudioSection::live:
        return QStringLiteral("En vivo");
    case StudioSection::products:
        return QStringLiteral("Productos");
    case StudioSection::chat:
        return QStringLiteral("Chat");
    case StudioSection::offers:
        return QStringLiteral("Ofertas");
    case StudioSection::orders:
        return QStringLiteral("Pedidos");
    case StudioSection::analytics:
        return QStringLiteral("Analíticas");
    case StudioSection::settings:
        return QStringLiteral("Ajustes");
    }
    return {};
}

QString sectionKey(StudioSection section) {
    switch (section) {
    case StudioSection::live:
        return QStringLiteral("live");
    case StudioSection::products:
        return QStringLiteral("products");
    case StudioSection::chat:
        return QStringLiteral("chat");
    case StudioSection::offers:
        return QStringLiteral("offers");
    case StudioSection::orders:
        return QStringLiteral("orders");
    case StudioSection::analytics:
        return QStringLiteral("analytics");
    case StudioSection::settings:
        return QStringLiteral("settings");
    }
    return {};
}

} // namespace zo
