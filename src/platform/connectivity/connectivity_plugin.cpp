// The connectivity plug-in: the toolkit's network information.
#include "network_connectivity.h"

#include "zolvo/plugin.h"

namespace {
void release(void* service) {
    // The published pointer was made from a Connectivity*, so it must go back through that type
    // first: QObject is the first base, and the two addresses can differ.
    delete static_cast<zolvo::platform::NetworkConnectivity*>(
        static_cast<zolvo::platform::Connectivity*>(service));
}
} // namespace

extern "C" __attribute__((visibility("default"))) void
zolvo_connectivity_register_with_registrar(ZoRegistrar* registrar) {
    auto* connectivity = new zolvo::platform::NetworkConnectivity;
    // A refused publish leaves the object with this function.
    if (!zo_plugin_publish(registrar, zolvo::platform::kConnectivityService,
                           static_cast<zolvo::platform::Connectivity*>(connectivity), release))
        delete connectivity;
}
