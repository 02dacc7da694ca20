// Where plug-ins publish their services and the application finds them. The host's
// plug-ins publish through the C interface (zo_registrar_publish); tests publish fakes
// directly.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace zo::engine {

class PluginRegistry {
public:
    using Release = void (*)(void* service);

    PluginRegistry() = default;
    PluginRegistry(const PluginRegistry&) = delete;
    PluginRegistry& operator=(const PluginRegistry&) = delete;
    // Releases every published service, the last published first.
    ~PluginRegistry();

    // False when the name is empty, taken, or the service is null.
    bool publish(const QString& plugin, const QString& serviceName, void* service,
                 Release release = nullptr);
    void* find(const QString& serviceName) const;
    // The service under `serviceName`, which must have been published as a T*.
    template <typename T>
    T* service(const QString& serviceName) const {
        return static_cast<T*>(find(serviceName));
    }
    // Plug-ins in the order they registered.
    QStringList plugins() const { return m_plugins; }
    void notePlugin(const QString& plugin);

private:
    struct Entry {
        QString name;
        void* service;
        Release release;
    };
    std::vector<Entry> m_entries;
    QHash<QString, void*> m_byName;
    QStringList m_plugins;
};

} // namespace zo::engine
