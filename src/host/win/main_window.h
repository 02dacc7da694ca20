// The main window: a Win32Window whose content is the engine's view.
#pragma once

#include "common/engine_api.h"
#include "common/system_channel.h"
#include "win/win32_window.h"

#include <memory>
#include <string>
#include <vector>

namespace zo::host {

class MainWindow : public Win32Window {
public:
    explicit MainWindow(HostProject project);
    ~MainWindow() override;

protected:
    // False at the first step that fails; what was made until then is left to the destructor.
    bool OnCreate() override;
    void OnDestroy() override;
    LRESULT MessageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;

private:
    static void onFirstFrame(void* self);

    HostProject m_project;
    std::unique_ptr<EngineApi> m_api;
    // Null before OnCreate and after OnDestroy, which the methods take as the sign that there is
    // no engine to call.
    ZoViewController* m_controller = nullptr;
    // Owned here because the messenger gets only a raw pointer; it outlives the controller, which
    // the destructor's body destroys first.
    std::unique_ptr<SystemChannel> m_systemChannel;
};

} // namespace zo::host
