#pragma once

#include "http_message.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

#include <functional>
#include <optional>

namespace devserver {

// A small HTTP/1.1 server on the event loop: keep-alive, pipelined requests answered in
// order, Content-Length and chunked bodies, 100-continue, per-request body limits, delayed
// answers and dropped connections for fault injection.
//
// It stays responsive under clients that misbehave: a request head has a total deadline and a
// body a minimum rate, one address holds a bounded number of connections, pipelined requests
// wait while earlier answers sit unread, large downloads are produced as they are read, and a
// request can be refused from its head alone, before its body is read.
class HttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;
    // Largest body accepted for a request whose head has been read (path, headers).
    using BodyLimit = std::function<qint64(const HttpRequest&)>;
    // Looks at a request head before its body is read; an answer refuses the request (the
    // connection is then closed without reading the body).
    using HeadCheck = std::function<std::optional<HttpResponse>(const HttpRequest&)>;

    struct Limits {
        int maxHeadBytes = 32 * 1024;
        int idleTimeoutMs = 30000;
        int maxConnections = 256;
        // A request head must be whole within this time of its first byte.
        int headDeadlineMs = 10000;
        // After the grace time, a body must keep arriving at this average rate at least.
        qint64 minBodyBytesPerSec = 8 * 1024;
        int bodyGraceMs = 5000;
        int maxConnectionsPerPeer = 32;
        // Pipelined requests wait while more than this of earlier answers is still unsent.
        qint64 maxPendingOutput = 1 << 20;
        // How long a closing connection may take to hand over its last bytes.
        int closeLingerMs = 2000;
    };

    HttpServer(QString name, Handler handler, BodyLimit bodyLimit, QObject* parent = nullptr);
    HttpServer(QString name, Handler handler, BodyLimit bodyLimit, Limits limits,
               QObject* parent = nullptr);

    void setHeadCheck(HeadCheck check) { m_headCheck = std::move(check); }
    void setLimits(const Limits& limits) { m_limits = limits; }

    bool listen(const QHostAddress& address, quint16 port);
    QString errorString() const;
    quint16 port() const;
    QHostAddress address() const;
    const QString& name() const { return m_name; }

    const Handler& handler() const { return m_handler; }
    const BodyLimit& bodyLimit() const { return m_bodyLimit; }
    const HeadCheck& headCheck() const { return m_headCheck; }
    const Limits& limits() const { return m_limits; }

private:
    void onNewConnection();
    // A connection from `peer` has ended.
    void release(const QHostAddress& peer);

    QString m_name;
    Handler m_handler;
    BodyLimit m_bodyLimit;
    HeadCheck m_headCheck;
    Limits m_limits;
    QTcpServer m_server;
    int m_open = 0;
    QHash<QHostAddress, int> m_perPeer;
    friend class HttpConnection;
};

} // namespace devserver
