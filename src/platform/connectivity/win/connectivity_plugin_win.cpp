// The connectivity plug-in on Windows, without the toolkit: the system's network list
// manager, asked every few seconds on the UI thread (a timer of a message-only window).
#include "connectivity.h"
#include "win/message_window.h"

#include "zolvo/plugin.h"

#include <windows.h>

#include <netlistmgr.h>

namespace {

using zolvo::platform::Connectivity;
using zolvo::platform::Reach;

constexpr UINT kPollMs = 5000;
constexpr UINT_PTR kTimer = 1;
constexpr wchar_t kWindowClass[] = L"ZolvoStudioConnectivity";

Reach reachOf(NLM_CONNECTIVITY flags) {
    // Internet on either IP version is enough: IPv4 local with IPv6 internet counts as online, so
    // this test must come before the local one.
    if (flags & (NLM_CONNECTIVITY_IPV4_INTERNET | NLM_CONNECTIVITY_IPV6_INTERNET))
        return Reach::online;
    if (flags & (NLM_CONNECTIVITY_IPV4_LOCALNETWORK | NLM_CONNECTIVITY_IPV6_LOCALNETWORK |
                 NLM_CONNECTIVITY_IPV4_SUBNET | NLM_CONNECTIVITY_IPV6_SUBNET))
        return Reach::local;
    // Left over are DISCONNECTED, which is 0, and the flags for a network without traffic.
    return Reach::offline;
}

class NetworkListConnectivity : public Connectivity {
public:
    NetworkListConnectivity() {
        // COM must already be initialised on this thread, as nothing here does it. On failure the
        // service still exists but reports unknown.
        if (FAILED(::CoCreateInstance(CLSID_NetworkListManager, nullptr, CLSCTX_ALL,
                                      IID_INetworkListManager,
                                      reinterpret_cast<void**>(&m_manager))))
            m_manager = nullptr;
        // Taken before the timer starts, so the first tick announces only a change since
        // construction and not the step from the initial unknown.
        m_last = read();
        if (!m_manager)
            return;
        m_window = zolvo::platform::win::createMessageWindow(
            kWindowClass, &NetworkListConnectivity::procedure, this);
        if (m_window)
            ::SetTimer(m_window, kTimer, kPollMs, nullptr);
    }
    ~NetworkListConnectivity() override {
        // Timer and window go first, because a tick calls read(), which uses the manager released
        // below.
        if (m_window)
            ::KillTimer(m_window, kTimer);
        zolvo::platform::win::destroyMessageWindow(m_window);
        if (m_manager)
            m_manager->Release();
    }

    // Asks the system at each call and leaves m_last alone, so it can be ahead of what the
    // watchers were last told by about one poll.
    Reach reach() const override { return read(); }
    int watch(Listener listener) override { return m_listeners.add(std::move(listener)); }
    void unwatch(int id) override { m_listeners.remove(id); }

private:
    Reach read() const {
        NLM_CONNECTIVITY flags = NLM_CONNECTIVITY_DISCONNECTED;
        // A failed query is unknown rather than offline; between two good polls it counts as a
        // change and is announced.
        if (!m_manager || FAILED(m_manager->GetConnectivity(&flags)))
            return Reach::unknown;
        return reachOf(flags);
    }

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        auto* self = zolvo::platform::win::ownerOf<NetworkListConnectivity>(window);
        if (message != WM_TIMER || !self)
            return ::DefWindowProcW(window, message, wparam, lparam);
        const Reach now = self->read();
        if (now != self->m_last) {
            // Stored before notifying, so a tick that runs inside a listener compares with the new
            // value and does not announce it twice.
            self->m_last = now;
            self->m_listeners.notify(now);
        }
        return 0;
    }

    INetworkListManager* m_manager = nullptr;
    HWND m_window = nullptr;
    Reach m_last = Reach::unknown;
    zolvo::platform::Listeners<Reach> m_listeners;
};

void release(void* service) {
    delete static_cast<NetworkListConnectivity*>(static_cast<Connectivity*>(service));
}

} // namespace

extern "C" __declspec(dllexport) void zolvo_connectivity_register_with_registrar(
    ZoRegistrar* registrar) {
    auto* connectivity = new NetworkListConnectivity;
    if (!zo_plugin_publish(registrar, zolvo::platform::kConnectivityService,
                           static_cast<Connectivity*>(connectivity), release))
        delete connectivity;
}
