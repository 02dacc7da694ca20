#include "common/engine_api.h"

#include <dlfcn.h>

namespace zo::host {

namespace {

class PosixLibrary : public DynamicLibrary {
public:
    explicit PosixLibrary(void* handle)
        : m_handle(handle) {}
    // The engine lives until exit; the library is never unloaded under it.
    void* symbol(const char* name) override { return dlsym(m_handle, name); }

private:
    void* m_handle;
};

} // namespace

std::unique_ptr<DynamicLibrary> DynamicLibrary::open(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    return std::make_unique<PosixLibrary>(handle);
}

} // namespace zo::host
