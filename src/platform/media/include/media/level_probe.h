// The audio level of a local track, and optionally playing it back to the default output.
#pragma once

#include <QObject>

namespace zo::media {

class LevelProbe : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool monitor() const = 0;
    virtual void setMonitor(bool on) = 0;
    // Stops measuring and playing; destroying the probe does the same.
    virtual void stop() = 0;

Q_SIGNALS:
    // Every 150 ms while the track delivers sound: the peak amplitude of the interval,
    // linear, 0 (silence) to 1 (full scale).
    void level(double value);
};

} // namespace zo::media
