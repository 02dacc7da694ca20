// Parsers of the /proc files the Linux probe reads, apart so that tests can feed them text.
#pragma once

#include "common/system_probe.h"

#include <string>

namespace zo::host {

std::optional<CpuTimes> parseProcStat(const std::string& text);
std::optional<MemoryStatus> parseProcMeminfo(const std::string& text);

} // namespace zo::host
