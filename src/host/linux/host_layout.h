// Where the Linux host finds the application library and its assets. In the build tree they
// stand beside the program (data/libapp.so, data/assets/, the plug-ins in lib/); an installed
// program finds them in its private folders under the installation prefix
// (lib/zolvo-studio/ and share/zolvo-studio/assets/), relative to its own folder, so that it
// runs from any prefix.
#pragma once

#include "common/engine_api.h"

#include <filesystem>

namespace zo::host {

// The project of the program in programFolder: the build tree's layout when its application
// library is there, otherwise the installed one (missing files are the engine's to report).
HostProject projectFor(const std::filesystem::path& programFolder);

} // namespace zo::host
