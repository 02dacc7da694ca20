// Processor and memory figures from /proc.
#include "common/system_channel.h"
#include "linux/proc_readers.h"

#include <fstream>
#include <sstream>

namespace zo::host {

namespace {

// Reads to the end of the stream instead of asking for a size, as /proc files report a size of 0.
// A file that cannot be opened gives an empty text, which both parsers turn into no result.
std::string readFile(const char* path) {
    std::ifstream in(path);
    if (!in)
        return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ProcProbe : public SystemProbe {
public:
    std::optional<CpuTimes> cpuTimes() override { return parseProcStat(readFile("/proc/stat")); }
    std::optional<MemoryStatus> memory() override {
        return parseProcMeminfo(readFile("/proc/meminfo"));
    }
};

} // namespace

// Needs the summary line "cpu" first; a per-core label such as "cpu0" is refused. For "cpu 100 0
// 50 800 50 0 0 0" idle is 800 + 50 = 850 and total is 1000.
std::optional<CpuTimes> parseProcStat(const std::string& text) {
    std::istringstream in(text);
    std::string label;
    if (!(in >> label) || label != "cpu")
        return std::nullopt;
    // user nice system idle iowait irq softirq steal; guest time is already in user.
    std::uint64_t fields[8] = {};
    int read = 0;
    while (read < 8 && in >> fields[read])
        ++read;
    // The first four fields reach up to idle; later ones that are absent stay 0 and add nothing.
    if (read < 4)
        return std::nullopt;
    CpuTimes times;
    times.idle = fields[3] + fields[4];
    for (int i = 0; i < read; ++i)
        times.total += fields[i];
    return times;
}

std::optional<MemoryStatus> parseProcMeminfo(const std::string& text) {
    std::istringstream in(text);
    std::string key, unit;
    std::uint64_t value = 0;
    std::optional<std::uint64_t> total, available;
    while (in >> key >> value) {
        // Drops the rest of the line, with or without a "kB", so that the next key starts on a new
        // line.
        std::getline(in, unit);
        // The file counts in units of 1024 bytes: 16000 becomes 16384000.
        if (key == "MemTotal:")
            total = value * 1024;
        else if (key == "MemAvailable:")
            available = value * 1024;
    }
    if (!total || !available)
        return std::nullopt;
    return MemoryStatus{*total, *available};
}

std::unique_ptr<SystemProbe> createSystemProbe() {
    return std::make_unique<ProcProbe>();
}

} // namespace zo::host
