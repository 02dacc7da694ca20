// The file-selector plug-in: the desktop's own file dialogs.
#include "desktop_file_selector.h"

#include "zolvo/plugin.h"

namespace {
void release(void* service) {
    // The service was published as a FileSelector*, so the void* must go back through that type
    // first; the full object may start at a different address.
    delete static_cast<zolvo::platform::DesktopFileSelector*>(
        static_cast<zolvo::platform::FileSelector*>(service));
}
} // namespace

extern "C" __attribute__((visibility("default"))) void
zolvo_file_selector_register_with_registrar(ZoRegistrar* registrar) {
    auto* selector = new zolvo::platform::DesktopFileSelector;
    // Publishing hands release() over with the selector; on failure it is deleted here.
    if (!zo_plugin_publish(registrar, zolvo::platform::kFileSelectorService,
                           static_cast<zolvo::platform::FileSelector*>(selector), release))
        delete selector;
}
