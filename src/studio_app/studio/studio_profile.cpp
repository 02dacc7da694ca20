/*
 * Turns a stream-quality choice into plain capture and publishing values. VideoChoice::fromPrefs()
 * copies the preferences once, and the StudioProfile functions work from that copy, so a later
 * change of preference does not reach a profile already built. Camera capture and camera
 * publishing take their size and encoding from the same two helpers, which keeps them in agreement
 * for equal input.
 */
#include "studio_profile.h"

#include "prefs/studio_prefs.h"

#include <cmath>

namespace zo {

StudioOrientation orientationFromText(const QString& text) {
    return text == QLatin1String("horizontal") ? StudioOrientation::horizontal
                                               : StudioOrientation::vertical;
}

QString orientationText(StudioOrientation orientation) {
    return orientation == StudioOrientation::horizontal ? QStringLiteral("horizontal")
                                                        : QStringLiteral("vertical");
}

QSize pictureSize(int shortSide, StudioOrientation orientation) {
    // Rounded to the nearest pixel, not to an even number: 1080 gives 1920, 720 gives 1280 and 480
    // gives 853.
    const int longSide = int(std::lround(shortSide * 16.0 / 9.0));
    return orientation == StudioOrientation::vertical ? QSize(shortSide, longSide)
                                                      : QSize(longSide, shortSide);
}

QString codecFor(const QString& codec) {
    if (codec == QLatin1String("h264") || codec == QLatin1String("vp8") ||
        codec == QLatin1String("vp9"))
        return codec;
    return QStringLiteral("vp8");
}

VideoChoice VideoChoice::fromPrefs(const StudioPrefs& prefs) {
    return {prefs.resolution(), prefs.fps(),          prefs.bitrateKbps(),
            prefs.codec(),      prefs.lowBandwidth(), prefs.stability()};
}

namespace StudioProfile {

namespace {

VideoEncoding mainEncoding(const VideoChoice& choice) {
    // Widened to 64 bits before the kbit/s become bit/s, so the product cannot overflow an int.
    return {choice.fps, qint64(choice.bitrateKbps) * 1000};
}

} // namespace

CameraCaptureProfile camera(const VideoChoice& choice, const QString& deviceId,
                            StudioOrientation orientation) {
    CameraCaptureProfile profile;
    profile.deviceId = deviceId;
    profile.size = pictureSize(choice.resolution, orientation);
    profile.encoding = mainEncoding(choice);
    profile.maxCaptureFramerate = choice.fps;
    return profile;
}

VideoPublishProfile video(StudioOrientation orientation, const VideoChoice& choice) {
    const QSize full = pictureSize(choice.resolution, orientation);
    VideoPublishProfile profile;
    profile.codec = codecFor(choice.codec);
    profile.encoding = mainEncoding(choice);
    profile.simulcast = choice.lowBandwidth;
    // Integer division of each side (QSize's own division rounds).
    const auto divided = [&full](int by) { return QSize(full.width() / by, full.height() / by); };
    // With the default choice in vertical the full picture is 1080x1920, so the layers are 270x480
    // at 15 fps and 300 kbit/s, then 540x960 at 30 fps and 1125 kbit/s. The list is filled even
    // when simulcast is off.
    profile.layers = {
        {divided(4), {15, 300000}},
        {divided(2), {choice.fps, qint64(choice.bitrateKbps) * 1000 / 4}},
    };
    // Stability wins when both flags are set, as they are by default; balanced is reached only
    // with stability off.
    if (choice.stability)
        profile.degradation = Degradation::maintainFramerate;
    else if (choice.lowBandwidth)
        profile.degradation = Degradation::balanced;
    else
        profile.degradation = Degradation::maintainResolution;
    return profile;
}

VideoPublishProfile screen(const VideoChoice& choice) {
    VideoPublishProfile profile;
    profile.name = QStringLiteral("screen");
    profile.codec = codecFor(choice.codec);
    // A fixed 15 fps, whatever the choice says, and four fifths of the camera's bitrate: 4500
    // kbit/s becomes 3600000 bit/s.
    profile.encoding = {15, std::llround(choice.bitrateKbps * 1000.0 * 0.8)};
    profile.simulcast = false;
    profile.degradation = Degradation::maintainResolution;
    return profile;
}

AudioPublishProfile audio(bool studioAudio) {
    AudioPublishProfile profile;
    profile.name = QStringLiteral("microphone");
    profile.maxBitrate = studioAudio ? 128000 : 32000;
    profile.dtx = !studioAudio;
    profile.red = true;
    profile.preConnectBuffer = false;
    return profile;
}

MicrophoneCaptureProfile microphone(bool autoGain, const QString& deviceId, bool echoCancellation,
                                    bool noiseSuppression) {
    MicrophoneCaptureProfile profile;
    profile.deviceId = deviceId;
    profile.echoCancellation = echoCancellation;
    profile.noiseSuppression = noiseSuppression;
    profile.autoGainControl = autoGain;
    // These three have no parameter of their own and follow noise suppression, so turning it off
    // also stops the other voice filters from altering music.
    profile.highPassFilter = noiseSuppression;
    profile.typingNoiseDetection = noiseSuppression;
    profile.voiceIsolation = noiseSuppression;
    return profile;
}

} // namespace StudioProfile

} // namespace zo
