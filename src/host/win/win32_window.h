// A plain top-level window that scales itself to its monitor, follows the system's light
// or dark title bar, and hosts one child window as its content.
#pragma once

#include <windows.h>

#include <string>

namespace zo::host {

class Win32Window {
public:
    struct Point {
        int x;
        int y;
    };
    struct Size {
        int width;
        int height;
    };

    Win32Window() = default;
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the window (hidden) at `origin` with `size`, both in logical pixels scaled by
    // the DPI of the nearest monitor. False when creation or OnCreate fails.
    bool Create(const std::wstring& title, const Point& origin, const Size& size);
    bool ShowMaximized();
    void Destroy();
    void SetChildContent(HWND content);
    HWND GetHandle() const { return m_window; }
    void SetQuitOnClose(bool quit) { m_quitOnClose = quit; }
    RECT GetClientArea() const;

protected:
    virtual LRESULT MessageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    virtual bool OnCreate() { return true; }
    virtual void OnDestroy() {}

private:
    static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    static Win32Window* FromHandle(HWND window);
    void UpdateTitleBarTheme();

    HWND m_window = nullptr;
    HWND m_child = nullptr;
    bool m_quitOnClose = false;
};

} // namespace zo::host
