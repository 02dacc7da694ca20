/*
 * Reads and writes preferences in a QSettings store, with a default behind each getter that needs
 * one. Getters fetch through stored() and a typed reader that turns unusable values into the
 * default. Setters go through write(), which calls the matching getter before and after storing
 * and emits changed() only if its result differs. No value is cached here, so a getter reflects
 * what the store holds at that moment. Lists are cleaned when read, not when written, and the
 * shortcuts travel as one JSON text.
 */
#include "studio_prefs.h"

#include <QSettings>

#include <climits>
#include <functional>

namespace zo {

namespace {

// These two keys are named once because the getters, the setters and resetDefaults() must all use
// the same text.
const QString kCameraId = QStringLiteral("cameraId");
const QString kMicrophoneId = QStringLiteral("microphoneId");

// Keeps the ids that are in `known`, each once, in the order given.
QStringList keepKnown(const QStringList& ids, const QStringList& known) {
    QStringList kept;
    for (const QString& id : ids) {
        // With "logo" and "camera" known, the list logo, old, logo, camera becomes logo, camera.
        if (known.contains(id) && !kept.contains(id))
            kept << id;
    }
    return kept;
}

} // namespace

// The store is held by reference, so it must outlive this object.
StudioPrefs::StudioPrefs(QSettings& store, QObject* parent)
    : QObject(parent)
    , m_store(store) {}

QStringList StudioPrefs::defaultSceneOrder() {
    return {QStringLiteral("camera"), QStringLiteral("product"), QStringLiteral("camera_product"),
            QStringLiteral("screen"), QStringLiteral("pause")};
}

QStringList StudioPrefs::defaultSourceOrder() {
    return {QStringLiteral("camera"), QStringLiteral("logo"), QStringLiteral("offer"),
            QStringLiteral("comments"), QStringLiteral("product_card")};
}

QStringList StudioPrefs::knownSourceIds() {
    // These two are accepted in a stored order but are not in the default one, so they appear only
    // once a saved list names them.
    return defaultSourceOrder() << QStringLiteral("screen") << QStringLiteral("music");
}

// Reading. The store hands back typed values for what this process wrote and texts for what
// it read from disk; both are accepted. A value that cannot be read as the key's type reads
// as the default rather than as a made-up value.

QVariant StudioPrefs::stored(const QString& key) const {
    // A missing key gives an invalid QVariant, which the typed readers answer with their fallback.
    return m_store.value(keyPrefix + key);
}

bool StudioPrefs::readBool(const QString& key, bool fallback) const {
    const QVariant value = stored(key);
    // The type is examined by hand because QVariant::toBool() takes nearly any non-empty text as
    // true; here a text such as "maybe" gives the fallback.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong() != 0;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("1"))
            return true;
        if (text == QLatin1String("false") || text == QLatin1String("0"))
            return false;
        return fallback;
    }
    default:
        return fallback;
    }
}

int StudioPrefs::readInt(const QString& key, int fallback) const {
    const QVariant value = stored(key);
    // An unquoted value with a comma in an INI file, such as 4,5, arrives as a list and counts as
    // unreadable.
    if (!value.isValid() || value.typeId() == QMetaType::QStringList)
        return fallback;
    bool ok = false;
    const int number = value.toInt(&ok);
    if (ok)
        return number;
    // Reached for texts that are not whole numbers: "29.97" becomes 30. The range is checked
    // before rounding because "1e12" does not fit an int; it gives the fallback, and so does
    // "nan".
    const double real = value.toDouble(&ok);
    return ok && real >= INT_MIN && real <= INT_MAX ? qRound(real) : fallback;
}

double StudioPrefs::readDouble(const QString& key, double fallback) const {
    const QVariant value = stored(key);
    if (!value.isValid() || value.typeId() == QMetaType::QStringList)
        return fallback;
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Texts such as "inf" and "nan" convert without an error, so they have to be refused
    // separately.
    return ok && qIsFinite(number) ? number : fallback;
}

QString StudioPrefs::readText(const QString& key, const QString& fallback) const {
    const QVariant value = stored(key);
    if (!value.isValid())
        return fallback;
    // An unquoted text with commas, written by hand, comes back as a list.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.canConvert<QString>() ? value.toString() : fallback;
}

std::optional<QStringList> StudioPrefs::readList(const QString& key) const {
    // Tells a list saved as empty from one never saved: the first reads as an empty list, the
    // second lets the caller use its default.
    if (!m_store.contains(keyPrefix + key))
        return std::nullopt;
    // A one-item list comes back from disk as a text and an empty one as nothing.
    return stored(key).toStringList();
}

// The getter is passed as a member pointer so that effective values are compared, not raw ones. On
// a fresh store, setFps(30) saves the number but emits nothing, because fps() already answered 30.
// The old value has to be read before the store is changed.
template <typename Getter>
void StudioPrefs::write(const QString& key, const QVariant& value, Getter getter) {
    const auto before = std::invoke(getter, this);
    m_store.setValue(keyPrefix + key, value);
    if (std::invoke(getter, this) != before)
        Q_EMIT changed();
}

// Devices.

std::optional<QString> StudioPrefs::cameraId() const {
    // A missing key and an empty text both mean that no camera was chosen.
    const QString id = readText(kCameraId, {});
    return id.isEmpty() ? std::nullopt : std::optional(id);
}

void StudioPrefs::setCameraId(const std::optional<QString>& id) {
    // None leaves the saved id as it is, so this setter cannot clear a choice.
    if (id)
        write(kCameraId, *id, &StudioPrefs::cameraId);
}

std::optional<QString> StudioPrefs::microphoneId() const {
    const QString id = readText(kMicrophoneId, {});
    return id.isEmpty() ? std::nullopt : std::optional(id);
}

// Follows the same rule as the camera: none changes nothing.
void StudioPrefs::setMicrophoneId(const std::optional<QString>& id) {
    if (id)
        write(kMicrophoneId, *id, &StudioPrefs::microphoneId);
}

// Plain keys: one getter with the default and one setter each.

#define ZO_BOOL_PREF(getter, setter, fallback)                                                     \
    bool StudioPrefs::getter() const {                                                             \
        return readBool(QStringLiteral(#getter), fallback);                                        \
    }                                                                                              \
    void StudioPrefs::setter(bool on) {                                                            \
        write(QStringLiteral(#getter), on, &StudioPrefs::getter);                                  \
    }

// The getter's name doubles as the stored key in these macros, so renaming a getter would leave
// its saved value behind under the old key.
#define ZO_INT_PREF(getter, setter, fallback)                                                      \
    int StudioPrefs::getter() const {                                                              \
        return readInt(QStringLiteral(#getter), fallback);                                         \
    }                                                                                              \
    void StudioPrefs::setter(int value) {                                                          \
        write(QStringLiteral(#getter), value, &StudioPrefs::getter);                               \
    }

// The setter stores any double, but a value that is not finite reads back as the fallback.
#define ZO_REAL_PREF(getter, setter, fallback)                                                     \
    double StudioPrefs::getter() const {                                                           \
        return readDouble(QStringLiteral(#getter), fallback);                                      \
    }                                                                                              \
    void StudioPrefs::setter(double value) {                                                       \
        write(QStringLiteral(#getter), value, &StudioPrefs::getter);                               \
    }

// The fallback must be a string literal, because QStringLiteral is applied to it.
#define ZO_TEXT_PREF(getter, setter, fallback)                                                     \
    QString StudioPrefs::getter() const {                                                          \
        return readText(QStringLiteral(#getter), QStringLiteral(fallback));                        \
    }                                                                                              \
    void StudioPrefs::setter(const QString& value) {                                               \
        write(QStringLiteral(#getter), value, &StudioPrefs::getter);                               \
    }

// Each line defines a getter and a setter: fps is stored under "fps" and reads as 30 when absent.
// The readers check only the type, so an unexpected number or text, such as an unknown
// orientation, is returned as stored.
ZO_TEXT_PREF(orientation, setOrientation, "vertical")
ZO_BOOL_PREF(mirror, setMirror, false)
ZO_BOOL_PREF(safeAreas, setSafeAreas, true)
ZO_INT_PREF(resolution, setResolution, 1080)
ZO_INT_PREF(fps, setFps, 30)
ZO_INT_PREF(bitrateKbps, setBitrateKbps, 4500)
ZO_TEXT_PREF(codec, setCodec, "auto")
ZO_BOOL_PREF(lowBandwidth, setLowBandwidth, true)
ZO_BOOL_PREF(stability, setStability, true)
ZO_BOOL_PREF(autoGain, setAutoGain, true)
ZO_BOOL_PREF(echoCancellation, setEchoCancellation, false)
ZO_BOOL_PREF(noiseSuppression, setNoiseSuppression, true)
ZO_BOOL_PREF(monitoring, setMonitoring, false)
ZO_REAL_PREF(micDb, setMicDb, 0.0)
ZO_REAL_PREF(musicDb, setMusicDb, -18.0)
ZO_BOOL_PREF(autoFocus, setAutoFocus, true)
ZO_BOOL_PREF(autoLight, setAutoLight, true)
ZO_BOOL_PREF(notifyDesktop, setNotifyDesktop, true)
ZO_BOOL_PREF(notifyOffers, setNotifyOffers, true)
ZO_BOOL_PREF(notifyOrders, setNotifyOrders, true)
ZO_BOOL_PREF(notifyMessages, setNotifyMessages, true)
ZO_BOOL_PREF(quietWhileLive, setQuietWhileLive, false)
ZO_BOOL_PREF(notifySound, setNotifySound, true)

#undef ZO_BOOL_PREF
#undef ZO_INT_PREF
#undef ZO_REAL_PREF
#undef ZO_TEXT_PREF

// Lists.

QStringList StudioPrefs::sceneOrder() const {
    const QStringList known = defaultSceneOrder();
    QStringList order = keepKnown(readList(QStringLiteral("sceneOrder")).value_or(known), known);
    // Scenes missing from the saved list go to the end, so the result holds each known scene
    // exactly once. A saved screen, camera gives screen, camera, product, camera_product, pause.
    for (const QString& id : known) {
        if (!order.contains(id))
            order << id;
    }
    return order;
}

void StudioPrefs::setSceneOrder(const QStringList& order) {
    write(QStringLiteral("sceneOrder"), order, &StudioPrefs::sceneOrder);
}

QStringList StudioPrefs::hiddenScenes() const {
    // Not compared with the known scenes, so an id that no longer exists comes back as it was
    // saved.
    return readList(QStringLiteral("hiddenScenes")).value_or(QStringList());
}

void StudioPrefs::setHiddenScenes(const QStringList& scenes) {
    write(QStringLiteral("hiddenScenes"), scenes, &StudioPrefs::hiddenScenes);
}

QStringList StudioPrefs::sourceOrder() const {
    // Unlike the scenes, sources missing from a saved list are not added back, so a shorter list
    // or an empty one stays that way.
    return keepKnown(readList(QStringLiteral("sourceOrder")).value_or(defaultSourceOrder()),
                     knownSourceIds());
}

void StudioPrefs::setSourceOrder(const QStringList& order) {
    write(QStringLiteral("sourceOrder"), order, &StudioPrefs::sourceOrder);
}

// Shortcuts, kept as the JSON text of the whole map.

Shortcuts StudioPrefs::shortcuts() const {
    const QString key = QStringLiteral("shortcuts");
    // Only a missing key is handled here; fromJsonText() also gives the defaults for a text it
    // cannot use.
    if (!m_store.contains(keyPrefix + key))
        return Shortcuts::defaults();
    return Shortcuts::fromJsonText(readText(key, {}));
}

void StudioPrefs::setShortcuts(const Shortcuts& shortcuts) {
    // The comparison in write() covers the order of the entries as well as their texts, since
    // Shortcuts compares its list.
    write(QStringLiteral("shortcuts"), shortcuts.toJsonText(), &StudioPrefs::shortcuts);
}

void StudioPrefs::resetDefaults() {
    // The chosen devices survive a reset. The prefix is part of each entry because allKeys()
    // returns full keys.
    const QStringList keep{keyPrefix + kCameraId, keyPrefix + kMicrophoneId};
    bool removed = false;
    // The keys are copied into a list first, so removing entries does not disturb the loop.
    const QStringList keys = m_store.allKeys();
    for (const QString& key : keys) {
        // Keys without the prefix belong to other users of the store and are left alone.
        if (key.startsWith(keyPrefix) && !keep.contains(key)) {
            m_store.remove(key);
            removed = true;
        }
    }
    // One signal covers the whole reset. It is sent once a key has been removed, even if that key
    // held its default value.
    if (removed)
        Q_EMIT changed();
}

} // namespace zo
