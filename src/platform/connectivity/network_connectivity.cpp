/*
 * Turns the toolkit's reachability into Reach values, both on request and as change notices. The
 * constructor picks up the process-wide backend and connects its signal; from then on reach() asks
 * the backend afresh, while signals go through the same translation to the watchers. Without a
 * backend nothing is connected and reach() answers unknown.
 */
#include "network_connectivity.h"

#include <QNetworkInformation>

namespace zolvo::platform {

Reach reachFromToolkit(int qtReachability) {
    switch (QNetworkInformation::Reachability(qtReachability)) {
    case QNetworkInformation::Reachability::Disconnected:
        return Reach::offline;
    case QNetworkInformation::Reachability::Local:
    case QNetworkInformation::Reachability::Site:
        return Reach::local;
    case QNetworkInformation::Reachability::Online:
        return Reach::online;
    case QNetworkInformation::Reachability::Unknown:
        break;
    }
    // Also reached by a number outside the enumeration, since the int is cast unchecked.
    return Reach::unknown;
}

NetworkConnectivity::NetworkConnectivity(QObject* parent)
    : QObject(parent) {
    // The toolkit keeps one backend for the whole process; it is loaded once.
    if (QNetworkInformation::instance() ||
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        m_info = QNetworkInformation::instance();
    if (!m_info)
        return;
    connect(m_info, &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability r) {
                m_listeners.notify(reachFromToolkit(int(r)));
            });
}

Reach NetworkConnectivity::reach() const {
    return m_info ? reachFromToolkit(int(m_info->reachability())) : Reach::unknown;
}

} // namespace zolvo::platform
