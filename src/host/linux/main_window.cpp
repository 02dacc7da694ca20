#include "linux/main_window.h"

#include "common/plugin_registrant.h"
#include "common/system_channel_binding.h"

#include <cstdio>
#include <cstdlib>

namespace zo::host {

MainWindow::MainWindow(HostProject project)
    : project_(std::move(project)) {}

MainWindow::~MainWindow() {
    if (controller_)
        api_->view_controller_destroy(controller_);
}

bool MainWindow::create(const std::string& title, int x, int y, int width, int height) {
    api_ = EngineApi::load(project_.appLibraryPath);
    if (!api_) {
        std::fprintf(stderr, "zolvo_studio: cannot load %s\n", project_.appLibraryPath.c_str());
        return false;
    }
    ZoEngine* engine = api_->startEngine(project_);
    if (!engine) {
        std::fprintf(stderr, "zolvo_studio: the engine did not start\n");
        return false;
    }
    // Logical pixels: the toolkit applies the monitor's scale itself.
    controller_ = api_->view_controller_create(width, height, engine);
    if (!controller_ || !api_->view_controller_get_view(controller_)) {
        std::fprintf(stderr, "zolvo_studio: the engine has no view\n");
        return false;
    }
    engine = api_->view_controller_get_engine(controller_);
    const std::vector<std::string> plugins = registerPlugins(*api_, engine);
    if (std::getenv("ZOLVO_HOST_TRACE")) {
        std::string names;
        for (const std::string& name : plugins)
            names += (names.empty() ? "" : " ") + name;
        std::fprintf(stderr, "zolvo_studio: plug-ins registered: %s\n", names.c_str());
    }
    systemChannel_ = std::make_unique<SystemChannel>(createSystemProbe(), createCameraEnumerator());
    bindSystemChannel(*api_, api_->engine_get_messenger(engine), systemChannel_.get());

    ZoView* view = api_->view_controller_get_view(controller_);
    api_->view_set_window_title(view, title.c_str());
    api_->view_set_window_geometry(view, x, y, width, height);
    api_->engine_set_next_frame_callback(engine, &MainWindow::onFirstFrame, this);
    api_->view_controller_force_redraw(controller_);
    return true;
}

void MainWindow::onFirstFrame(void* self) {
    auto* window = static_cast<MainWindow*>(self);
    window->api_->view_show_maximized(window->api_->view_controller_get_view(window->controller_));
    if (std::getenv("ZOLVO_HOST_TRACE"))
        std::fprintf(stderr, "zolvo_studio: first frame drawn, window shown\n");
}

int MainWindow::run(bool quitOnClose) {
    return api_->run_message_loop(quitOnClose);
}

void MainWindow::requestClose() {
    if (controller_)
        api_->view_close(api_->view_controller_get_view(controller_));
}

} // namespace zo::host
