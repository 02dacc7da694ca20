// The studio state of a live session: scene, overlays, audio mix, image look, pause message.
// Parameters are built before the call: g++ 12 cannot keep an initializer list alive across
// co_await.
#include "data/studio_api.h"

namespace zo {

namespace {

QJsonObject sessionParams(const QString& sessionId, const QString& key, const QJsonValue& value) {
    return QJsonObject{{QStringLiteral("p_session_id"), sessionId}, {key, value}};
}

} // namespace

QCoro::Task<> StudioApi::setScene(QString sessionId, QString scene) const {
    const QJsonObject params = sessionParams(sessionId, QStringLiteral("p_scene"), scene);
    co_await call(QStringLiteral("studio_set_scene"), params);
}

QCoro::Task<> StudioApi::setOverlays(QString sessionId, QJsonObject overlays) const {
    const QJsonObject params = sessionParams(sessionId, QStringLiteral("p_overlays"), overlays);
    co_await call(QStringLiteral("studio_set_overlays"), params);
}

QCoro::Task<> StudioApi::setAudioMix(QString sessionId, QJsonObject mix) const {
    const QJsonObject params = sessionParams(sessionId, QStringLiteral("p_mix"), mix);
    co_await call(QStringLiteral("studio_set_audio_mix"), params);
}

QCoro::Task<> StudioApi::setVideoLook(QString sessionId, QJsonObject look) const {
    const QJsonObject params = sessionParams(sessionId, QStringLiteral("p_look"), look);
    co_await call(QStringLiteral("studio_set_video_look"), params);
}

QCoro::Task<> StudioApi::setPauseMessage(QString sessionId, QString message) const {
    const QJsonObject params = sessionParams(sessionId, QStringLiteral("p_message"), message);
    co_await call(QStringLiteral("studio_set_pause_message"), params);
}

} // namespace zo
