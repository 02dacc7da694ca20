#include "plugin_registry.h"

namespace zo::engine {

PluginRegistry::~PluginRegistry() {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->release)
            it->release(it->service);
    }
}

void PluginRegistry::notePlugin(const QString& plugin) {
    if (!plugin.isEmpty() && !plugins_.contains(plugin))
        plugins_.append(plugin);
}

bool PluginRegistry::publish(const QString& plugin, const QString& serviceName, void* service,
                             Release release) {
    if (serviceName.isEmpty() || !service || byName_.contains(serviceName))
        return false;
    notePlugin(plugin);
    entries_.push_back({serviceName, service, release});
    byName_.insert(serviceName, service);
    return true;
}

void* PluginRegistry::find(const QString& serviceName) const {
    return byName_.value(serviceName, nullptr);
}

} // namespace zo::engine
