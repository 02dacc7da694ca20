/*
 * Answers HTTP requests from client tests on a loopback socket, driven by the Qt event loop. Bytes
 * from each socket gather in m_buffers until a request is complete; onReadable then parses and
 * records it, emits received and hands it to answer. There the handler of the matching route, or
 * the fallback, runs at once, and only the sending waits for the response's delay. A request is
 * therefore on record before its client sees a reply.
 */
#include "fake_http_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace zo::test {

// An empty body, malformed JSON or a bare scalar gives a null value, so a handler that calls
// toObject() on it gets an empty object.
QJsonValue FakeRequest::json() const {
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (doc.isObject()) {
        return doc.object();
    }
    if (doc.isArray()) {
        return doc.array();
    }
    return {};
}

FakeResponse FakeResponse::json(int status, const QJsonValue& value) {
    FakeResponse r;
    r.status = status;
    if (value.isObject()) {
        r.body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    } else if (value.isArray()) {
        r.body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    } else {
        // Scalars: wrap and strip the brackets.
        const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        // A JSON document has an array or object at its top. The number 5 is written as "[5]", and
        // taking size - 2 = 1 byte from position 1 leaves "5".
        r.body = wrapped.mid(1, wrapped.size() - 2);
    }
    r.headers.append(std::make_pair(QByteArray("Content-Type"), QByteArray("application/json")));
    return r;
}

FakeResponse FakeResponse::text(int status, const QByteArray& body) {
    FakeResponse r;
    r.status = status;
    r.body = body;
    r.headers.append(std::make_pair(QByteArray("Content-Type"), QByteArray("text/plain")));
    return r;
}

FakeHttpServer::FakeHttpServer(QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this)) {
    m_fallback = [](const FakeRequest&) {
        return FakeResponse::json(
            404, QJsonObject{{QStringLiteral("message"), QStringLiteral("not found")}});
    };
    connect(m_server, &QTcpServer::newConnection, this, &FakeHttpServer::onConnection);
}

FakeHttpServer::~FakeHttpServer() = default;

bool FakeHttpServer::listen() {
    // Port 0 lets the system pick a free port, so url() is useful only after this has succeeded.
    return m_server->listen(QHostAddress::LocalHost, 0);
}

QUrl FakeHttpServer::url() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort()));
}

void FakeHttpServer::route(const QByteArray& method, const QString& path, Handler handler) {
    // The key looks like "POST /auth/v1/token". answer builds it in the same way, so the method's
    // letter case has to match.
    m_routes.insert(QString::fromLatin1(method) + QLatin1Char(' ') + path, std::move(handler));
}

void FakeHttpServer::setFallback(Handler handler) {
    m_fallback = std::move(handler);
}

int FakeHttpServer::count(const QByteArray& method, const QString& path) const {
    int n = 0;
    for (const auto& r : m_requests) {
        n += (r.method == method && r.path == path) ? 1 : 0;
    }
    return n;
}

void FakeHttpServer::onConnection() {
    // One signal may stand for several waiting connections, so take them until none is left.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket]() { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket]() {
            // The buffer goes with the socket, so a later socket at the same address cannot
            // inherit its bytes. Deletion is deferred because this runs inside the socket's own
            // signal.
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeHttpServer::onReadable(QTcpSocket* socket) {
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    // A read may bring part of a request or more than one, so parse until the buffer holds no
    // complete request.
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            return;
        }
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        FakeRequest request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        const QUrl target(QString::fromLatin1(first.value(1)));
        // Percent escapes stay in the path, so routes must be registered in encoded form. The
        // query is kept apart and plays no part in the match.
        request.path = target.path(QUrl::FullyEncoded);
        request.query = QUrlQuery(target);
        // Without a Content-Length header the request is taken to have no body.
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) {
                continue;
            }
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.insert(name, value);
            if (name == "content-length") {
                length = value.toLongLong();
            }
        }
        // The 4 is the blank-line separator: with headerEnd 100 and length 20, 124 bytes are
        // needed. Nothing has been consumed yet, so the next read parses the headers again from
        // the start.
        if (buffer.size() < headerEnd + 4 + length) {
            return;
        }
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);
        m_requests.append(request);
        Q_EMIT received(request.method, request.path);
        answer(socket, request);
    }
}

void FakeHttpServer::answer(QTcpSocket* socket, const FakeRequest& request) {
    const QString key = QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
    // The handler is copied out of the table, so it may replace routes while it runs.
    const Handler handler = m_routes.value(key, m_fallback);
    const FakeResponse response = handler(request);
    // The client may be gone before a delayed answer is due; the guard is then null and nothing is
    // sent.
    QPointer<QTcpSocket> guard(socket);
    auto send = [guard, response]() {
        if (!guard) {
            return;
        }
        if (response.drop) {
            guard->abort();
            return;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
        for (const auto& [name, value] : response.headers) {
            out += name + ": " + value + "\r\n";
        }
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        out += "Connection: close\r\n\r\n";
        out += response.body;
        guard->write(out);
        // The socket closes only after the pending bytes are written, so each connection carries
        // one answer, as the Connection header announces.
        guard->disconnectFromHost();
    };
    if (response.delay.count() > 0) {
        // With this object as the context, a pending answer is dropped when the server is
        // destroyed.
        QTimer::singleShot(response.delay, this, send);
    } else {
        send();
    }
}

} // namespace zo::test
