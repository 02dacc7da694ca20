/*
 * Translates the studio's publishing profiles field by field into the option structs the room
 * client takes. The video translation resolves its codec name through the codec mapping, while the
 * music profile is an ordinary audio profile that can go through the audio translation like any
 * other.
 */
#include "room_options.h"

namespace zo {

livekit::VideoCodec roomCodec(const QString& codec) {
    // The name passes through codecFor first, so the comparisons see its result and not the raw
    // setting.
    const QString chosen = codecFor(codec);
    if (chosen == QLatin1String("h264"))
        return livekit::VideoCodec::h264;
    if (chosen == QLatin1String("vp9"))
        return livekit::VideoCodec::vp9;
    // Any other result publishes as VP8.
    return livekit::VideoCodec::vp8;
}

livekit::VideoPublishOptions roomVideoOptions(const VideoPublishProfile& profile) {
    livekit::VideoPublishOptions options;
    options.name = profile.name;
    options.codec = roomCodec(profile.codec);
    options.encoding.maxBitrate = profile.encoding.maxBitrate;
    options.encoding.maxFramerate = profile.encoding.maxFramerate;
    options.simulcast = profile.simulcast;
    // Layers are copied only with simulcast on; otherwise the list stays empty even if the profile
    // has some.
    if (profile.simulcast) {
        for (const VideoLayer& layer : profile.layers) {
            options.layers << livekit::SimulcastLayer{
                layer.size, double(layer.encoding.maxFramerate), layer.encoding.maxBitrate};
        }
    }
    // There is no default branch: a new Degradation value needs its own case, or the client's
    // preset preference stays in force.
    switch (profile.degradation) {
    case Degradation::maintainFramerate:
        options.degradation = livekit::DegradationPreference::maintainFramerate;
        break;
    case Degradation::maintainResolution:
        options.degradation = livekit::DegradationPreference::maintainResolution;
        break;
    case Degradation::balanced:
        options.degradation = livekit::DegradationPreference::balanced;
        break;
    }
    return options;
}

livekit::AudioPublishOptions roomAudioOptions(const AudioPublishProfile& profile) {
    livekit::AudioPublishOptions options;
    options.name = profile.name;
    options.maxBitrate = profile.maxBitrate;
    options.dtx = profile.dtx;
    options.red = profile.red;
    options.preConnectBuffer = profile.preConnectBuffer;
    return options;
}

AudioPublishProfile musicProfile() {
    AudioPublishProfile profile;
    profile.name = QStringLiteral("music");
    profile.maxBitrate = 128000;
    profile.dtx = false;
    // Redundant encoding repeats earlier audio in later packets, so a lost packet can be covered
    // at the cost of some bandwidth.
    profile.red = true;
    profile.preConnectBuffer = false;
    return profile;
}

} // namespace zo
