/*
 * Supplies the live page's wording: scene names, the table of sources with lookups over it, and
 * short formats for levels, zoom and counts. The source helpers all read the one table, so a new
 * row reaches each of them.
 */
#include "live_texts.h"

#include <cmath>

namespace zo {

namespace Scenes {

QString title(const QString& key) {
    if (key == Scene::camera)
        return QObject::tr("Cámara");
    if (key == Scene::product)
        return QObject::tr("Producto");
    if (key == Scene::cameraProduct)
        return QObject::tr("Cámara + producto");
    if (key == Scene::screen)
        return QObject::tr("Pantalla");
    if (key == Scene::pause)
        return QObject::tr("Pausa");
    // An unknown scene shows its raw key, whereas subtitle returns an empty text for it.
    return key;
}

QString subtitle(const QString& key) {
    if (key == Scene::camera)
        return QObject::tr("Solo presentador");
    if (key == Scene::product)
        return QObject::tr("Vista de producto");
    if (key == Scene::cameraProduct)
        return QObject::tr("Presentador y producto");
    if (key == Scene::screen)
        return QObject::tr("Compartir contenido");
    if (key == Scene::pause)
        return QObject::tr("Nos vemos pronto");
    return {};
}

// Decides whether choosing a scene in LiveDesk first asks for a product.
bool needsProduct(const QString& key) {
    return key == Scene::product || key == Scene::cameraProduct;
}

} // namespace Scenes

namespace Sources {

const QList<Descriptor>& table() {
    // Built on the first call and then kept, so its translated texts stay in the language active
    // at that moment. Rows are positional; those that leave out the last value get the field's
    // default.
    static const QList<Descriptor> sources{
        {camera, Kind::camera, QObject::tr("Cámara"), QObject::tr("Ajustes de cámara"),
         Goes::cameraSettings},
        {logo, Kind::overlay, QObject::tr("Logo Zolvo"), QObject::tr("Marca de agua de tu tienda"),
         Goes::brandSettings},
        {offer, Kind::overlay, QObject::tr("Oferta activa"), QObject::tr("Crear oferta"),
         Goes::createOffer},
        {comments, Kind::overlay, QObject::tr("Comentarios en vivo"), QObject::tr("Ir al chat"),
         Goes::chat},
        {productCard, Kind::overlay, QObject::tr("Tarjeta de producto"),
         QObject::tr("Elegir producto"), Goes::pickProduct},
        {screen, Kind::screen, QObject::tr("Pantalla o ventana"), QObject::tr("Cambiar pantalla"),
         Goes::changeScreen, true},
        {music,
         Kind::music,
         QObject::tr("Música de fondo (sonido de la computadora)"),
         {},
         Goes::nowhere,
         true},
    };
    return sources;
}

// The pointer leads into the static table, so callers may keep it. Unknown keys give null, which
// addLabel and isOverlay handle.
const Descriptor* find(const QString& key) {
    for (const Descriptor& d : table()) {
        if (d.key == key)
            return &d;
    }
    return nullptr;
}

const QStringList& known() {
    // Computed once from the table and in its order.
    static const QStringList keys = [] {
        QStringList out;
        for (const Descriptor& d : table())
            out << d.key;
        return out;
    }();
    return keys;
}

QString addLabel(const QString& key) {
    const Descriptor* d = find(key);
    return d ? d->addLabel : key;
}

bool isOverlay(const QString& key) {
    const Descriptor* d = find(key);
    return d && d->kind == Kind::overlay;
}

} // namespace Sources

QString dbLabel(double db) {
    // Rounds before choosing the sign: 0.4 gives "0 dB", 0.5 gives "+1 dB" and -3.2 gives "-3 dB".
    // Small negatives become a plain 0, since an integer has no minus zero.
    const long n = std::lround(db);
    if (n < 1)
        return QString::number(n) + QStringLiteral(" dB");
    return QStringLiteral("+") + QString::number(n) + QStringLiteral(" dB");
}

QString zoomText(double zoom) {
    // One decimal is kept even for whole values: 2 becomes "2.0×".
    return QString::number(zoom, 'f', 1) + QStringLiteral("×");
}

QString positionText(double value, double zoom) {
    // At exactly 1.0 a dash replaces the number. Otherwise the value is shown in hundredths, so
    // 0.256 gives "26".
    if (zoom == 1.0)
        return QStringLiteral("—");
    return QString::number(std::lround(value * 100));
}

QString adjustText(int value) {
    // Only positive values need a sign added: 5 gives "+5", while 0 and -5 print as they are.
    if (value >= 1)
        return QStringLiteral("+") + QString::number(value);
    return QString::number(value);
}

// Just 1 takes the singular. Zero would take the plural, but the checklist uses another text for
// it.
QString productsReady(int n) {
    return QString::number(n) +
           (n == 1 ? QObject::tr(" producto listo") : QObject::tr(" productos listos"));
}

} // namespace zo
