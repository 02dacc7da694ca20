#include "audio_mix.h"

#include <algorithm>
#include <cmath>

namespace zo {

AudioMix::AudioMix(double micDb, double musicDb, bool micMuted, bool musicMuted)
    : micDb_(micDb)
    , musicDb_(musicDb)
    , micMuted_(micMuted)
    , musicMuted_(musicMuted) {}

AudioMix AudioMix::copyWith(const MixChange& change) const {
    return AudioMix(change.micDb.value_or(micDb_), change.musicDb.value_or(musicDb_),
                    change.micMuted.value_or(micMuted_), change.musicMuted.value_or(musicMuted_));
}

QJsonObject AudioMix::toJson() const {
    return {{QStringLiteral("mic_db"), std::round(micDb_)},
            {QStringLiteral("music_db"), std::round(musicDb_)},
            {QStringLiteral("mic_muted"), micMuted_},
            {QStringLiteral("music_muted"), musicMuted_}};
}

double meterLevel(double level, double db) {
    if (!(level > 0))
        return 0.0;
    const double gain = std::pow(10.0, db / 20.0);
    return std::clamp(std::sqrt(level * gain) * 2.4, 0.0, 1.0);
}

} // namespace zo
