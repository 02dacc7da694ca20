// The incoming-links plug-in. A start with a link while another instance runs hands the link
// over and ends here, before the application has started anything.
#include "local_link_relay.h"

#include "zolvo/plugin.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace {

void release(void* service) {
    delete static_cast<zolvo::platform::LocalLinkRelay*>(
        static_cast<zolvo::platform::IncomingLinks*>(service));
}

std::vector<std::string> startArguments() {
    std::vector<std::string> arguments;
    const QStringList all = QCoreApplication::arguments();
    for (qsizetype i = 1; i < all.size(); ++i)
        arguments.push_back(all[i].toStdString());
    return arguments;
}

} // namespace

extern "C" __attribute__((visibility("default"))) void
zolvo_links_register_with_registrar(ZoRegistrar* registrar) {
    using zolvo::platform::LocalLinkRelay;
    const std::optional<std::string> link = zolvo::platform::firstIncomingLink(startArguments());
    auto* relay = new LocalLinkRelay(LocalLinkRelay::defaultServerName(), link);
    if (link && relay->handOver(*link)) {
        delete relay;
        std::fflush(nullptr);
        // Nothing of this start has run yet but the engine: the process ends without it.
        std::_Exit(EXIT_SUCCESS);
    }
    relay->listen();
    if (!zo_plugin_publish(registrar, zolvo::platform::kIncomingLinksService,
                           static_cast<zolvo::platform::IncomingLinks*>(relay), release))
        delete relay;
}
