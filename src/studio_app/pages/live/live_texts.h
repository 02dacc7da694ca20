// The live page's names and value texts: scenes, sources, mixer levels and the look
// editors' readings.
#pragma once

#include "studio/studio_controller.h"

#include <QString>
#include <QStringList>

namespace zo {

// The scene keys are the controller's (Scene::camera, ...).
namespace Scenes {
// "Cámara", "Producto", ...; an unknown key is its own title.
QString title(const QString& key);
// "Solo presentador", ...; empty for an unknown key.
QString subtitle(const QString& key);
// Scenes that show a product ("product", "camera_product").
bool needsProduct(const QString& key);
} // namespace Scenes

// Source keys: the camera, the four overlays (the controller's Overlay keys), the shared
// screen and the computer's sound.
namespace Sources {
inline const QString camera = QStringLiteral("camera");
inline const QString logo = Overlay::logo;
inline const QString offer = Overlay::offer;
inline const QString comments = Overlay::comments;
inline const QString productCard = Overlay::productCard;
inline const QString screen = QStringLiteral("screen");
inline const QString music = QStringLiteral("music");

// What a source is decides how its row shows, hides and leaves: the camera device, the
// shared screen, the computer's sound, or one of the controller's overlays.
enum class Kind { camera, screen, music, overlay };

// Where a row menu's own entry takes the seller.
enum class Goes {
    nowhere,
    cameraSettings,
    changeScreen,
    brandSettings,
    createOffer,
    chat,
    pickProduct
};

struct Descriptor {
    QString key;
    Kind kind;
    QString addLabel;    // its name in the add menu
    QString menuEntry{}; // the row menu's own entry, if any
    Goes goes = Goes::nowhere;
    bool removable = false; // "Quitar fuente" in its menu
};

// Every source the panel knows, in the add menu's order.
const QList<Descriptor>& table();
// The descriptor of a key; none for an unknown key.
const Descriptor* find(const QString& key);
// The keys of the table, in order.
const QStringList& known();
// The name in the add menu ("Pantalla o ventana", ...); the key itself when unknown.
QString addLabel(const QString& key);
// Overlay sources are flipped with the controller's overlays.
bool isOverlay(const QString& key);
} // namespace Sources

// A mixer level: "0 dB", "-18 dB", "+5 dB" (rounded to a whole number).
QString dbLabel(double db);

// The look editors' readings.
QString zoomText(double zoom);                   // "1.3×"
QString positionText(double value, double zoom); // "—" while zoom is exactly 1, else value·100
QString adjustText(int value);                   // "+12", "0", "-12"

// "1 producto listo", "3 productos listos".
QString productsReady(int n);

} // namespace zo
