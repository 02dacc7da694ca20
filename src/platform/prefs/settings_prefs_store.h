// The preferences store over QSettings (an INI file per user).
#pragma once

#include "platform/prefs/prefs_store.h"

#include <QSettings>

#include <memory>

namespace zo::platform {

class SettingsPrefsStore final : public PrefsStore {
public:
    explicit SettingsPrefsStore(std::unique_ptr<QSettings> settings);

    // The per-user INI file of this organisation and application.
    static std::unique_ptr<SettingsPrefsStore> open(const QString& organization,
                                                    const QString& application);
    // An INI file at a given path (tests, portable installs).
    static std::unique_ptr<SettingsPrefsStore> openFile(const QString& path);

    QVariant value(const QString& key) const override;
    QStringList keys() const override;
    QCoro::Task<> setValue(QString key, QVariant value) override;
    QCoro::Task<> remove(QString key) override;

    QString fileName() const { return m_settings->fileName(); }

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace zo::platform
