// A plug-in's heavy part as a library of its own in the plug-in's folder, loaded when it is
// first needed: the program imports only the small registration library at start, and the
// media framework, the WebRTC stack and their dependencies load once the studio asks for them.
#pragma once

#include <dlfcn.h>

#include <string>

namespace zo::platform {

// The entry point `symbol` of the library `fileName` that stands in the same folder as the
// library holding `anchor` (any function of the caller's). Null when the file cannot be loaded
// or lacks the symbol; a loaded library stays for the rest of the process.
inline void* symbolBeside(const void* anchor, const char* fileName, const char* symbol) {
    Dl_info info{};
    if (!dladdr(anchor, &info) || !info.dli_fname)
        return nullptr;
    std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + fileName;
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    return library ? dlsym(library, symbol) : nullptr;
}

} // namespace zo::platform
