// Runs under wine in the Windows cross build: the host's registrant registers the plug-ins
// this build makes, in their order, and each publishes a working service.
#include "common/plugin_registrant.h"
#include "connectivity.h"
#include "incoming_links.h"
#include "zolvo/plugin.h"

#include <windows.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A service with the function that frees it; main calls release on the service once the checks are
// over.
struct Published {
    void* service;
    void (*release)(void*);
};

// A registrar begins with the function table, as the engine's do.
struct FakeRegistrar {
    ZoRegistrarHeader header;
    std::string plugin;
};

// Held by pointer so that each registrar keeps its address when the vector grows, since plug-ins
// are given that address.
std::vector<std::unique_ptr<FakeRegistrar>> registrars;
// Kept beside the map because the map sorts its names and would lose the order of publication.
std::vector<std::string> publishedNames;
std::map<std::string, Published> services;

bool publish(ZoRegistrar* registrar, const char* name, void* service, void (*release)(void*)) {
    // A null argument or a name already taken is refused before anything is recorded, so both
    // containers hold a name at most once.
    if (!registrar || !name || !service || services.count(name))
        return false;
    publishedNames.emplace_back(name);
    services[name] = {service, release};
    return true;
}

// The first member gives the table's size. Only publish is filled in, so a plug-in registered here
// can publish a service and nothing more.
const ZoPluginFunctions functions{
    sizeof(ZoPluginFunctions), &publish, nullptr, nullptr, nullptr, nullptr, nullptr};

ZoRegistrar* registrarFor(ZoEngine*, const char* plugin) {
    registrars.push_back(std::make_unique<FakeRegistrar>(FakeRegistrar{{&functions}, plugin}));
    // The cast works because the header is the first member: the address of the FakeRegistrar is
    // also the address of its function table.
    return reinterpret_cast<ZoRegistrar*>(registrars.back().get());
}

int failures = 0;

void check(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAIL", what);
    failures += ok ? 0 : 1;
}

// Starts this program again with a link, as the system would for a second start, and keeps
// answering window messages until it has ended; its exit status.
DWORD startAgainWith(const wchar_t* link) {
    wchar_t path[MAX_PATH];
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    // The quotes keep a path with spaces in one piece. The link becomes the second argument, so
    // the new process sees argc equal to 2.
    std::wstring commandLine = std::wstring(L"\"") + path + L"\" " + link;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write to its command line, hence the mutable buffer from data().
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process))
        return DWORD(-1);
    const ULONGLONG deadline = ::GetTickCount64() + 30000;
    // Wakes when the process ends, when input arrives or after 200 ms; only the first ends the
    // loop early, and the deadline caps it at 30 seconds.
    while (::GetTickCount64() < deadline &&
           ::MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 200, QS_ALLINPUT) !=
               WAIT_OBJECT_0) {
        MSG message;
        // The queue is emptied before waiting again, because the wait does not wake for messages
        // that were already there at an earlier look.
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageW(&message);
    }
    // Stays nonzero if the status cannot be read. A process still running at the deadline reports
    // STILL_ACTIVE, also nonzero, so the caller's comparison with 0 fails.
    DWORD status = DWORD(-1);
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return status;
}

} // namespace

int main(int argc, char**) {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    zo::host::EngineApi api;
    api.engine_get_registrar = &registrarFor;
    // A second start that hands its link over has to end inside this call with status 0, because
    // the code after it returns 3 whenever there is an argument.
    const std::vector<std::string> names = zo::host::registerPlugins(api, nullptr);
    if (argc > 1) {
        // A second start whose link no running instance took.
        std::printf("FAIL: the second start was not handed over\n");
        return 3;
    }
    check(names == std::vector<std::string>{"zolvo_links", "zolvo_connectivity"},
          "links, then connectivity");
    check(publishedNames == std::vector<std::string>{zolvo::platform::kIncomingLinksService,
                                                     zolvo::platform::kConnectivityService},
          "each published its service");

    auto* links = static_cast<zolvo::platform::IncomingLinks*>(
        services[zolvo::platform::kIncomingLinksService].service);
    check(links && !links->initialLink(), "started without a link");
    std::vector<std::string> received;
    // Watching has to begin before the second start, since the link is delivered while
    // startAgainWith dispatches messages.
    if (links)
        links->watch([&received](const std::string& link) { received.push_back(link); });
    const DWORD second = startAgainWith(L"zolvo://offers/7");
    check(second == 0, "a second start with a link ends at once");
    check(received == std::vector<std::string>{"zolvo://offers/7"},
          "the running instance receives its link");
    auto* connectivity = static_cast<zolvo::platform::Connectivity*>(
        services[zolvo::platform::kConnectivityService].service);
    if (connectivity) {
        const int id = connectivity->watch([](zolvo::platform::Reach) {});
        // The reach is printed but not checked, as it depends on the machine's network.
        std::printf("connectivity: reach %d\n", int(connectivity->reach()));
        connectivity->unwatch(id);
    }
    check(connectivity != nullptr, "connectivity answers");

    // Services are released while COM is still initialised on this thread.
    for (auto& [name, published] : services)
        published.release(published.service);
    ::CoUninitialize();
    return failures == 0 ? 0 : 1;
}
