/*
 * The embedding interface of the Zolvo UI engine: a C interface with opaque handles,
 * exported by the application library (data/libapp.so) and used by the host.
 *
 * Ownership, in one place:
 *  - zo_engine_create returns an engine the caller owns. Hand it to
 *    zo_view_controller_create (which takes ownership) or free it with
 *    zo_engine_destroy.
 *  - A view controller owns its engine and its view; zo_view_controller_destroy frees all
 *    three. Messengers, registrars and views are owned by their engine or view controller
 *    and stay valid until it is destroyed; never free them.
 *  - Every text argument is UTF-8 and only borrowed for the duration of the call.
 *  - Message bytes passed to a handler or a reply callback are valid only during that call.
 *  - Every response handle given to a message handler must be answered exactly once with
 *    zo_messenger_send_response (an empty response means "not handled").
 *
 * Every entry point checks its arguments: a NULL handle or a missing required argument makes
 * it fail (NULL, false or no effect) instead of crashing. All calls belong to the thread that
 * created the engine.
 */
#ifndef ZOLVO_ENGINE_H
#define ZOLVO_ENGINE_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(ZOLVO_ENGINE_BUILDING)
#define ZO_ENGINE_EXPORT __declspec(dllexport)
#else
#define ZO_ENGINE_EXPORT __declspec(dllimport)
#endif
#else
#define ZO_ENGINE_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ZoEngine ZoEngine;
typedef struct ZoViewController ZoViewController;
typedef struct ZoView ZoView;
typedef struct ZoMessenger ZoMessenger;
typedef struct ZoRegistrar ZoRegistrar;
typedef struct ZoResponseHandle ZoResponseHandle;

/* What an engine is made from. */
typedef struct {
    size_t struct_size;           /* sizeof(ZoEngineProject) */
    const char* assets_path;      /* the asset folder (fonts, images); must exist */
    const char* icu_data_path;    /* optional; text data of the engine, may be NULL */
    const char* aot_library_path; /* the application library whose entry point is run */
    int entrypoint_argc;          /* the application's arguments (it may ignore them) */
    const char* const* entrypoint_argv;
} ZoEngineProject;

/* Creates an engine. NULL when the project is incomplete, the asset folder is missing or the
 * application library or its entry point cannot be loaded. The caller owns the result. */
ZO_ENGINE_EXPORT ZoEngine* zo_engine_create(const ZoEngineProject* project);
/* Frees an engine that no view controller owns. False for NULL. */
ZO_ENGINE_EXPORT bool zo_engine_destroy(ZoEngine* engine);
/* The engine's binary messenger (owned by the engine). */
ZO_ENGINE_EXPORT ZoMessenger* zo_engine_get_messenger(ZoEngine* engine);
/* The registrar for one plug-in, created on first request (owned by the engine). */
ZO_ENGINE_EXPORT ZoRegistrar* zo_engine_get_registrar(ZoEngine* engine, const char* plugin_name);
/* Calls `callback` once, after the next frame has been drawn. Replaces an earlier one. */
ZO_ENGINE_EXPORT void zo_engine_set_next_frame_callback(ZoEngine* engine,
                                                        void (*callback)(void* user_data),
                                                        void* user_data);
/* Makes the engine pick up fonts installed or removed while it runs. */
ZO_ENGINE_EXPORT void zo_engine_reload_system_fonts(ZoEngine* engine);

/* Creates a view of the given logical size for the engine and starts the application in it.
 * Takes ownership of the engine (also on failure, when it is freed). NULL on failure. */
ZO_ENGINE_EXPORT ZoViewController* zo_view_controller_create(int width, int height,
                                                             ZoEngine* engine);
ZO_ENGINE_EXPORT void zo_view_controller_destroy(ZoViewController* controller);
ZO_ENGINE_EXPORT ZoEngine* zo_view_controller_get_engine(ZoViewController* controller);
ZO_ENGINE_EXPORT ZoView* zo_view_controller_get_view(ZoViewController* controller);
/* Schedules a frame even when nothing changed, so that a first frame always comes. */
ZO_ENGINE_EXPORT void zo_view_controller_force_redraw(ZoViewController* controller);
/* The native window of the view (an X11 window id or an HWND); 0 when it has none. */
ZO_ENGINE_EXPORT intptr_t zo_view_get_native_handle(ZoView* view);

#if defined(_WIN32)
/* Offers a message of the host's top-level window to the view first. True when the view
 * consumed it; `result` then holds the value the window procedure returns. */
ZO_ENGINE_EXPORT bool
zo_view_controller_handle_top_level_window_proc(ZoViewController* controller, void* hwnd,
                                                unsigned int message, uintptr_t wparam,
                                                intptr_t lparam, intptr_t* result);
#endif

/* Window operations for hosts that do not bring a window of their own: on such platforms
 * the view is itself the top-level window and the host drives it through these. */
ZO_ENGINE_EXPORT void zo_view_set_window_title(ZoView* view, const char* title);
/* Position and size in logical pixels. */
ZO_ENGINE_EXPORT void zo_view_set_window_geometry(ZoView* view, int x, int y, int width,
                                                  int height);
ZO_ENGINE_EXPORT void zo_view_show_maximized(ZoView* view);
/* The monitor scale of the view's screen as dots per inch (96 = 100 %). */
ZO_ENGINE_EXPORT int zo_view_get_dpi(ZoView* view);
/* Calls `callback` when the user closes the window (before it is destroyed). */
ZO_ENGINE_EXPORT void zo_view_set_close_callback(ZoView* view, void (*callback)(void* user_data),
                                                 void* user_data);
/* Closes the top-level window as if the user had closed it, on the engine's next turn.
 * The one entry point that may be called from any thread. */
ZO_ENGINE_EXPORT void zo_view_close(ZoView* view);

/* Runs the engine's event loop until zo_quit_message_loop is called or, with
 * quit_on_close, the last window closes. Returns the exit status. */
ZO_ENGINE_EXPORT int zo_run_message_loop(bool quit_on_close);
ZO_ENGINE_EXPORT void zo_quit_message_loop(int status);

/* Binary messages on named channels. */
typedef void (*ZoBinaryReply)(const uint8_t* data, size_t size, void* user_data);
typedef void (*ZoMessageHandler)(ZoMessenger* messenger, const char* channel,
                                 const uint8_t* message, size_t size, ZoResponseHandle* response,
                                 void* user_data);

/* Sends a message; `reply` (optional) is called once with the answer, which is empty when
 * nobody handles the channel. False when the arguments are invalid. */
ZO_ENGINE_EXPORT bool zo_messenger_send(ZoMessenger* messenger, const char* channel,
                                        const uint8_t* message, size_t size, ZoBinaryReply reply,
                                        void* user_data);
/* Answers a message; consumes the handle. */
ZO_ENGINE_EXPORT bool zo_messenger_send_response(ZoMessenger* messenger, ZoResponseHandle* response,
                                                 const uint8_t* data, size_t size);
/* Sets (or, with a NULL handler, removes) the handler of a channel. */
ZO_ENGINE_EXPORT bool zo_messenger_set_handler(ZoMessenger* messenger, const char* channel,
                                               ZoMessageHandler handler, void* user_data);

/* Plug-in registrars. */
ZO_ENGINE_EXPORT ZoMessenger* zo_registrar_get_messenger(ZoRegistrar* registrar);
ZO_ENGINE_EXPORT ZoView* zo_registrar_get_view(ZoRegistrar* registrar);
/* Publishes a service object of the plug-in under a name the application looks up. The engine
 * calls `release` (optional) on it when the engine is destroyed. False when the name is taken. */
ZO_ENGINE_EXPORT bool zo_registrar_publish(ZoRegistrar* registrar, const char* service_name,
                                           void* service, void (*release)(void* service));

#ifdef __cplusplus
}
#endif

#endif /* ZOLVO_ENGINE_H */
