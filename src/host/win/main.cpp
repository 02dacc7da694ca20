// zolvo_studio on Windows: the console, COM for the camera controls, the main window with
// the engine, and the message loop.
#include "win/main_window.h"
#include "win/utils.h"

#include <windows.h>

#include <objbase.h>

#include <cstdlib>

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
    // The engine's log goes to the console of the prompt that started us, or to a new one
    // when a debugger runs us.
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::IsDebuggerPresent())
        zo::host::createAndAttachConsole();

    // The camera controls of the system channel need a single-threaded apartment.
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    wchar_t path[MAX_PATH * 4];
    const DWORD length = ::GetModuleFileNameW(nullptr, path, DWORD(std::size(path)));
    std::wstring folder(path, length);
    folder = folder.substr(0, folder.find_last_of(L"\\/"));
    const std::string data = zo::host::utf8FromUtf16(folder.c_str()) + "\\data";

    zo::host::HostProject project;
    project.assetsPath = data + "\\assets";
    project.icuDataPath = data + "\\icudtl.dat";
    project.appLibraryPath = data + "\\app.so";
    project.arguments = zo::host::commandLineArguments();

    zo::host::MainWindow window(project);
    if (!window.Create(L"Zolvo Studio", {10, 10}, {1280, 760}))
        return EXIT_FAILURE;
    window.SetQuitOnClose(true);

    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }

    ::CoUninitialize();
    return EXIT_SUCCESS;
}
