/*
 * What a plug-in library needs from the engine, without linking the application library:
 * every registrar begins with a table of the engine functions a plug-in may call.
 *
 * A plug-in exports one registration entry point that takes the engine's registrar for it,
 * for example   void zolvo_url_launcher_register(ZoRegistrar* registrar);
 * and publishes its service objects with zo_plugin_publish. The service pointer must point
 * to the interface type that the service name documents.
 */
#ifndef ZOLVO_PLUGIN_H
#define ZOLVO_PLUGIN_H

#include "zolvo/engine.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
    size_t struct_size;
    bool (*publish)(ZoRegistrar* registrar, const char* service_name, void* service,
                    void (*release)(void* service));
    ZoMessenger* (*get_messenger)(ZoRegistrar* registrar);
    ZoView* (*get_view)(ZoRegistrar* registrar);
    bool (*messenger_send)(ZoMessenger* messenger, const char* channel, const uint8_t* message,
                           size_t size, ZoBinaryReply reply, void* user_data);
    bool (*messenger_send_response)(ZoMessenger* messenger, ZoResponseHandle* response,
                                    const uint8_t* data, size_t size);
    bool (*messenger_set_handler)(ZoMessenger* messenger, const char* channel,
                                  ZoMessageHandler handler, void* user_data);
} ZoPluginFunctions;

/* The first member of every registrar. */
typedef struct {
    const ZoPluginFunctions* functions;
} ZoRegistrarHeader;

static inline const ZoPluginFunctions* zo_plugin_functions(ZoRegistrar* registrar) {
    return registrar ? ((const ZoRegistrarHeader*)(const void*)registrar)->functions : NULL;
}

static inline bool zo_plugin_publish(ZoRegistrar* registrar, const char* service_name,
                                     void* service, void (*release)(void* service)) {
    const ZoPluginFunctions* f = zo_plugin_functions(registrar);
    return f && f->publish(registrar, service_name, service, release);
}

static inline ZoMessenger* zo_plugin_messenger(ZoRegistrar* registrar) {
    const ZoPluginFunctions* f = zo_plugin_functions(registrar);
    return f ? f->get_messenger(registrar) : NULL;
}

#ifdef __cplusplus
}
#endif

#endif /* ZOLVO_PLUGIN_H */
