// Incoming links on one computer account: the first running instance listens on a local
// socket; a later start with a link hands the link to it over that socket (one line of UTF-8,
// answered "ok") and then ends instead of opening a second window.
#pragma once

#include "incoming_links.h"

#include <QObject>
#include <QString>

#include <chrono>

class QLocalServer;

namespace zolvo::platform {

class LocalLinkRelay : public QObject, public IncomingLinks {
    Q_OBJECT
public:
    // The socket of this computer account's running instance; ZOLVO_LINKS_SERVER, when set,
    // names another one (tests run beside a real studio).
    static QString defaultServerName();

    LocalLinkRelay(QString serverName, std::optional<std::string> initialLink,
                   QObject* parent = nullptr);
    ~LocalLinkRelay() override;

    std::optional<std::string> initialLink() const override { return m_initial; }
    int watch(Listener listener) override { return m_listeners.add(std::move(listener)); }
    void unwatch(int id) override { m_listeners.remove(id); }

    // Gives `link` to the running instance and waits for its answer; false when no instance
    // listens or it did not confirm in time. Blocks: meant for the start, before the event
    // loop runs.
    bool handOver(const std::string& link,
                  std::chrono::milliseconds timeout = std::chrono::milliseconds(2000)) const;
    // Starts listening for later starts unless another instance already does; a socket left
    // behind by an instance that crashed is replaced.
    bool listen();
    bool listening() const;

private:
    void accept();

    QString m_serverName;
    std::optional<std::string> m_initial;
    QLocalServer* m_server = nullptr;
    Listeners<const std::string&> m_listeners;
};

} // namespace zolvo::platform
