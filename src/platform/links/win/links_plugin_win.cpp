// The incoming-links plug-in on Windows, without the toolkit: the running instance keeps a
// message-only window; a start with a link while it runs sends the link to that window
// (WM_COPYDATA, UTF-8) and ends before the application has started anything.
#include "incoming_links.h"
#include "win/message_window.h"

#include "zolvo/plugin.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdlib>
#include <memory>

namespace {

using zolvo::platform::IncomingLinks;

constexpr wchar_t kWindowClass[] = L"ZolvoStudioIncomingLinks";
constexpr ULONG_PTR kLinkMessage = 0x5a4c4b31; // "ZLK1"

std::string utf8(const wchar_t* text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    std::string out(size_t(size - 1), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

std::vector<std::string> startArguments() {
    int count = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; argv && i < count; ++i)
        arguments.push_back(utf8(argv[i]));
    ::LocalFree(argv);
    return arguments;
}

class WindowLinks : public IncomingLinks {
public:
    explicit WindowLinks(std::optional<std::string> initial)
        : m_initial(std::move(initial)) {}
    ~WindowLinks() override { zolvo::platform::win::destroyMessageWindow(m_window); }

    std::optional<std::string> initialLink() const override { return m_initial; }
    int watch(Listener listener) override { return m_listeners.add(std::move(listener)); }
    void unwatch(int id) override { m_listeners.remove(id); }

    // The window later starts send their links to; false when it cannot be made.
    bool listen() {
        m_window =
            zolvo::platform::win::createMessageWindow(kWindowClass, &WindowLinks::procedure, this);
        return m_window != nullptr;
    }

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        if (message == WM_COPYDATA) {
            auto* self = zolvo::platform::win::ownerOf<WindowLinks>(window);
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
            if (!self || !data || data->dwData != kLinkMessage || !data->lpData)
                return FALSE;
            const std::string link(static_cast<const char*>(data->lpData), data->cbData);
            if (!zolvo::platform::isIncomingLink(link))
                return FALSE;
            self->m_listeners.notify(link);
            return TRUE;
        }
        return ::DefWindowProcW(window, message, wparam, lparam);
    }

    std::optional<std::string> m_initial;
    HWND m_window = nullptr;
    zolvo::platform::Listeners<const std::string&> m_listeners;
};

// True when a running instance took the link.
bool handOver(const std::string& link) {
    HWND running = ::FindWindowExW(HWND_MESSAGE, nullptr, kWindowClass, nullptr);
    if (!running)
        return false;
    COPYDATASTRUCT data{};
    data.dwData = kLinkMessage;
    data.cbData = DWORD(link.size());
    data.lpData = const_cast<char*>(link.data());
    DWORD_PTR result = FALSE;
    return ::SendMessageTimeoutW(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                 SMTO_ABORTIFHUNG, 2000, &result) &&
           result == TRUE;
}

void release(void* service) {
    delete static_cast<WindowLinks*>(static_cast<IncomingLinks*>(service));
}

} // namespace

extern "C" __declspec(dllexport) void zolvo_links_register_with_registrar(ZoRegistrar* registrar) {
    const std::optional<std::string> link = zolvo::platform::firstIncomingLink(startArguments());
    if (link && handOver(*link))
        ::ExitProcess(EXIT_SUCCESS);
    auto links = std::make_unique<WindowLinks>(link);
    // A running instance without a link keeps receiving them; this one only has its own.
    if (!::FindWindowExW(HWND_MESSAGE, nullptr, kWindowClass, nullptr))
        links->listen();
    WindowLinks* service = links.release();
    if (!zo_plugin_publish(registrar, zolvo::platform::kIncomingLinksService,
                           static_cast<IncomingLinks*>(service), release))
        delete service;
}
