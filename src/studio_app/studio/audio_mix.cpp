/*
 * Holds the mix as an immutable value that changes by copying, and turns a raw audio level into a
 * meter position.
 */
#include "audio_mix.h"

#include <algorithm>
#include <cmath>

namespace zo {

AudioMix::AudioMix(double micDb, double musicDb, bool micMuted, bool musicMuted)
    : m_micDb(micDb)
    , m_musicDb(musicDb)
    , m_micMuted(micMuted)
    , m_musicMuted(musicMuted) {}

AudioMix AudioMix::copyWith(const MixChange& change) const {
    // A mute passed as false is a present value, so it unmutes.
    return AudioMix(change.micDb.value_or(m_micDb), change.musicDb.value_or(m_musicDb),
                    change.micMuted.value_or(m_micMuted), change.musicMuted.value_or(m_musicMuted));
}

QJsonObject AudioMix::toJson() const {
    return {{QStringLiteral("mic_db"), std::round(m_micDb)},
            {QStringLiteral("music_db"), std::round(m_musicDb)},
            {QStringLiteral("mic_muted"), m_micMuted},
            {QStringLiteral("music_muted"), m_musicMuted}};
}

double meterLevel(double level, double db) {
    // Written as a negation so that NaN also reads as silence.
    if (!(level > 0))
        return 0.0;
    const double gain = std::pow(10.0, db / 20.0);
    // Level 0.1 at -20 dB: gain 0.1, root of 0.01 is 0.1, shown as 0.24.
    return std::clamp(std::sqrt(level * gain) * 2.4, 0.0, 1.0);
}

} // namespace zo
