#pragma once

#include "http_message.h"

#include <QObject>
#include <QPointer>
#include <QTcpServer>

#include <functional>

namespace devserver {

// A small HTTP/1.1 server on the event loop: keep-alive, pipelined requests answered in
// order, Content-Length and chunked bodies, 100-continue, per-request body limits, delayed
// answers and dropped connections for fault injection.
class HttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;
    // Largest body accepted for a request whose head has been read (path, headers).
    using BodyLimit = std::function<qint64(const HttpRequest&)>;

    struct Limits {
        int maxHeadBytes = 32 * 1024;
        int idleTimeoutMs = 30000;
        int maxConnections = 256;
    };

    HttpServer(QString name, Handler handler, BodyLimit bodyLimit, QObject* parent = nullptr);
    HttpServer(QString name, Handler handler, BodyLimit bodyLimit, Limits limits,
               QObject* parent = nullptr);

    bool listen(const QHostAddress& address, quint16 port);
    QString errorString() const;
    quint16 port() const;
    QHostAddress address() const;
    const QString& name() const { return m_name; }

    const Handler& handler() const { return m_handler; }
    const BodyLimit& bodyLimit() const { return m_bodyLimit; }
    const Limits& limits() const { return m_limits; }

private:
    void onNewConnection();

    QString m_name;
    Handler m_handler;
    BodyLimit m_bodyLimit;
    Limits m_limits;
    QTcpServer m_server;
    int m_open = 0;
    friend class HttpConnection;
};

} // namespace devserver
