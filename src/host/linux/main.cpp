// zolvo_studio on Linux: opens the window, starts the engine with the application library,
// registers the plug-ins and the system channel, and runs until the window closes.
#include "linux/host_layout.h"
#include "linux/main_window.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <malloc.h>
#include <pthread.h>
#include <thread>

namespace {

std::filesystem::path executableFolder() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path() : self.parent_path();
}

} // namespace

int main(int argc, char** argv) {
    // Hours on air pass millions of large media buffers through the allocator. Left to itself,
    // glibc raises its mmap threshold after each large free, and from then on those buffers
    // come from the media threads' arenas, which fragment and keep what was freed: the
    // studio's memory grows for as long as it is on air. A fixed threshold keeps large
    // buffers in mappings of their own, returned to the system when freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);

    // A termination request closes the window like the user would, so that everything is
    // released in order. Block the signals here (threads started later inherit the mask)
    // and wait for them on a thread of our own.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    zo::host::HostProject project = zo::host::projectFor(executableFolder());
    for (int i = 1; i < argc; ++i)
        project.arguments.emplace_back(argv[i]);

    zo::host::MainWindow window(project);
    if (!window.create("Zolvo Studio", 10, 10, 1280, 760))
        return 1;

    std::thread([&window, stopSignals] {
        int signal = 0;
        if (sigwait(&stopSignals, &signal) == 0)
            window.requestClose();
    }).detach();

    window.run(true);
    return 0;
}
