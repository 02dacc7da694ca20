// The seller's local choices for this computer, kept in the platform's preferences store
// under keys prefixed "studio.". They survive sign-out and apply to whoever signs in next.
#pragma once

#include "shortcuts.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class QSettings;

namespace zo {

class StudioPrefs : public QObject {
    Q_OBJECT
public:
    static inline const QString keyPrefix = QStringLiteral("studio.");

    // The store stays the caller's and must outlive this object. Reads and writes go to
    // its in-memory copy; the store writes itself to disk.
    explicit StudioPrefs(QSettings& store, QObject* parent = nullptr);

    static QStringList defaultSceneOrder();
    static QStringList defaultSourceOrder();
    // Every source id a stored order may hold.
    static QStringList knownSourceIds();

    // Devices. Setting none leaves the stored value as it is.
    std::optional<QString> cameraId() const;
    void setCameraId(const std::optional<QString>& id);
    std::optional<QString> microphoneId() const;
    void setMicrophoneId(const std::optional<QString>& id);

    // Picture. Any orientation other than "horizontal" counts as vertical.
    QString orientation() const;
    void setOrientation(const QString& orientation);
    bool isHorizontal() const { return orientation() == QLatin1String("horizontal"); }
    bool mirror() const;
    void setMirror(bool on);
    bool safeAreas() const;
    void setSafeAreas(bool on);

    // Stream quality.
    int resolution() const;
    void setResolution(int shortSide);
    int fps() const;
    void setFps(int fps);
    int bitrateKbps() const;
    void setBitrateKbps(int kbps);
    QString codec() const;
    void setCodec(const QString& codec);
    bool lowBandwidth() const;
    void setLowBandwidth(bool on);
    bool stability() const;
    void setStability(bool on);

    // Microphone processing and the mix levels.
    bool autoGain() const;
    void setAutoGain(bool on);
    bool echoCancellation() const;
    void setEchoCancellation(bool on);
    bool noiseSuppression() const;
    void setNoiseSuppression(bool on);
    bool monitoring() const;
    void setMonitoring(bool on);
    double micDb() const;
    void setMicDb(double db);
    double musicDb() const;
    void setMusicDb(double db);

    // Camera automatics.
    bool autoFocus() const;
    void setAutoFocus(bool on);
    bool autoLight() const;
    void setAutoLight(bool on);

    // Scene and source bars.
    QStringList sceneOrder() const;
    void setSceneOrder(const QStringList& order);
    QStringList hiddenScenes() const;
    void setHiddenScenes(const QStringList& scenes);
    QStringList sourceOrder() const;
    void setSourceOrder(const QStringList& order);

    // Notifications.
    bool notifyDesktop() const;
    void setNotifyDesktop(bool on);
    bool notifyOffers() const;
    void setNotifyOffers(bool on);
    bool notifyOrders() const;
    void setNotifyOrders(bool on);
    bool notifyMessages() const;
    void setNotifyMessages(bool on);
    bool quietWhileLive() const;
    void setQuietWhileLive(bool on);
    bool notifySound() const;
    void setNotifySound(bool on);

    Shortcuts shortcuts() const;
    void setShortcuts(const Shortcuts& shortcuts);

    // Forgets every studio preference except the chosen camera and microphone. Keys
    // outside the "studio." prefix are not touched.
    void resetDefaults();

Q_SIGNALS:
    // Once for every write or reset that changes what a getter reads.
    void changed();

private:
    QVariant stored(const QString& key) const;
    bool readBool(const QString& key, bool fallback) const;
    int readInt(const QString& key, int fallback) const;
    double readDouble(const QString& key, double fallback) const;
    QString readText(const QString& key, const QString& fallback) const;
    std::optional<QStringList> readList(const QString& key) const;

    template <typename Getter>
    void write(const QString& key, const QVariant& value, Getter getter);

    QSettings& m_store;
};

} // namespace zo
