/*
 * Prepares a still frame for checking and words the outcome for the seller. The scene decides
 * which picture is looked at, that picture is shrunk to a JPEG on a pool thread, and the verdict
 * becomes a banner text or, after a cut, a notice. The functions share no state, and an empty byte
 * array stands for every failure to encode.
 */
#include "frame_check.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace zo {

namespace {

QString tr(const char* source) {
    return QCoreApplication::translate("zo::FrameCheck", source);
}

} // namespace

QByteArray shrinkFrameNow(const QImage& frame) {
    if (frame.isNull() || frame.width() <= 0 || frame.height() <= 0)
        return {};
    // A 1920 × 1080 frame becomes 640 × 360, and a narrower one is enlarged. RGB888 drops alpha,
    // which JPEG cannot store.
    const QImage scaled = frame.scaledToWidth(kFrameCheckWidth, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_RGB888);
    if (scaled.isNull())
        return {};
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!scaled.save(&buffer, "JPEG", kFrameCheckQuality))
        return {};
    return jpeg;
}

QCoro::Task<QByteArray> shrinkFrame(QImage frame) {
    // Started before the co_await: g++ 12 mishandles temporaries inside a co_await expression.
    QFuture<QByteArray> encoding = QtConcurrent::run(&shrinkFrameNow, std::move(frame));
    co_return co_await encoding;
}

FrameSource frameSourceFor(const QString& scene, bool hasScreen, bool hasCamera) {
    if (scene == QLatin1String("pause") || scene == QLatin1String("product"))
        return FrameSource::none;
    if (scene == QLatin1String("screen") && hasScreen)
        return FrameSource::screen;
    // The screen scene lands here too when no screen is shared, so it falls back to the camera.
    return hasCamera ? FrameSource::camera : FrameSource::none;
}

std::optional<QString> frameWarningText(const FrameVerdict& verdict) {
    if (!verdict.isWarning())
        return std::nullopt;
    // Attire is handled first because its text carries no countdown.
    if (verdict.isAttire()) {
        return tr("Se ve %1. En Zolvo no se permite: cambiá la toma o se corta el vivo.")
            .arg(verdict.what());
    }
    const QString grace =
        verdict.graceSeconds >= 1 ? tr(" en %1 s").arg(verdict.graceSeconds) : QString();
    // Both values go into one arg() call, so a percent sign with a digit inside what() is not
    // taken for a placeholder. With 10 grace seconds %2 becomes " en 10 s"; below 1 it vanishes.
    return tr("Se ve %1 en la imagen. Sacalo de cuadro%2 o se corta el vivo.")
        .arg(verdict.what(), grace);
}

CutNotice cutNotice(bool cutForSexual) {
    CutNotice notice;
    notice.title = tr("Zolvo cortó el vivo");
    notice.text = cutForSexual ? tr("Se vio desnudez o contenido sexual. Eso no se permite en "
                                    "Zolvo y el vivo se cortó sin aviso.")
                               : tr("Siguió a la vista un dato de contacto después del aviso. "
                                    "Los datos de contacto no se muestran en Zolvo.");
    notice.button = tr("Entendido");
    return notice;
}

} // namespace zo
