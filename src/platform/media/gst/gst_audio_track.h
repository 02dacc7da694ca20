// A local audio track on its own capture pipeline:
//   source ! audioconvert ! audioresample ! capsfilter (48 kHz S16) [! webrtcdsp] ! appsink
#pragma once

#include "gst_track.h"

#include <functional>

namespace zo::media {

using AudioSourceFactory = std::function<GstElement*(const QString& deviceId)>;

class GstAudioTrack final : public GstTrack<GstAudioTrack, LocalAudioTrack> {
    Q_OBJECT
public:
    struct Setup {
        QString id;
        TrackSource source = TrackSource::microphone;
        QString label;
        MicrophoneOptions options; // options.deviceId is the open device
        int channels = 1;
        AudioSourceFactory makeSource;
    };

    explicit GstAudioTrack(Setup setup, QObject* parent = nullptr);
    ~GstAudioTrack() override;

    QString deviceId() const override { return m_setup.options.deviceId; }
    MicrophoneOptions options() const override { return m_setup.options; }
    QCoro::Task<bool> switchDevice(QString deviceId) override;

    // Whether the voice processing asked for is applied (webrtcdsp present).
    bool processingApplied() const { return m_processingApplied; }

Q_SIGNALS:
    void startResult(const QString& error);

private:
    Setup m_setup;
    bool m_processingApplied = false;
};

} // namespace zo::media
