// What the system channel reads from the computer, one implementation per platform.
#pragma once

#include <cstdint>
#include <optional>

namespace zo::host {

struct CpuTimes {
    // Both in the platform's own unit; only their differences matter.
    std::uint64_t idle = 0;
    std::uint64_t total = 0; // busy + idle
};

struct MemoryStatus {
    std::uint64_t totalBytes = 0;
    std::uint64_t availableBytes = 0;
};

class SystemProbe {
public:
    virtual ~SystemProbe() = default;
    virtual std::optional<CpuTimes> cpuTimes() = 0;
    virtual std::optional<MemoryStatus> memory() = 0;
};

} // namespace zo::host
