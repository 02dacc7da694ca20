/*
 * Creates a top-level window and routes its messages to the object that owns it. Create passes the
 * object to the system, the window procedure stores it in the window during WM_NCCREATE, and later
 * messages go to the virtual MessageHandler. The handle is therefore already set when
 * CreateWindowW returns. Teardown can start in Destroy or with a WM_DESTROY from the system, and
 * both paths set the handle to null so that activeWindows goes down once per window.
 */
#include "win/win32_window.h"

#include <dwmapi.h>

namespace zo::host {

namespace {

constexpr const wchar_t kClassName[] = L"ZOLVO_STUDIO_WINDOW";
constexpr int kIconId = 101;
// Not in every SDK's headers yet.
constexpr DWORD kUseImmersiveDarkMode = 20;
constexpr const wchar_t kThemeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t kLightThemeValue[] = L"AppsUseLightTheme";

int activeWindows = 0;

// The test for a count above 0 keeps an unmatched call from taking it negative, which would make
// Create skip the registration.
void releaseWindowClass() {
    if (activeWindows > 0 && --activeWindows == 0)
        ::UnregisterClassW(kClassName, ::GetModuleHandleW(nullptr));
}

// The class is registered with the first window and unregistered with the last.
const wchar_t* windowClass() {
    return kClassName;
}

UINT dpiOfMonitor(HMONITOR monitor) {
    using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    // Looked up at run time and only once, so the program still starts on a system without this
    // function. The library stays loaded, which keeps the pointer valid.
    static const auto getDpi = [] {
        HMODULE shcore = ::LoadLibraryW(L"Shcore.dll");
        return shcore ? reinterpret_cast<GetDpiForMonitorFn>(
                            reinterpret_cast<void*>(::GetProcAddress(shcore, "GetDpiForMonitor")))
                      : nullptr;
    }();
    UINT x = 96, y = 96;
    if (getDpi && SUCCEEDED(getDpi(monitor, 0 /* effective DPI */, &x, &y)))
        return x;
    return 96;
}

// The fraction is cut off: at 120 DPI the factor is 1.25, and 101 becomes 126.
int scale(int value, double factor) {
    return static_cast<int>(value * factor);
}

// Turns on scaling of the title bar and borders where the system offers it.
void enableNonClientDpiScaling(HWND window) {
    using EnableFn = BOOL(WINAPI*)(HWND);
    HMODULE user32 = ::GetModuleHandleW(L"User32.dll");
    if (!user32)
        return;
    if (auto enable = reinterpret_cast<EnableFn>(
            reinterpret_cast<void*>(::GetProcAddress(user32, "EnableNonClientDpiScaling"))))
        enable(window);
}

} // namespace

// The derived part is already gone here, so Destroy reaches the empty OnDestroy of this class and
// not an override.
Win32Window::~Win32Window() {
    Destroy();
}

bool Win32Window::Create(const std::wstring& title, const Point& origin, const Size& size) {
    Destroy();
    if (activeWindows == 0) {
        WNDCLASSW wc{};
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = windowClass();
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.hIcon = ::LoadIconW(wc.hInstance, MAKEINTRESOURCEW(kIconId));
        wc.lpfnWndProc = &Win32Window::WndProc;
        ::RegisterClassW(&wc);
    }
    const POINT target{origin.x, origin.y};
    const HMONITOR monitor = ::MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    // 96 DPI means factor 1. At 144 DPI the factor is 1.5, and a width of 1280 becomes 1920.
    const double factor = dpiOfMonitor(monitor) / 96.0;

    HWND window = ::CreateWindowW(windowClass(), title.c_str(), WS_OVERLAPPEDWINDOW,
                                  scale(origin.x, factor), scale(origin.y, factor),
                                  scale(size.width, factor), scale(size.height, factor), nullptr,
                                  nullptr, ::GetModuleHandleW(nullptr), this);
    if (!window)
        return false;
    ++activeWindows;
    UpdateTitleBarTheme();
    // The handle is live at this point, so an override can already attach its child content.
    if (!OnCreate()) {
        Destroy();
        return false;
    }
    return true;
}

bool Win32Window::ShowMaximized() {
    return ::ShowWindow(m_window, SW_SHOWMAXIMIZED);
}

LRESULT CALLBACK Win32Window::WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        auto* self = static_cast<Win32Window*>(create->lpCreateParams);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->m_window = window;
        enableNonClientDpiScaling(window);
    } else if (Win32Window* self = FromHandle(window)) {
        return self->MessageHandler(window, message, wparam, lparam);
    }
    // WM_NCCREATE ends here too, since a FALSE result from it would stop the creation. Messages
    // that arrive before it find no object and get the default handling.
    return ::DefWindowProcW(window, message, wparam, lparam);
}

Win32Window* Win32Window::FromHandle(HWND window) {
    return reinterpret_cast<Win32Window*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT Win32Window::MessageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_DESTROY:
        // Child windows are destroyed along with their parent, so the handle must not be used
        // again.
        m_child = nullptr;
        OnDestroy();
        // Null when Destroy began the teardown and has already lowered the count.
        if (m_window) {
            m_window = nullptr;
            releaseWindowClass();
        }
        if (m_quitOnClose)
            ::PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED: {
        // The system proposes this rectangle for the new DPI in physical pixels, so scale() is not
        // applied again.
        const auto* suggested = reinterpret_cast<RECT*>(lparam);
        ::SetWindowPos(window, nullptr, suggested->left, suggested->top,
                       suggested->right - suggested->left, suggested->bottom - suggested->top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE: {
        const RECT area = GetClientArea();
        if (m_child)
            ::MoveWindow(m_child, area.left, area.top, area.right - area.left,
                         area.bottom - area.top, TRUE);
        return 0;
    }
    case WM_ACTIVATE:
        if (m_child)
            ::SetFocus(m_child);
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        UpdateTitleBarTheme();
        return 0;
    default:
        return ::DefWindowProcW(window, message, wparam, lparam);
    }
}

// OnDestroy runs here even without a window, and again from WM_DESTROY when there is one, so an
// override must bear repeated calls.
void Win32Window::Destroy() {
    OnDestroy();
    if (m_window) {
        HWND window = m_window;
        // Cleared first, because DestroyWindow sends WM_DESTROY before it returns.
        m_window = nullptr;
        releaseWindowClass();
        ::DestroyWindow(window);
    }
}

void Win32Window::SetChildContent(HWND content) {
    m_child = content;
    ::SetParent(content, m_window);
    const RECT area = GetClientArea();
    ::MoveWindow(content, area.left, area.top, area.right - area.left, area.bottom - area.top,
                 TRUE);
    ::SetFocus(m_child);
}

RECT Win32Window::GetClientArea() const {
    RECT area{};
    ::GetClientRect(m_window, &area);
    return area;
}

void Win32Window::UpdateTitleBarTheme() {
    DWORD light = 1;
    DWORD size = sizeof(light);
    if (::RegGetValueW(HKEY_CURRENT_USER, kThemeKey, kLightThemeValue, RRF_RT_REG_DWORD, nullptr,
                       &light, &size) != ERROR_SUCCESS)
        return; // unknown: leave the title bar as it is
    // The registry value is 1 for light applications and 0 for dark ones.
    const BOOL dark = light == 0;
    ::DwmSetWindowAttribute(m_window, kUseImmersiveDarkMode, &dark, sizeof(dark));
}

} // namespace zo::host
