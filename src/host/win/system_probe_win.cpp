// Processor and memory figures from the system's times and memory status.
#include "common/system_channel.h"

#include <windows.h>

namespace zo::host {

namespace {

std::uint64_t ticks(const FILETIME& time) {
    return (std::uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

class WindowsProbe : public SystemProbe {
public:
    std::optional<CpuTimes> cpuTimes() override {
        FILETIME idle{}, kernel{}, user{};
        if (!::GetSystemTimes(&idle, &kernel, &user))
            return std::nullopt;
        // The kernel time includes the idle time.
        return CpuTimes{ticks(idle), ticks(kernel) + ticks(user)};
    }
    std::optional<MemoryStatus> memory() override {
        MEMORYSTATUSEX status{};
        status.dwLength = sizeof(status);
        if (!::GlobalMemoryStatusEx(&status))
            return std::nullopt;
        return MemoryStatus{status.ullTotalPhys, status.ullAvailPhys};
    }
};

} // namespace

std::unique_ptr<SystemProbe> createSystemProbe() {
    return std::make_unique<WindowsProbe>();
}

} // namespace zo::host
