// The desktop-notifications plug-in.
#include "freedesktop_notifier.h"

#include "zolvo/plugin.h"

namespace {
// The pointer was published as a DesktopNotifier*, a base at a different address from the QObject
// one, so it must pass through that same type on the way back.
void release(void* service) {
    delete static_cast<zolvo::platform::FreedesktopNotifier*>(
        static_cast<zolvo::platform::DesktopNotifier*>(service));
}
} // namespace

extern "C" __attribute__((visibility("default"))) void
zolvo_notifications_register_with_registrar(ZoRegistrar* registrar) {
    auto* notifier = new zolvo::platform::FreedesktopNotifier;
    // When publishing fails, the notifier is still owned here.
    if (!zo_plugin_publish(registrar, zolvo::platform::kDesktopNotifierService,
                           static_cast<zolvo::platform::DesktopNotifier*>(notifier), release))
        delete notifier;
}
