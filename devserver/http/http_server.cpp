/*
 * Accepts TCP connections and turns their bytes into requests for one handler function. Each
 * accepted socket gets an HttpConnection, which buffers input and moves through its states: head,
 * then a sized or chunked body, then responding. While it is responding, parsing stands still,
 * which keeps answers in the order of the requests. After a kept-alive answer it returns to the
 * head state; otherwise it closes. The server and its connections share the count of open
 * connections, raised on accept and lowered once in finish().
 */
#include "http_server.h"

#include <QJsonObject>
#include <QTcpSocket>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace devserver {

namespace {

// The body for errors found while parsing, before any handler has run. The code is the status as
// text, and 413 carries two more fields.
HttpResponse protocolError(int status, const QString& message) {
    QJsonObject o{{u"message"_s, message},
                  {u"code"_s, QString::number(status)},
                  {u"details"_s, QJsonValue()},
                  {u"hint"_s, QJsonValue()}};
    if (status == 413) {
        o.insert(u"statusCode"_s, u"413"_s);
        o.insert(u"error"_s, u"Payload too large"_s);
    }
    return HttpResponse::json(status, o);
}

bool isToken(const QByteArray& s) {
    if (s.isEmpty())
        return false;
    for (char c : s) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '!' ||
                        c == '#' || c == '$' || c == '%' || c == '&' || c == '\'' || c == '*' ||
                        c == '+' || c == '^' || c == '`' || c == '|' || c == '~';
        if (!ok)
            return false;
    }
    return true;
}

// Allows digits only, so signs and inner spaces are refused. Eighteen digits always fit in a
// qint64, whose largest value has nineteen, so the conversion cannot overflow.
bool parseLength(const QByteArray& text, qint64* out) {
    const QByteArray t = text.trimmed();
    if (t.isEmpty() || t.size() > 18)
        return false;
    for (char c : t)
        if (c < '0' || c > '9')
            return false;
    *out = t.toLongLong();
    return true;
}

} // namespace

// Owns one socket and parses, dispatches and answers on the event loop. The server is its parent,
// and it deletes itself through finish(). m_state decides what incoming bytes mean, and m_buffer
// holds whatever has not been consumed yet.
class HttpConnection : public QObject {
public:
    HttpConnection(HttpServer* server, QTcpSocket* socket)
        : QObject(server)
        , m_server(server)
        , m_socket(socket) {
        // Takes the socket over from the QTcpServer, so that deleting the connection deletes the
        // socket too.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
        connect(socket, &QTcpSocket::disconnected, this, &HttpConnection::finish);
        // Errors that leave the socket connected are ignored; the others must end the connection
        // even if no disconnected signal follows.
        connect(socket, &QTcpSocket::errorOccurred, this, [this] {
            if (m_socket->state() != QAbstractSocket::ConnectedState)
                finish();
        });
        m_idle.setSingleShot(true);
        m_idle.setInterval(server->limits().idleTimeoutMs);
        // A timeout during Responding does nothing, so an answer delayed beyond the idle time is
        // still sent. send() starts the timer again afterwards.
        connect(&m_idle, &QTimer::timeout, this, [this] {
            if (m_state != State::Responding)
                closeGracefully();
        });
        m_idle.start();
    }

private:
    enum class State { Head, Body, ChunkSize, ChunkData, Trailers, Responding, Closing };

    void onReadyRead() {
        if (m_state == State::Closing)
            return;
        m_buffer.append(m_socket->readAll());
        m_idle.start();
        process();
    }

    // Runs steps until one needs more input or the state leaves parsing. One read may complete
    // several requests, or only part of a head.
    void process() {
        while (m_state != State::Responding && m_state != State::Closing) {
            if (!step())
                return;
        }
    }

    // Takes one step of parsing; false when more bytes are needed.
    bool step() {
        switch (m_state) {
        case State::Head:
            return readHead();
        case State::Body: {
            // A request without a body also passes through here: with m_expected at 0 the test
            // fails at once and the request is dispatched.
            if (m_buffer.size() < m_expected)
                return false;
            m_request.body = m_buffer.left(m_expected);
            m_buffer.remove(0, m_expected);
            dispatch();
            return true;
        }
        case State::ChunkSize: {
            const qsizetype eol = m_buffer.indexOf("\r\n");
            if (eol < 0)
                return guardLine();
            QByteArray line = m_buffer.left(eol);
            m_buffer.remove(0, eol + 2);
            // Chunk extensions after the semicolon are dropped. The size is hexadecimal, so
            // "1a;x=y" announces 26 bytes.
            const qsizetype semi = line.indexOf(';');
            if (semi >= 0)
                line.truncate(semi);
            bool ok = false;
            const qint64 size = line.trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0) {
                fail(400, u"El cuerpo por partes de la solicitud está mal formado."_s);
                return false;
            }
            if (size == 0) {
                m_state = State::Trailers;
                return true;
            }
            // Checked as soon as the size line is read, against the total so far, so an oversized
            // chunk is refused before its data is awaited.
            if (m_request.body.size() + size > m_limit) {
                fail(413,
                     u"Payload too large: the request body exceeds the maximum allowed size."_s);
                return false;
            }
            m_expected = size;
            m_state = State::ChunkData;
            return true;
        }
        case State::ChunkData: {
            // The extra 2 is for the line break that closes the chunk data, which must have
            // arrived before the chunk is taken.
            if (m_buffer.size() < m_expected + 2)
                return false;
            if (m_buffer.mid(m_expected, 2) != "\r\n") {
                fail(400, u"El cuerpo por partes de la solicitud está mal formado."_s);
                return false;
            }
            m_request.body.append(m_buffer.left(m_expected));
            m_buffer.remove(0, m_expected + 2);
            m_state = State::ChunkSize;
            return true;
        }
        // Trailer lines are discarded unread. The empty line, where eol is 0, ends the request and
        // dispatches it.
        case State::Trailers: {
            const qsizetype eol = m_buffer.indexOf("\r\n");
            if (eol < 0)
                return guardLine();
            m_buffer.remove(0, eol + 2);
            if (eol == 0)
                dispatch();
            return true;
        }
        case State::Responding:
        case State::Closing:
            return false;
        }
        return false;
    }

    // Called when a size or trailer line has no end yet. It bounds how much is buffered while
    // waiting: beyond 4096 bytes the request fails, otherwise more input may complete the line.
    bool guardLine() {
        if (m_buffer.size() > 4096)
            fail(400, u"El cuerpo por partes de la solicitud está mal formado."_s);
        return false;
    }

    bool readHead() {
        // Tolerate blank lines between pipelined requests.
        while (m_buffer.startsWith("\r\n"))
            m_buffer.remove(0, 2);
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            if (m_buffer.size() > m_server->limits().maxHeadBytes)
                fail(431, u"Los encabezados de la solicitud son demasiado grandes."_s);
            return false;
        }
        // The check above covers only heads still incomplete; one large read can deliver a whole
        // head that is over the limit.
        if (end > m_server->limits().maxHeadBytes) {
            fail(431, u"Los encabezados de la solicitud son demasiado grandes."_s);
            return false;
        }
        const QByteArray head = m_buffer.left(end);
        m_buffer.remove(0, end + 4);
        m_request = HttpRequest();
        m_request.peer = m_socket->peerAddress();

        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> parts = lines.first().trimmed().split(' ');
        if (parts.size() != 3 || !isToken(parts[0]) || !parts[2].startsWith("HTTP/1.") ||
            parts[1].isEmpty() || parts[1][0] != '/') {
            fail(400, u"Solicitud HTTP mal formada."_s);
            return false;
        }
        m_request.method = parts[0];
        m_request.target = parts[1];
        const bool http10 = parts[2] == "HTTP/1.0";
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
            const qsizetype colon = line.indexOf(':');
            // Also refuses a space before the colon and continuation lines that begin with a
            // blank, since neither leaves a valid token as the name.
            if (colon <= 0 || !isToken(line.left(colon))) {
                fail(400, u"Solicitud HTTP mal formada."_s);
                return false;
            }
            const QByteArray name = line.left(colon).toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            // Repeated lengths are accepted only if they are identical, because differing ones
            // leave the end of the body unclear. For other repeated headers the last value
            // replaces the earlier ones.
            if (name == "content-length" && m_request.headers.contains(name) &&
                m_request.headers.value(name) != value) {
                fail(400, u"Solicitud HTTP mal formada."_s);
                return false;
            }
            m_request.headers.insert(name, value);
        }
        const qsizetype q = m_request.target.indexOf('?');
        m_request.rawPath = q < 0 ? m_request.target : m_request.target.left(q);
        // Decoding loses the difference between "/a%2Fb" and "/a/b"; rawPath keeps it.
        m_request.path = QString::fromUtf8(QByteArray::fromPercentEncoding(m_request.rawPath));
        if (q >= 0)
            m_request.query = QUrlQuery(QString::fromUtf8(m_request.target.mid(q + 1)));

        const QByteArray connection = m_request.header("connection").toLower();
        // HTTP/1.0 closes unless the client asks for keep-alive, and later 1.x versions stay open
        // unless it asks for close.
        m_keepAlive = http10 ? connection.contains("keep-alive") : !connection.contains("close");

        // The limit function sees the parsed path, query and headers, so it must run after they
        // are filled in. Without one, 1 MiB applies.
        m_limit = m_server->bodyLimit() ? m_server->bodyLimit()(m_request) : 1 << 20;
        const QByteArray te = m_request.header("transfer-encoding").toLower();
        if (!te.isEmpty()) {
            // Only plain chunked coding is understood, and a Content-Length beside it would give
            // two answers to where the body ends.
            if (te != "chunked" || m_request.headers.contains("content-length")) {
                fail(400, u"Solicitud HTTP mal formada."_s);
                return false;
            }
            continueIfAsked();
            m_state = State::ChunkSize;
            return true;
        }
        qint64 length = 0;
        if (m_request.headers.contains("content-length") &&
            !parseLength(m_request.header("content-length"), &length)) {
            fail(400, u"El largo del cuerpo de la solicitud no es válido."_s);
            return false;
        }
        if (length > m_limit) {
            fail(413, u"Payload too large: the request body exceeds the maximum allowed size."_s);
            return false;
        }
        // Placed after the limit check, so a client waiting for permission gets the 413 instead of
        // sending a body that would be refused.
        if (length > 0)
            continueIfAsked();
        m_expected = length;
        m_state = State::Body;
        return true;
    }

    void continueIfAsked() {
        if (m_request.header("expect").toLower() == "100-continue")
            m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    }

    void dispatch() {
        // Set before the handler is called, so the parsing loop stops here and bytes arriving
        // during a delayed answer are only buffered.
        m_state = State::Responding;
        HttpResponse response;
        response = m_server->handler()(m_request);
        if (m_request.method == "HEAD")
            response.headOnly = true;
        if (response.drop) {
            m_state = State::Closing;
            m_socket->abort();
            finish();
            return;
        }
        if (response.delayMs > 0) {
            // With this as context, the timer is dropped if the connection is deleted first. If it
            // is closing but not yet deleted, send() returns early.
            QTimer::singleShot(response.delayMs, this, [this, response] { send(response); });
            return;
        }
        send(response);
    }

    void send(const HttpResponse& response) {
        if (m_state == State::Closing)
            return;
        QByteArray out;
        out.reserve(256 + (response.headOnly ? 0 : response.body.size()));
        out += "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
               reasonPhrase(response.status) + "\r\n";
        // These two statuses never have a body, so the length header is left out as well. A HEAD
        // answer keeps the header with the full length and omits just the bytes.
        const bool noBody = response.status == 204 || response.status == 304;
        if (!noBody)
            out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        if (!response.contentType.isEmpty())
            out += "Content-Type: " + response.contentType + "\r\n";
        for (const auto& [name, value] : response.headers)
            out += name + ": " + value + "\r\n";
        out += m_keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
        out += "\r\n";
        if (!response.headOnly && !noBody)
            out += response.body;
        m_socket->write(out);
        m_idle.start();
        if (!m_keepAlive) {
            closeGracefully();
            return;
        }
        // Ready for the next request. After a delayed answer no parsing loop is running, so
        // process() is scheduled to pick up requests that were buffered meanwhile.
        m_state = State::Head;
        m_request = HttpRequest();
        // Pipelined requests may already sit in the buffer.
        QTimer::singleShot(0, this, [this] { process(); });
    }

    // Keep-alive is switched off because after a parse error the start of the next request is
    // unknown. send() then closes the connection once the error is written.
    void fail(int status, const QString& message) {
        m_keepAlive = false;
        m_state = State::Responding;
        send(protocolError(status, message));
    }

    void closeGracefully() {
        // Closing makes later input ignored, while disconnectFromHost() still flushes pending
        // output. finish() follows from the disconnected signal.
        m_state = State::Closing;
        m_socket->disconnectFromHost();
    }

    void finish() {
        // Both socket signals and the drop path can lead here, so the flag keeps the server's
        // count from being lowered twice. Deletion is deferred because a signal of the child
        // socket may still be on the stack.
        if (m_finished)
            return;
        m_finished = true;
        m_state = State::Closing;
        --m_server->m_open;
        deleteLater();
    }

    HttpServer* m_server;
    QTcpSocket* m_socket;
    QTimer m_idle;
    QByteArray m_buffer;
    HttpRequest m_request;
    State m_state = State::Head;
    // Bytes still wanted for the whole body in the Body state, or for the current chunk in
    // ChunkData.
    qint64 m_expected = 0;
    qint64 m_limit = 0;
    bool m_keepAlive = true;
    bool m_finished = false;
};

HttpServer::HttpServer(QString name, Handler handler, BodyLimit bodyLimit, QObject* parent)
    : HttpServer(std::move(name), std::move(handler), std::move(bodyLimit), Limits{}, parent) {}

HttpServer::HttpServer(QString name, Handler handler, BodyLimit bodyLimit, Limits limits,
                       QObject* parent)
    : QObject(parent)
    , m_name(std::move(name))
    , m_handler(std::move(handler))
    , m_bodyLimit(std::move(bodyLimit))
    , m_limits(limits) {
    connect(&m_server, &QTcpServer::newConnection, this, &HttpServer::onNewConnection);
}

bool HttpServer::listen(const QHostAddress& address, quint16 port) {
    return m_server.listen(address, port);
}

QString HttpServer::errorString() const {
    return m_server.errorString();
}

quint16 HttpServer::port() const {
    return m_server.serverPort();
}

QHostAddress HttpServer::address() const {
    return m_server.serverAddress();
}

void HttpServer::onNewConnection() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // Connections over the limit are aborted without an HTTP answer and are not counted.
        if (m_open >= m_limits.maxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_open;
        new HttpConnection(this, socket);
    }
}

} // namespace devserver
