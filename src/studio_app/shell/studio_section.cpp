/*
 * Gives the list of sections and maps each one to two texts: a translated label for the screen and
 * an untranslated key for code. Both mappings are switches over the enum, so a section added there
 * also needs an entry in allSections and a case in each switch.
 */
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
        return QObject::tr("En vivo");
    case StudioSection::products:
        return QObject::tr("Productos");
    case StudioSection::chat:
        return QObject::tr("Chat");
    case StudioSection::offers:
        return QObject::tr("Ofertas");
    case StudioSection::orders:
        return QObject::tr("Pedidos");
    case StudioSection::analytics:
        return QObject::tr("Analíticas");
    case StudioSection::settings:
        return QObject::tr("Ajustes");
    }
    // Reached only by a value outside the enumerators; with no default in the switch, compilers
    // can warn when a new section lacks a case.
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
