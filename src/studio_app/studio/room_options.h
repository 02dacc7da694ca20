// The publishing profiles in the room client's own terms.
#pragma once

#include "livekit/room.h"
#include "studio_profile.h"

namespace zo {

livekit::VideoCodec roomCodec(const QString& codec);
livekit::VideoPublishOptions roomVideoOptions(const VideoPublishProfile& profile);
livekit::AudioPublishOptions roomAudioOptions(const AudioPublishProfile& profile);
// The computer's sound: its own track at music quality, never cut in silences.
AudioPublishProfile musicProfile();

} // namespace zo
