#include "platform/prefs/settings_prefs_store.h"

namespace zo::platform {

SettingsPrefsStore::SettingsPrefsStore(std::unique_ptr<QSettings> settings)
    : m_settings(std::move(settings)) {
    // Each save writes a new file beside the old one and renames it over: a studio killed in
    // the middle of a save leaves the last whole file, never a cut one.
    m_settings->setAtomicSyncRequired(true);
}

std::unique_ptr<SettingsPrefsStore> SettingsPrefsStore::open(const QString& organization,
                                                             const QString& application) {
    return std::make_unique<SettingsPrefsStore>(std::make_unique<QSettings>(
        QSettings::IniFormat, QSettings::UserScope, organization, application));
}

std::unique_ptr<SettingsPrefsStore> SettingsPrefsStore::openFile(const QString& path) {
    return std::make_unique<SettingsPrefsStore>(
        std::make_unique<QSettings>(path, QSettings::IniFormat));
}

QVariant SettingsPrefsStore::value(const QString& key) const {
    return m_settings->value(key);
}

QStringList SettingsPrefsStore::keys() const {
    return m_settings->allKeys();
}

QCoro::Task<> SettingsPrefsStore::setValue(QString key, QVariant value) {
    m_settings->setValue(key, value);
    // Without this, QSettings would write the change out at a later moment of its own choosing.
    m_settings->sync();
    co_return;
}

QCoro::Task<> SettingsPrefsStore::remove(QString key) {
    // QSettings also drops the keys below this one: removing "window" takes "window/size" with it.
    m_settings->remove(key);
    m_settings->sync();
    co_return;
}

} // namespace zo::platform
