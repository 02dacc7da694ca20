#include "win/main_window.h"

#include "common/plugin_registrant.h"
#include "common/system_channel_binding.h"

namespace zo::host {

MainWindow::MainWindow(HostProject project)
    : project_(std::move(project)) {}

// The base class's destructor cannot reach OnDestroy any more; release the engine here.
MainWindow::~MainWindow() {
    OnDestroy();
}

bool MainWindow::OnCreate() {
    api_ = EngineApi::load(project_.appLibraryPath);
    if (!api_)
        return false;
    ZoEngine* engine = api_->startEngine(project_);
    if (!engine)
        return false;
    const RECT frame = GetClientArea();
    controller_ =
        api_->view_controller_create(frame.right - frame.left, frame.bottom - frame.top, engine);
    if (!controller_ || !api_->view_controller_get_view(controller_))
        return false;
    registerPlugins(*api_, engine);
    systemChannel_ = std::make_unique<SystemChannel>(createSystemProbe(), createCameraEnumerator());
    bindSystemChannel(*api_, api_->engine_get_messenger(engine), systemChannel_.get());
    SetChildContent(reinterpret_cast<HWND>(
        api_->view_get_native_handle(api_->view_controller_get_view(controller_))));
    api_->engine_set_next_frame_callback(engine, &MainWindow::onFirstFrame, this);
    // A first frame even when the application draws nothing yet.
    api_->view_controller_force_redraw(controller_);
    return true;
}

void MainWindow::onFirstFrame(void* self) {
    static_cast<MainWindow*>(self)->ShowMaximized();
}

void MainWindow::OnDestroy() {
    if (controller_) {
        api_->view_controller_destroy(controller_);
        controller_ = nullptr;
    }
}

LRESULT MainWindow::MessageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (controller_) {
        intptr_t result = 0;
        if (api_->handle_top_level_window_proc(controller_, window, message, wparam, lparam,
                                               &result))
            return result;
    }
    if (message == WM_FONTCHANGE && controller_)
        api_->engine_reload_system_fonts(api_->view_controller_get_engine(controller_));
    return Win32Window::MessageHandler(window, message, wparam, lparam);
}

} // namespace zo::host
