// The engine's C interface as the host reaches it: the application library is loaded at run
// time (so that a missing library is an orderly exit, not a loader error) and its entry
// points are looked up by name.
#pragma once

#include "zolvo/engine.h"

#include <memory>
#include <string>
#include <vector>

namespace zo::host {

// A loaded shared library; platform files implement it.
class DynamicLibrary {
public:
    virtual ~DynamicLibrary() = default;
    virtual void* symbol(const char* name) = 0;
    // Nothing when the file is missing or cannot be loaded.
    static std::unique_ptr<DynamicLibrary> open(const std::string& path);
};

// Where the engine finds its assets and the application, and the arguments it passes on.
struct HostProject {
    std::string assetsPath;
    std::string icuDataPath;
    std::string appLibraryPath;
    std::vector<std::string> arguments;
};

struct EngineApi {
    decltype(&zo_engine_create) engine_create = nullptr;
    decltype(&zo_engine_destroy) engine_destroy = nullptr;
    decltype(&zo_engine_get_messenger) engine_get_messenger = nullptr;
    decltype(&zo_engine_get_registrar) engine_get_registrar = nullptr;
    decltype(&zo_engine_set_next_frame_callback) engine_set_next_frame_callback = nullptr;
    decltype(&zo_engine_reload_system_fonts) engine_reload_system_fonts = nullptr;
    decltype(&zo_view_controller_create) view_controller_create = nullptr;
    decltype(&zo_view_controller_destroy) view_controller_destroy = nullptr;
    decltype(&zo_view_controller_get_engine) view_controller_get_engine = nullptr;
    decltype(&zo_view_controller_get_view) view_controller_get_view = nullptr;
    decltype(&zo_view_controller_force_redraw) view_controller_force_redraw = nullptr;
    decltype(&zo_view_get_native_handle) view_get_native_handle = nullptr;
    decltype(&zo_view_set_window_title) view_set_window_title = nullptr;
    decltype(&zo_view_set_window_geometry) view_set_window_geometry = nullptr;
    decltype(&zo_view_show_maximized) view_show_maximized = nullptr;
    decltype(&zo_view_get_dpi) view_get_dpi = nullptr;
    decltype(&zo_view_close) view_close = nullptr;
    decltype(&zo_run_message_loop) run_message_loop = nullptr;
    decltype(&zo_messenger_send_response) messenger_send_response = nullptr;
    decltype(&zo_messenger_set_handler) messenger_set_handler = nullptr;
#if defined(_WIN32)
    decltype(&zo_view_controller_handle_top_level_window_proc) handle_top_level_window_proc =
        nullptr;
#endif

    // Loads the library and every entry point; nothing when any is missing.
    static std::unique_ptr<EngineApi> load(const std::string& libraryPath);

    // Starts an engine for the project; null when it does not start.
    ZoEngine* startEngine(const HostProject& project) const;

private:
    std::unique_ptr<DynamicLibrary> m_library;
};

} // namespace zo::host
