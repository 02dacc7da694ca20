/*
 * Passes a link from a later start to the running instance. The later start calls handOver(),
 * which blocks through connecting, sending and confirmation; the running instance calls listen(),
 * after which accept() serves the senders and notifies the watchers. Both ends must agree on the
 * server name, the closing newline and the confirmation text.
 */
#include "local_link_relay.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace zolvo::platform {

namespace {
constexpr qint64 kMaxLine = 4097; // a link of at most 4096 bytes and its newline
const QByteArray kConfirmation = QByteArrayLiteral("ok\n");
} // namespace

QString LocalLinkRelay::defaultServerName() {
    const QString chosen = qEnvironmentVariable("ZOLVO_LINKS_SERVER");
    if (!chosen.isEmpty())
        return chosen;
    // The user id keeps accounts apart: user 1000 gets "zolvo-studio-links-1000".
    return QStringLiteral("zolvo-studio-links-") + QString::number(::getuid());
}

LocalLinkRelay::LocalLinkRelay(QString serverName, std::optional<std::string> initialLink,
                               QObject* parent)
    : QObject(parent)
    , m_serverName(std::move(serverName))
    , m_initial(std::move(initialLink)) {}

LocalLinkRelay::~LocalLinkRelay() = default;

bool LocalLinkRelay::handOver(const std::string& link, std::chrono::milliseconds timeout) const {
    if (!isIncomingLink(link))
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    // The limit applies to each wait below, not to their sum, so the whole call can take longer
    // than `timeout`.
    const int ms = int(timeout.count());
    if (!socket.waitForConnected(ms))
        return false;
    socket.write(QByteArray::fromStdString(link) + '\n');
    if (!socket.waitForBytesWritten(ms))
        return false;
    QByteArray answer;
    // The answer may come in pieces, such as "o" and then "k\n". A failed wait ends the loop, and
    // the short answer then fails the comparison.
    while (answer.size() < kConfirmation.size() && socket.waitForReadyRead(ms))
        answer += socket.readAll();
    return answer.startsWith(kConfirmation);
}

bool LocalLinkRelay::listen() {
    if (m_server)
        return true;
    {
        // Someone answering on the socket is a running instance: it keeps the links.
        QLocalSocket probe;
        probe.connectToServer(m_serverName);
        if (probe.waitForConnected(200))
            return false;
    }
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_serverName)) {
        // Only tried after the probe found nobody answering; removing the name earlier could cut
        // off a running instance.
        QLocalServer::removeServer(m_serverName);
        if (!server->listen(m_serverName)) {
            delete server;
            return false;
        }
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &LocalLinkRelay::accept);
    return true;
}

bool LocalLinkRelay::listening() const {
    return m_server && m_server->isListening();
}

void LocalLinkRelay::accept() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // An incomplete line stays in the socket's buffer until the next readyRead.
            if (!socket->canReadLine()) {
                // A sender that never ends its line is not kept waiting on.
                if (socket->bytesAvailable() >= kMaxLine)
                    socket->abort();
                return;
            }
            const QByteArray line = socket->readLine(kMaxLine).trimmed();
            const std::string link = line.toStdString();
            // Confirmed before the watchers run, so the sender does not wait on them.
            socket->write(kConfirmation);
            socket->flush();
            socket->disconnectFromServer();
            if (isIncomingLink(link))
                m_listeners.notify(link);
        });
    }
}

} // namespace zolvo::platform
