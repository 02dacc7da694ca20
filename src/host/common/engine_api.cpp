/*
 * Fills a table of typed function pointers from a shared library and starts an engine through it.
 * The table is handed out only when every lookup has succeeded, and it then owns the library its
 * pointers lead into.
 */
#include "engine_api.h"

namespace zo::host {

std::unique_ptr<EngineApi> EngineApi::load(const std::string& libraryPath) {
    auto library = DynamicLibrary::open(libraryPath);
    if (!library)
        return nullptr;
    auto api = std::make_unique<EngineApi>();
    bool complete = true;
    // The cast takes its type from the slot, so the compiler cannot notice a name paired with the
    // wrong slot. One failed lookup keeps `complete` false, whatever the later ones find.
    auto bind = [&](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(library->symbol(name));
        complete = complete && slot != nullptr;
    };
    bind(api->engine_create, "zo_engine_create");
    bind(api->engine_destroy, "zo_engine_destroy");
    bind(api->engine_get_messenger, "zo_engine_get_messenger");
    bind(api->engine_get_registrar, "zo_engine_get_registrar");
    bind(api->engine_set_next_frame_callback, "zo_engine_set_next_frame_callback");
    bind(api->engine_reload_system_fonts, "zo_engine_reload_system_fonts");
    bind(api->view_controller_create, "zo_view_controller_create");
    bind(api->view_controller_destroy, "zo_view_controller_destroy");
    bind(api->view_controller_get_engine, "zo_view_controller_get_engine");
    bind(api->view_controller_get_view, "zo_view_controller_get_view");
    bind(api->view_controller_force_redraw, "zo_view_controller_force_redraw");
    bind(api->view_get_native_handle, "zo_view_get_native_handle");
    bind(api->view_set_window_title, "zo_view_set_window_title");
    bind(api->view_set_window_geometry, "zo_view_set_window_geometry");
    bind(api->view_show_maximized, "zo_view_show_maximized");
    bind(api->view_get_dpi, "zo_view_get_dpi");
    bind(api->view_close, "zo_view_close");
    bind(api->run_message_loop, "zo_run_message_loop");
    bind(api->messenger_send_response, "zo_messenger_send_response");
    bind(api->messenger_set_handler, "zo_messenger_set_handler");
#if defined(_WIN32)
    // Declared and exported on Windows only; requiring it elsewhere would make every load fail.
    bind(api->handle_top_level_window_proc, "zo_view_controller_handle_top_level_window_proc");
#endif
    if (!complete)
        return nullptr;
    // From here the library lives as long as the table; on the early return above, both are
    // released.
    api->m_library = std::move(library);
    return api;
}

ZoEngine* EngineApi::startEngine(const HostProject& project) const {
    // Holds pointers into the project's strings, not copies. They need to last only for the call
    // below, as the interface borrows its text arguments.
    std::vector<const char*> argv;
    for (const std::string& argument : project.arguments)
        argv.push_back(argument.c_str());
    ZoEngineProject settings{};
    settings.struct_size = sizeof(settings);
    settings.assets_path = project.assetsPath.c_str();
    settings.icu_data_path = project.icuDataPath.c_str();
    settings.aot_library_path = project.appLibraryPath.c_str();
    settings.entrypoint_argc = int(argv.size());
    settings.entrypoint_argv = argv.data();
    // The caller owns the engine and passes it to view_controller_create or engine_destroy.
    return engine_create(&settings);
}

} // namespace zo::host
