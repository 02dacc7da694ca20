// A message-only window for a Windows plug-in: it receives messages on the UI thread (the
// host's message loop) and finds its owner in the window's user data.
#pragma once

#include <windows.h>

namespace zolvo::platform::win {

// Registers `className` with `procedure` (once per process is enough; later calls fail
// harmlessly) and makes the window; null when it cannot be made.
inline HWND createMessageWindow(const wchar_t* className, WNDPROC procedure, void* owner) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    ::RegisterClassW(&windowClass);
    HWND window = ::CreateWindowExW(0, className, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    windowClass.hInstance, nullptr);
    if (window)
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
    return window;
}

template <typename Owner>
Owner* ownerOf(HWND window) {
    return reinterpret_cast<Owner*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Forgets the owner first, so that no message reaches it while the window goes.
inline void destroyMessageWindow(HWND window) {
    if (!window)
        return;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    ::DestroyWindow(window);
}

} // namespace zolvo::platform::win
