/*
 * Decides what the stage shows from plain values, without drawing. cameraState() reduces the
 * device flags to one state, which cameraLine() turns into text and plan() uses for the camera
 * circle.
 */
#include "stage_plan.h"

#include "live_texts.h"

namespace zo::stage {

CameraState cameraState(bool opening, bool hasTrack, bool cameraOn) {
    if (!hasTrack)
        return opening ? CameraState::opening : CameraState::missing;
    return cameraOn ? CameraState::on : CameraState::off;
}

QString cameraLine(CameraState state) {
    switch (state) {
    case CameraState::opening:
        return QObject::tr("Abriendo la cámara…");
    case CameraState::missing:
        return QObject::tr("Sin cámara");
    case CameraState::off:
        return QObject::tr("Cámara apagada");
    case CameraState::on:
        break;
    }
    return {};
}

Plan plan(const PlanInput& input) {
    Plan result;
    if (input.forceCamera)
        return result;
    if (input.scene == Scene::pause) {
        result.picture = Picture::pause;
    } else if (input.scene == Scene::product) {
        result.picture = Picture::product;
    } else if (input.scene == Scene::screen && input.screenShared) {
        // A screen scene with nothing shared skips this branch and keeps the default camera
        // picture. With sharing on and the camera off, the screen shows without a circle.
        result.picture = Picture::screen;
        result.cameraCircle = input.camera == CameraState::on;
    } else if (input.scene == Scene::cameraProduct) {
        result.smallProductCard = input.hasProduct;
    }
    return result;
}

} // namespace zo::stage
