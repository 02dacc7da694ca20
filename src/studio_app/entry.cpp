// The application's entry point, called by the engine once its view exists.
#include "app_context.h"
#include "appearance.h"
#include "root/app_start.h"
#include "shell/studio_services.h"
#include "system/run_sentinel.h"
#include "ui/theme/fonts.h"
#include "ui/theme/theme_scope.h"
#include "url_launcher.h"

#include <QLayout>
#include <QWidget>

namespace {

// The kit's looks follow the desktop's light or dark preference as the engine reads it.
void followDesktopAppearance(zo::engine::SystemAppearance* desktop,
                             zo::ui::SystemAppearance& appearance) {
    if (!desktop)
        return;
    auto apply = [desktop, &appearance] {
        if (desktop->scheme() != zo::engine::SystemAppearance::Scheme::unknown)
            appearance.setDark(desktop->prefersDark());
    };
    apply();
    QObject::connect(desktop, &zo::engine::SystemAppearance::changed, &appearance, apply);
}

} // namespace

extern "C" __attribute__((visibility("default"))) void
zolvo_app_main(zo::engine::AppContext* context) {
    zo::ui::loadFonts(context->assetsPath);
    auto* root = new zo::ApplicationRoot(context->view);
    root->watchRun(std::make_unique<zo::RunSentinel>());
    followDesktopAppearance(context->appearance, root->appearance());
    context->view->layout()->addWidget(root);

    // The studio runs on what the host's plug-ins published.
    zo::AppStartOptions options;
    options.app.services = zo::StudioServices::fromHost(context->messenger, context->plugins);
    if (zolvo::platform::UrlLauncher* launcher = options.app.services.launcher)
        options.app.login.openUrl = [launcher](const QUrl& url) { launcher->launch(url); };
    zo::startApplication(root, std::move(options));
}
