// Connectivity from the toolkit's network information (NetworkManager on Linux, the network
// list manager on Windows). Without a backend for this system the reach stays unknown.
#pragma once

#include "connectivity.h"

#include <QNetworkInformation>
#include <QObject>
#include <QPointer>

namespace zolvo::platform {

// The toolkit's reachability in our terms: disconnected is offline, local and site are
// local, online is online, anything else unknown.
Reach reachFromToolkit(int qtReachability);

class NetworkConnectivity : public QObject, public Connectivity {
    Q_OBJECT
public:
    explicit NetworkConnectivity(QObject* parent = nullptr);

    Reach reach() const override;
    int watch(Listener listener) override { return m_listeners.add(std::move(listener)); }
    void unwatch(int id) override { m_listeners.remove(id); }

    // Whether the system gave the toolkit a backend to ask.
    bool hasBackend() const { return m_info != nullptr; }

private:
    QPointer<QNetworkInformation> m_info;
    Listeners<Reach> m_listeners;
};

} // namespace zolvo::platform
