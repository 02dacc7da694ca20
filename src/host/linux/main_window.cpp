/*
 * Brings the engine up behind a MainWindow and drives its view. create loads the application
 * library, starts the engine, makes the controller and binds the system channel, in that order,
 * because each step uses the result of an earlier one. The window appears only when the first
 * frame calls back into onFirstFrame. run needs a create that succeeded, while requestClose does
 * nothing as long as there is no controller.
 */
#include "linux/main_window.h"

#include "common/plugin_registrant.h"
#include "common/system_channel_binding.h"

#include <cstdio>
#include <cstdlib>

namespace zo::host {

MainWindow::MainWindow(HostProject project)
    : m_project(std::move(project)) {}

// Members are destroyed after this body, so m_api is still there for the call and the bound
// channel outlives the controller.
MainWindow::~MainWindow() {
    if (m_controller)
        m_api->view_controller_destroy(m_controller);
}

bool MainWindow::create(const std::string& title, int x, int y, int width, int height) {
    m_api = EngineApi::load(m_project.appLibraryPath);
    if (!m_api) {
        std::fprintf(stderr, "zolvo_studio: cannot load %s\n", m_project.appLibraryPath.c_str());
        return false;
    }
    ZoEngine* engine = m_api->startEngine(m_project);
    if (!engine) {
        std::fprintf(stderr, "zolvo_studio: the engine did not start\n");
        return false;
    }
    // Logical pixels: the toolkit applies the monitor's scale itself.
    m_controller = m_api->view_controller_create(width, height, engine);
    // A controller without a view is still kept in m_controller, so the destructor releases it.
    if (!m_controller || !m_api->view_controller_get_view(m_controller)) {
        std::fprintf(stderr, "zolvo_studio: the engine has no view\n");
        return false;
    }
    engine = m_api->view_controller_get_engine(m_controller);
    const std::vector<std::string> plugins = registerPlugins(*m_api, engine);
    if (std::getenv("ZOLVO_HOST_TRACE")) {
        std::string names;
        for (const std::string& name : plugins)
            names += (names.empty() ? "" : " ") + name;
        std::fprintf(stderr, "zolvo_studio: plug-ins registered: %s\n", names.c_str());
    }
    m_systemChannel =
        std::make_unique<SystemChannel>(createSystemProbe(), createCameraEnumerator());
    // Only a raw pointer is handed over; m_systemChannel keeps the ownership.
    bindSystemChannel(*m_api, m_api->engine_get_messenger(engine), m_systemChannel.get());

    ZoView* view = m_api->view_controller_get_view(m_controller);
    m_api->view_set_window_title(view, title.c_str());
    m_api->view_set_window_geometry(view, x, y, width, height);
    // Registered before the redraw is forced, so the frame that the redraw brings finds the
    // callback in place.
    m_api->engine_set_next_frame_callback(engine, &MainWindow::onFirstFrame, this);
    m_api->view_controller_force_redraw(m_controller);
    return true;
}

// self is the pointer given in create, so the window must stay at the same address until the first
// frame.
void MainWindow::onFirstFrame(void* self) {
    auto* window = static_cast<MainWindow*>(self);
    window->m_api->view_show_maximized(
        window->m_api->view_controller_get_view(window->m_controller));
    if (std::getenv("ZOLVO_HOST_TRACE"))
        std::fprintf(stderr, "zolvo_studio: first frame drawn, window shown\n");
}

int MainWindow::run(bool quitOnClose) {
    return m_api->run_message_loop(quitOnClose);
}

void MainWindow::requestClose() {
    if (m_controller)
        m_api->view_close(m_api->view_controller_get_view(m_controller));
}

} // namespace zo::host
