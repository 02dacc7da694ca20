// The levels and mutes of the microphone and the computer's sound. The live session receives
// its JSON form.
#pragma once

#include <QJsonObject>

#include <optional>

namespace zo {

// The named values of AudioMix::copyWith; an absent value keeps the current one.
struct MixChange {
    std::optional<double> micDb = std::nullopt;
    std::optional<bool> micMuted = std::nullopt;
    std::optional<double> musicDb = std::nullopt;
    std::optional<bool> musicMuted = std::nullopt;
};

class AudioMix {
public:
    AudioMix() = default;
    AudioMix(double micDb, double musicDb, bool micMuted = false, bool musicMuted = false);

    double micDb() const { return m_micDb; }     // gain on the microphone meter, dB
    double musicDb() const { return m_musicDb; } // gain on the computer sound, dB
    bool micMuted() const { return m_micMuted; }
    bool musicMuted() const { return m_musicMuted; }

    AudioMix copyWith(const MixChange& change) const;

    // "mic_db" and "music_db" rounded to whole decibels (sent as reals), "mic_muted",
    // "music_muted".
    QJsonObject toJson() const;

    friend bool operator==(const AudioMix&, const AudioMix&) = default;

private:
    double m_micDb = 0.0;
    double m_musicDb = -18.0;
    bool m_micMuted = false;
    bool m_musicMuted = false;
};

// What a meter shows for an audio level L (0..1) heard through a gain of `db` decibels:
// sqrt(L · 10^(db/20)) · 2.4, clamped to 0..1; 0 for silence.
double meterLevel(double level, double db);

} // namespace zo
