// Incoming links that a test hands in.
#pragma once

#include "incoming_links.h"

namespace zolvo::platform {

class FakeIncomingLinks : public IncomingLinks {
public:
    explicit FakeIncomingLinks(std::optional<std::string> initial = std::nullopt)
        : m_initial(std::move(initial)) {}

    std::optional<std::string> initialLink() const override { return m_initial; }
    int watch(Listener listener) override { return m_listeners.add(std::move(listener)); }
    void unwatch(int id) override { m_listeners.remove(id); }

    // As if a second start had handed `link` over.
    void receive(const std::string& link) { m_listeners.notify(link); }
    bool watched() const { return !m_listeners.empty(); }

private:
    std::optional<std::string> m_initial;
    Listeners<const std::string&> m_listeners;
};

} // namespace zolvo::platform
