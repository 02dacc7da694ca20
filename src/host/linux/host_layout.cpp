/*
 * Probes for the application library to choose between two folder layouts, then builds the asset,
 * ICU and library paths from that choice.
 */
#include "linux/host_layout.h"

namespace zo::host {

HostProject projectFor(const std::filesystem::path& programFolder) {
    std::filesystem::path app = programFolder / "data";
    std::filesystem::path assets = app / "assets";
    std::error_code error;
    // With an error_code, a failed probe returns false instead of throwing, so it too selects the
    // installed layout.
    if (!std::filesystem::exists(app / "libapp.so", error)) {
        app = (programFolder / ZOLVO_INSTALLED_APP_DIR).lexically_normal();
        assets = (programFolder / ZOLVO_INSTALLED_ASSET_DIR).lexically_normal();
    }
    HostProject project;
    project.assetsPath = assets.string();
    project.icuDataPath = (app / "icudtl.dat").string();
    project.appLibraryPath = (app / "libapp.so").string();
    return project;
}

} // namespace zo::host
