// What the stage picture shows for a scene: which picture fills the box and what is drawn
// over it. The painter follows the plan; tests read it.
#pragma once

#include <QString>

namespace zo {

// A product as the stage shows it; every part may be missing.
struct StageProduct {
    QString title;
    QString price; // formatted money
    QString imageUrl;
    friend bool operator==(const StageProduct&, const StageProduct&) = default;
};

} // namespace zo

namespace zo::stage {

// The camera as the stage can show it.
enum class CameraState {
    opening, // devices are being opened: "Abriendo la cámara…"
    missing, // no camera track: "Sin cámara"
    off,     // switched off: "Cámara apagada"
    on,
};
CameraState cameraState(bool opening, bool hasTrack, bool cameraOn);
// The line shown in place of the camera; empty when it is on.
QString cameraLine(CameraState state);

enum class Picture {
    camera,  // the camera picture (or its placeholder)
    screen,  // the shared screen fitted in black
    product, // the large product card (or "Elegí un producto para mostrar")
    pause,   // the pause card
};

struct PlanInput {
    QString scene;
    bool screenShared = false;
    CameraState camera = CameraState::missing;
    bool hasProduct = false;
    bool forceCamera = false; // the look dialogs show the camera whatever the scene
};

struct Plan {
    Picture picture = Picture::camera;
    bool cameraCircle = false;     // the camera in a circle over the shared screen
    bool smallProductCard = false; // the product card over the camera
    friend bool operator==(const Plan&, const Plan&) = default;
};

Plan plan(const PlanInput& input);

} // namespace zo::stage
