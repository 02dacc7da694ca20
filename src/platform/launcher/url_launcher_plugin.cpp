// The URL-launcher plug-in: hands web addresses to the desktop's browser.
#include "url_launcher.h"

#include "zolvo/plugin.h"

#include <QDesktopServices>

namespace {

class DesktopUrlLauncher : public zolvo::platform::UrlLauncher {
public:
    bool launch(const QUrl& url) override {
        return isWebAddress(url) && QDesktopServices::openUrl(url);
    }
};

void release(void* service) {
    // Matches the UrlLauncher* that was published; the virtual destructor reaches the derived
    // class.
    delete static_cast<zolvo::platform::UrlLauncher*>(service);
}

} // namespace

extern "C" __attribute__((visibility("default"))) void
zolvo_url_launcher_register_with_registrar(ZoRegistrar* registrar) {
    zolvo::platform::UrlLauncher* launcher = new DesktopUrlLauncher;
    if (!zo_plugin_publish(registrar, zolvo::platform::kUrlLauncherService, launcher, release))
        delete launcher;
}
