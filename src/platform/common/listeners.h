// The listeners of a platform service, keyed by the id `watch` hands out.
#pragma once

#include <functional>
#include <map>
#include <utility>

namespace zolvo::platform {

template <typename... Args>
class Listeners {
public:
    using Listener = std::function<void(Args...)>;

    int add(Listener listener) {
        const int id = ++m_lastId;
        m_listeners.emplace(id, std::move(listener));
        return id;
    }
    void remove(int id) { m_listeners.erase(id); }
    bool empty() const { return m_listeners.empty(); }

    // A listener may remove itself (or others) while being called.
    void notify(const Args&... args) const {
        const auto copy = m_listeners;
        for (const auto& [id, listener] : copy) {
            if (m_listeners.count(id))
                listener(args...);
        }
    }

private:
    std::map<int, Listener> m_listeners;
    int m_lastId = 0;
};

} // namespace zolvo::platform
