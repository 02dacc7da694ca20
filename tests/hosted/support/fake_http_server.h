// A small HTTP/1.1 server on loopback for the client tests: each route answers with
// what its handler returns, optionally after a delay or by dropping the connection.
// It records every request it received.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <functional>
#include <utility>

class QTcpServer;
class QTcpSocket;

namespace zo::test {

struct FakeRequest {
    QByteArray method;
    QString path;
    QUrlQuery query;
    // Names in lower case.
    QHash<QByteArray, QByteArray> headers;
    QByteArray body;

    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    QJsonValue json() const;
};

struct FakeResponse {
    int status = 200;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
    std::chrono::milliseconds delay{0};
    // Close the connection without answering.
    bool drop = false;

    static FakeResponse json(int status, const QJsonValue& value);
    static FakeResponse text(int status, const QByteArray& body);
};

class FakeHttpServer : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<FakeResponse(const FakeRequest&)>;

    explicit FakeHttpServer(QObject* parent = nullptr);
    ~FakeHttpServer() override;

    // Listens on a free loopback port.
    bool listen();
    QUrl url() const;

    // Exact method and path (without the query). Later routes replace earlier ones.
    void route(const QByteArray& method, const QString& path, Handler handler);
    // Used when no route matches; 404 by default.
    void setFallback(Handler handler);

    const QList<FakeRequest>& requests() const { return m_requests; }
    int count(const QByteArray& method, const QString& path) const;
    void clearRequests() { m_requests.clear(); }

Q_SIGNALS:
    void received(const QByteArray& method, const QString& path);

private:
    void onConnection();
    void onReadable(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const FakeRequest& request);

    QTcpServer* m_server;
    QHash<QString, Handler> m_routes;
    Handler m_fallback;
    QList<FakeRequest> m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

} // namespace zo::test
