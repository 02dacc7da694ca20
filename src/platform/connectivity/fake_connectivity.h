// A connectivity service that reports what a test sets.
#pragma once

#include "connectivity.h"

namespace zolvo::platform {

class FakeConnectivity : public Connectivity {
public:
    explicit FakeConnectivity(Reach reach = Reach::online)
        : m_reach(reach) {}

    Reach reach() const override { return m_reach; }
    int watch(Listener listener) override { return m_listeners.add(std::move(listener)); }
    void unwatch(int id) override { m_listeners.remove(id); }

    // Announces a change to the watchers (only a real one).
    void set(Reach reach) {
        if (reach == m_reach)
            return;
        m_reach = reach;
        m_listeners.notify(m_reach);
    }
    bool watched() const { return !m_listeners.empty(); }

private:
    Reach m_reach;
    Listeners<Reach> m_listeners;
};

} // namespace zolvo::platform
