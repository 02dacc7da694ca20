/*
 * Connects the system channel to the engine's messenger: each message goes to the channel object,
 * and its encoded answer is sent back within the same callback.
 */
#include "common/system_channel_binding.h"

namespace zo::host {

namespace {

struct Binding {
    const EngineApi* api;
    SystemChannel* channel;
};

void onMessage(ZoMessenger* messenger, const char*, const uint8_t* message, size_t size,
               ZoResponseHandle* response, void* userData) {
    auto* binding = static_cast<Binding*>(userData);
    const Bytes answer = binding->channel->handleMessage(message, size);
    binding->api->messenger_send_response(messenger, response, answer.data(), answer.size());
}

} // namespace

bool bindSystemChannel(const EngineApi& api, ZoMessenger* messenger, SystemChannel* channel) {
    // One binding per channel object, alive as long as the process.
    static Binding binding;
    // Only addresses are kept, so `api` and `channel` must outlive the handler.
    binding = {&api, channel};
    return api.messenger_set_handler(messenger, kSystemChannel, onMessage, &binding);
}

} // namespace zo::host
