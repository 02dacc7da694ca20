// The Linux main window. The engine's view is itself the top-level window here, so this
// drives it through the engine's window operations instead of making a native window.
#pragma once

#include "common/engine_api.h"
#include "common/system_channel.h"

#include <memory>
#include <string>
#include <vector>

namespace zo::host {

class MainWindow {
public:
    explicit MainWindow(HostProject project);
    ~MainWindow();

    // False when the application library, the engine or the view is missing.
    bool create(const std::string& title, int x, int y, int width, int height);
    // Runs until the window is closed; the exit status of the loop.
    int run(bool quitOnClose);
    // Asks the window to close, as the user would; safe from any thread.
    void requestClose();

private:
    static void onFirstFrame(void* self);

    HostProject m_project;
    std::unique_ptr<EngineApi> m_api;
    ZoViewController* m_controller = nullptr;
    std::unique_ptr<SystemChannel> m_systemChannel;
};

} // namespace zo::host
