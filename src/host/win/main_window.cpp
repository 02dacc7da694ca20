/*
 * Hosts the engine's view as the child content of a Win32 window. OnCreate loads the library,
 * starts the engine, makes the controller and binds the channel, and the first frame then shows
 * the window. From that point MessageHandler offers each message to the engine before the base
 * class sees it, until OnDestroy releases the controller.
 */
#include "win/main_window.h"

#include "common/plugin_registrant.h"
#include "common/system_channel_binding.h"

namespace zo::host {

MainWindow::MainWindow(HostProject project)
    : m_project(std::move(project)) {}

// The base class's destructor cannot reach OnDestroy any more; release the engine here.
MainWindow::~MainWindow() {
    OnDestroy();
}

bool MainWindow::OnCreate() {
    m_api = EngineApi::load(m_project.appLibraryPath);
    if (!m_api)
        return false;
    ZoEngine* engine = m_api->startEngine(m_project);
    if (!engine)
        return false;
    // The view starts at the size of the client area, so the native window must already exist
    // here.
    const RECT frame = GetClientArea();
    m_controller =
        m_api->view_controller_create(frame.right - frame.left, frame.bottom - frame.top, engine);
    if (!m_controller || !m_api->view_controller_get_view(m_controller))
        return false;
    registerPlugins(*m_api, engine);
    m_systemChannel =
        std::make_unique<SystemChannel>(createSystemProbe(), createCameraEnumerator());
    bindSystemChannel(*m_api, m_api->engine_get_messenger(engine), m_systemChannel.get());
    SetChildContent(reinterpret_cast<HWND>(
        m_api->view_get_native_handle(m_api->view_controller_get_view(m_controller))));
    // Set before the redraw is forced, so that the first frame cannot pass without showing the
    // window.
    m_api->engine_set_next_frame_callback(engine, &MainWindow::onFirstFrame, this);
    // A first frame even when the application draws nothing yet.
    m_api->view_controller_force_redraw(m_controller);
    return true;
}

void MainWindow::onFirstFrame(void* self) {
    static_cast<MainWindow*>(self)->ShowMaximized();
}

// Can run twice, once for the window's destruction and once from the destructor; the null pointer
// makes the second run do nothing.
void MainWindow::OnDestroy() {
    if (m_controller) {
        m_api->view_controller_destroy(m_controller);
        m_controller = nullptr;
    }
}

LRESULT MainWindow::MessageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // No controller exists before OnCreate has made it or after OnDestroy, and messages then go
    // straight to the base class.
    if (m_controller) {
        intptr_t result = 0;
        if (m_api->handle_top_level_window_proc(m_controller, window, message, wparam, lparam,
                                                &result))
            return result;
    }
    // Reached only when the engine did not claim the message; the base class still gets it
    // afterwards.
    if (message == WM_FONTCHANGE && m_controller)
        m_api->engine_reload_system_fonts(m_api->view_controller_get_engine(m_controller));
    return Win32Window::MessageHandler(window, message, wparam, lparam);
}

} // namespace zo::host
