/*
 * Keeps each published service in two places: a vector that remembers publishing order for
 * teardown, and a hash that answers lookups by name.
 */
#include "plugin_registry.h"

namespace zo::engine {

PluginRegistry::~PluginRegistry() {
    // Walking backwards lets a service still use those published before it while it is released.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (it->release)
            it->release(it->service);
    }
}

void PluginRegistry::notePlugin(const QString& plugin) {
    if (!plugin.isEmpty() && !m_plugins.contains(plugin))
        m_plugins.append(plugin);
}

bool PluginRegistry::publish(const QString& plugin, const QString& serviceName, void* service,
                             Release release) {
    // A refused publish returns before notePlugin, so it does not list the plug-in either.
    if (serviceName.isEmpty() || !service || m_byName.contains(serviceName))
        return false;
    notePlugin(plugin);
    m_entries.push_back({serviceName, service, release});
    m_byName.insert(serviceName, service);
    return true;
}

void* PluginRegistry::find(const QString& serviceName) const {
    return m_byName.value(serviceName, nullptr);
}

} // namespace zo::engine
