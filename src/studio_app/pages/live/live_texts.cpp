#include "live_texts.h"

#include <cmath>

namespace zo {

namespace Scenes {

QString title(const QString& key) {
    if (key == Scene::camera)
        return QStringLiteral("Cámara");
    if (key == Scene::product)
        return QStringLiteral("Producto");
    if (key == Scene::cameraProduct)
        return QStringLiteral("Cámara + producto");
    if (key == Scene::screen)
        return QStringLiteral("Pantalla");
    if (key == Scene::pause)
        return QStringLiteral("Pausa");
    return key;
}

QString subtitle(const QString& key) {
    if (key == Scene::camera)
        return QStringLiteral("Solo presentador");
    if (key == Scene::product)
        return QStringLiteral("Vista de producto");
    if (key == Scene::cameraProduct)
        return QStringLiteral("Presentador y producto");
    if (key == Scene::screen)
        return QStringLiteral("Compartir contenido");
    if (key == Scene::pause)
        return QStringLiteral("Nos vemos pronto");
    return {};
}

bool needsProduct(const QString& key) {
    return key == Scene::product || key == Scene::cameraProduct;
}

} // namespace Scenes

namespace Sources {

const QStringList& known() {
    static const QStringList keys{camera, logo, offer, comments, productCard, screen, music};
    return keys;
}

QString addLabel(const QString& key) {
    if (key == camera)
        return QStringLiteral("Cámara");
    if (key == logo)
        return QStringLiteral("Logo Zolvo");
    if (key == offer)
        return QStringLiteral("Oferta activa");
    if (key == comments)
        return QStringLiteral("Comentarios en vivo");
    if (key == productCard)
        return QStringLiteral("Tarjeta de producto");
    if (key == screen)
        return QStringLiteral("Pantalla o ventana");
    if (key == music)
        return QStringLiteral("Música de fondo (sonido de la computadora)");
    return key;
}

bool isOverlay(const QString& key) {
    return key == logo || key == offer || key == comments || key == productCard;
}

} // namespace Sources

QString dbLabel(double db) {
    const long n = std::lround(db);
    if (n < 1)
        return QString::number(n) + QStringLiteral(" dB");
    return QStringLiteral("+") + QString::number(n) + QStringLiteral(" dB");
}

QString zoomText(double zoom) {
    return QString::number(zoom, 'f', 1) + QStringLiteral("×");
}

QString positionText(double value, double zoom) {
    if (zoom == 1.0)
        return QStringLiteral("—");
    return QString::number(std::lround(value * 100));
}

QString adjustText(int value) {
    if (value >= 1)
        return QStringLiteral("+") + QString::number(value);
    return QString::number(value);
}

QString productsReady(int n) {
    return QString::number(n) +
           (n == 1 ? QStringLiteral(" producto listo") : QStringLiteral(" productos listos"));
}

} // namespace zo
