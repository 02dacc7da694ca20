/*
 * Loads a library from a UTF-8 path and looks up its symbols by name, with null for a file or
 * symbol that is not found.
 */
#include "common/engine_api.h"
#include "win/utils.h"

#include <windows.h>

namespace zo::host {

namespace {

class WindowsLibrary : public DynamicLibrary {
public:
    explicit WindowsLibrary(HMODULE module)
        : m_module(module) {}
    // The engine lives until exit; the library is never unloaded under it.
    void* symbol(const char* name) override {
        return reinterpret_cast<void*>(::GetProcAddress(m_module, name));
    }

private:
    HMODULE m_module;
};

} // namespace

std::unique_ptr<DynamicLibrary> DynamicLibrary::open(const std::string& path) {
    const std::wstring wide = utf16FromUtf8(path);
    if (::GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES)
        return nullptr;
    // The flag makes Windows search the library's own folder for the DLLs it depends on, in place
    // of the program's folder; it is meant for full paths.
    HMODULE module = ::LoadLibraryExW(wide.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module)
        return nullptr;
    return std::make_unique<WindowsLibrary>(module);
}

} // namespace zo::host
