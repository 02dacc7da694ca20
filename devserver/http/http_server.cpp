/*
 * Serves HTTP/1.x on the Qt event loop: the server accepts sockets within a total and a per-peer
 * limit, and one connection object per socket parses requests and writes answers. Received bytes
 * collect in a buffer that process() works through state by state until more are needed; a
 * complete request goes to the handler, and send() writes the answer. A connection handles one
 * request at a time, so pipelined ones wait in the buffer. Timers cut off clients that send or
 * read too slowly. The server's counters go up on accept and down in finish(), so every way of
 * ending a connection must lead there.
 */
#include "http_server.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

#include <sys/socket.h>

using namespace Qt::StringLiterals;

namespace devserver {

namespace {

// The code is the status as text, and details and hint are present but null. A 413 carries two
// further keys.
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

// The characters HTTP allows in a method or header name. Space and colon are not among them, so
// "Host :" fails on its trailing space.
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

bool parseLength(const QByteArray& text, qint64* out) {
    const QByteArray t = text.trimmed();
    // Eighteen digits always fit in a qint64, so the conversion below cannot overflow. A sign
    // fails the digit test.
    if (t.isEmpty() || t.size() > 18)
        return false;
    for (char c : t)
        if (c < '0' || c > '9')
            return false;
    *out = t.toLongLong();
    return true;
}

// A chunk size: 1 to 16 hex digits (an optional extension after ';' is ignored); no sign,
// no "0x", nothing that overflows.
bool parseChunkSize(QByteArray line, quint64* out) {
    const qsizetype semi = line.indexOf(';');
    if (semi >= 0)
        line.truncate(semi);
    line = line.trimmed();
    if (line.isEmpty() || line.size() > 16)
        return false;
    quint64 value = 0;
    for (char c : line) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        // Sixteen hex digits fill exactly 64 bits, so nothing is shifted out. "1A;x=y" is cut to
        // "1A" and gives 1 * 16 + 10 = 26.
        value = value * 16 + quint64(digit);
    }
    *out = value;
    return true;
}

// Header values may carry tabs but no other control character (CR, LF, NUL, DEL...).
bool cleanHeaderValue(const QByteArray& value) {
    for (char c : value) {
        // Where char is signed, bytes from 0x80 up would be negative and be taken for control
        // characters.
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && u != '\t') || u == 0x7f)
            return false;
    }
    return true;
}

// Both the size of a slice and the level of unsent output below which pumpStream() adds another,
// so close to two slices can be queued at once.
constexpr qint64 kStreamSlice = 256 * 1024;
// The pace limits are tested at this interval, so a deadline may be noticed about a quarter of a
// second late.
constexpr int kGuardIntervalMs = 250;

} // namespace

// One client connection, from accept to close. It is a child of the server and owns the socket;
// nobody else keeps a pointer to it for deletion, as finish() schedules that itself.
class HttpConnection : public QObject {
public:
    HttpConnection(HttpServer* server, QTcpSocket* socket)
        : QObject(server)
        , m_server(server)
        , m_socket(socket)
        , m_peer(socket->peerAddress()) {
        socket->setParent(this);
        // Bytes the client sends while its earlier answers are unread stay in the kernel.
        socket->setReadBufferSize(256 * 1024);
        connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
        connect(socket, &QTcpSocket::bytesWritten, this, &HttpConnection::onBytesWritten);
        connect(socket, &QTcpSocket::disconnected, this, &HttpConnection::finish);
        // Errors on a socket that is still connected are left alone. A closing client can raise
        // both this signal and disconnected, which finish() tolerates.
        connect(socket, &QTcpSocket::errorOccurred, this, [this] {
            if (m_socket->state() != QAbstractSocket::ConnectedState)
                finish();
        });
        m_idle.setSingleShot(true);
        m_idle.setInterval(limits().idleTimeoutMs);
        connect(&m_idle, &QTimer::timeout, this, &HttpConnection::onIdle);
        m_idle.start();
        m_guard.setInterval(kGuardIntervalMs);
        connect(&m_guard, &QTimer::timeout, this, &HttpConnection::checkPace);
        m_guard.start();
    }

    const QHostAddress& peer() const { return m_peer; }

private:
    // A request runs from Head through Body, or through ChunkSize and ChunkData in turn and then
    // Trailers, to Responding and back to Head. One without a body also passes through Body,
    // expecting 0 bytes. Closing is final.
    enum class State { Head, Body, ChunkSize, ChunkData, Trailers, Responding, Closing };

    const HttpServer::Limits& limits() const { return m_server->limits(); }

    bool inBody() const {
        return m_state == State::Body || m_state == State::ChunkSize ||
               m_state == State::ChunkData || m_state == State::Trailers;
    }

    void onReadyRead() {
        if (m_state == State::Closing) {
            // Lingering after a refusal: what the client still sends is read and dropped.
            m_socket->readAll();
            return;
        }
        if (m_waitingOutput)
            return; // read again once the client has taken its answers
        const QByteArray bytes = m_socket->readAll();
        // Counts raw bytes, chunk framing included, for the minimum rate. It must precede
        // process(), which may finish the body and change the state.
        if (inBody())
            m_bodyBytes += bytes.size();
        m_buffer.append(bytes);
        m_idle.start();
        process();
    }

    void onBytesWritten() {
        if (m_state == State::Closing) {
            shutdownWhenFlushed();
            return;
        }
        // Each piece the client takes restarts the idle time, so a long download lasts as long as
        // it is being read.
        m_idle.start();
        if (m_streaming) {
            pumpStream();
            return;
        }
        // Reading stops above the limit and resumes at half of it, so it does not switch on and
        // off with every write: with a limit of 1000 bytes it stops at 1001 and resumes at 500.
        if (m_waitingOutput && m_socket->bytesToWrite() <= limits().maxPendingOutput / 2) {
            m_waitingOutput = false;
            // Bytes that arrived during the pause will not raise readyRead again, so they are
            // fetched here.
            m_buffer.append(m_socket->readAll());
            process();
        }
    }

    // The timer is single-shot. When it fires while our own answer is still being worked out, it
    // stays stopped until send() starts it again.
    void onIdle() {
        switch (m_state) {
        case State::Closing:
            m_socket->abort();
            finish();
            return;
        case State::Responding:
            // Waiting for our own answer (a delayed or worked-out one) is not the client's fault;
            // an answer the client does not read is.
            if (m_socket->bytesToWrite() > 0 || m_streaming) {
                m_socket->abort();
                finish();
            }
            return;
        default:
            // Unsent output here belongs to an earlier answer the client does not read, so waiting
            // for it to drain would be pointless.
            if (m_socket->bytesToWrite() > 0) {
                m_socket->abort();
                finish();
                return;
            }
            closeGracefully();
        }
    }

    // Slow clients: the head has a total deadline from its first byte, a body a minimum rate.
    void checkPace() {
        // The clock is valid only once a head has begun, so a quiet keep-alive connection is left
        // to the idle timer.
        if (m_state == State::Head && m_headClock.isValid() &&
            m_headClock.elapsed() > limits().headDeadlineMs) {
            fail(408, u"La solicitud tardó demasiado en llegar."_s);
            return;
        }
        if (inBody() && m_bodyClock.isValid()) {
            // Compared by multiplying, so no fraction is lost: at a minimum of 100 bytes per
            // second, 5000 ms call for 100 * 5000 / 1000 = 500 bytes. The grace time spares a body
            // that has only just started.
            const qint64 elapsed = m_bodyClock.elapsed();
            if (elapsed > limits().bodyGraceMs &&
                m_bodyBytes * 1000 < limits().minBodyBytesPerSec * elapsed)
                fail(408, u"El cuerpo de la solicitud llega demasiado lento."_s);
        }
    }

    // An answer sent at once puts the state back to Head, and the loop goes straight on to the
    // next pipelined request. A late answer leaves it in Responding and ends the loop.
    void process() {
        while (m_state != State::Responding && m_state != State::Closing && !m_waitingOutput) {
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
            // The body is taken only when it is complete; an expected length of 0 passes at once.
            // Bytes beyond it stay in the buffer for the next request.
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
            const QByteArray line = m_buffer.left(eol);
            m_buffer.remove(0, eol + 2);
            quint64 size = 0;
            if (!parseChunkSize(line, &size)) {
                fail(400, u"El cuerpo por partes de la solicitud está mal formado."_s);
                return false;
            }
            if (size == 0) {
                m_state = State::Trailers;
                return true;
            }
            // Compared without adding, so that no size can overflow.
            const qint64 room = m_limit - m_request.body.size();
            // The sign is tested first because a negative room would turn into a huge unsigned
            // number. With a limit of 1000 and 900 bytes stored, a chunk of 100 fits and one of
            // 101 is refused.
            if (room < 0 || size > quint64(room)) {
                fail(413,
                     u"Payload too large: the request body exceeds the maximum allowed size."_s);
                return false;
            }
            m_expected = qint64(size);
            m_state = State::ChunkData;
            return true;
        }
        case State::ChunkData: {
            // The two extra bytes are the line end after the data: a chunk of 5 waits for 7 bytes.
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
        case State::Trailers: {
            const qsizetype eol = m_buffer.indexOf("\r\n");
            if (eol < 0)
                return guardLine();
            m_buffer.remove(0, eol + 2);
            // Trailer lines are dropped without reaching the headers; the empty line that ends
            // them completes the request.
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

    // Called when the buffer holds no line end yet, and bounds how long such a line may grow. The
    // result is false either way, which stops the parsing loop.
    bool guardLine() {
        if (m_buffer.size() > 4096)
            fail(400, u"El cuerpo por partes de la solicitud está mal formado."_s);
        return false;
    }

    bool readHead() {
        // Tolerate blank lines between pipelined requests.
        while (m_buffer.startsWith("\r\n"))
            m_buffer.remove(0, 2);
        // Starts after blank lines are removed, so they do not count towards the head's deadline.
        if (!m_buffer.isEmpty() && !m_headClock.isValid())
            m_headClock.start();
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            if (m_buffer.size() > limits().maxHeadBytes)
                fail(431, u"Los encabezados de la solicitud son demasiado grandes."_s);
            return false;
        }
        // The test above covers a head whose end has not arrived; this one covers an oversized
        // head that came complete.
        if (end > limits().maxHeadBytes) {
            fail(431, u"Los encabezados de la solicitud son demasiado grandes."_s);
            return false;
        }
        // Ends the deadline for this head and lets the next request start its own.
        m_headClock.invalidate();
        const QByteArray head = m_buffer.left(end);
        m_buffer.remove(0, end + 4);
        m_request = HttpRequest();
        m_request.peer = m_peer;

        // Splitting at the line feed leaves a carriage return on each line, removed below; one
        // inside a value is caught as a control character.
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> parts = lines.first().trimmed().split(' ');
        // Exactly three parts, so a doubled space is refused. The target must be a path: "*" and
        // absolute URLs fail.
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
            // Refuses a line without a colon, an empty name, a space before the colon, and a
            // continuation line, which begins with a space or tab.
            if (colon <= 0 || !isToken(line.left(colon))) {
                fail(400, u"Solicitud HTTP mal formada."_s);
                return false;
            }
            const QByteArray name = line.left(colon).toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (!cleanHeaderValue(value)) {
                fail(400, u"Un encabezado de la solicitud tiene caracteres de control."_s);
                return false;
            }
            // A repeated Content-Length passes only with the same value, since two different
            // lengths would leave the end of the body unclear.
            if (name == "content-length" && m_request.headers.contains(name) &&
                m_request.headers.value(name) != value) {
                fail(400, u"Solicitud HTTP mal formada."_s);
                return false;
            }
            m_request.headers.insert(name, value);
        }
        const qsizetype q = m_request.target.indexOf('?');
        m_request.rawPath = q < 0 ? m_request.target : m_request.target.left(q);
        // Decoding loses information: "/a%2Fb" and "/a/b" become the same path and differ only in
        // rawPath.
        m_request.path = QString::fromUtf8(QByteArray::fromPercentEncoding(m_request.rawPath));
        if (q >= 0)
            m_request.query = QUrlQuery(QString::fromUtf8(m_request.target.mid(q + 1)));

        const QByteArray connection = m_request.header("connection").toLower();
        // HTTP/1.0 closes unless asked to stay open; later minor versions stay open unless asked
        // to close.
        m_keepAlive = http10 ? connection.contains("keep-alive") : !connection.contains("close");

        const QByteArray te = m_request.header("transfer-encoding").toLower();
        const bool chunked = !te.isEmpty();
        // Chunked is the only coding understood, and it may not come with a Content-Length,
        // because the two could place the end of the request differently.
        if (chunked && (te != "chunked" || m_request.headers.contains("content-length"))) {
            fail(400, u"Solicitud HTTP mal formada."_s);
            return false;
        }
        qint64 length = 0;
        if (m_request.headers.contains("content-length") &&
            !parseLength(m_request.header("content-length"), &length)) {
            fail(400, u"El largo del cuerpo de la solicitud no es válido."_s);
            return false;
        }
        // Who may send a body is decided before a byte of it is read.
        if (m_server->headCheck()) {
            if (std::optional<HttpResponse> refusal = m_server->headCheck()(m_request)) {
                refuse(*refusal);
                return false;
            }
        }
        // Without a limit function a body may have 1,048,576 bytes.
        m_limit = m_server->bodyLimit() ? m_server->bodyLimit()(m_request) : 1 << 20;
        // Body bytes that came in together with the head count towards the rate too.
        m_bodyBytes = m_buffer.size();
        m_bodyClock.start();
        if (chunked) {
            continueIfAsked();
            m_state = State::ChunkSize;
            return true;
        }
        // Tested before the interim answer below, so a client that waits for it is not invited to
        // send a body that would be refused.
        if (length > m_limit) {
            fail(413, u"Payload too large: the request body exceeds the maximum allowed size."_s);
            return false;
        }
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

    // The handler may answer at once, after a delay, or later through a callback. The state is
    // Responding before it is called, so bytes arriving meanwhile are only buffered.
    void dispatch() {
        m_state = State::Responding;
        m_bodyClock.invalidate();
        HttpResponse response = m_server->handler()(m_request);
        const bool head = m_request.method == "HEAD";
        if (head)
            response.headOnly = true;
        // Abort can emit disconnected right away and run finish() through the signal; the second
        // call then does nothing.
        if (response.drop) {
            m_state = State::Closing;
            m_socket->abort();
            finish();
            return;
        }
        if (response.later) {
            // The callback may come after the connection is gone, so it holds a guarded pointer
            // and tests it first. A delay starts only once the answer is ready, so the two times
            // add up.
            QPointer<HttpConnection> self(this);
            const int delayMs = response.delayMs;
            auto later = std::move(response.later);
            later([self, head, delayMs](HttpResponse answer) {
                if (!self)
                    return;
                answer.headOnly = answer.headOnly || head;
                if (delayMs > 0)
                    QTimer::singleShot(delayMs, self, [self, answer] { self->send(answer); });
                else
                    self->send(answer);
            });
            return;
        }
        if (response.delayMs > 0) {
            // With this object as context the timer is dropped if the connection is deleted first.
            // The response is captured by copy, as the local one ends with dispatch().
            QTimer::singleShot(response.delayMs, this, [this, response] { send(response); });
            return;
        }
        send(response);
    }

    void send(const HttpResponse& response) {
        // A delayed answer can arrive after the connection has begun to close.
        if (m_state == State::Closing)
            return;
        // These two statuses have no body in HTTP, so neither a length nor any content is written.
        const bool noBody = response.status == 204 || response.status == 304;
        const bool streamed = bool(response.stream);
        const qint64 length = streamed ? response.streamLength : response.body.size();
        QByteArray out;
        out.reserve(256 + (response.headOnly || streamed ? 0 : response.body.size()));
        out += "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
               reasonPhrase(response.status) + "\r\n";
        if (!noBody)
            out += "Content-Length: " + QByteArray::number(length) + "\r\n";
        if (!response.contentType.isEmpty())
            out += "Content-Type: " + response.contentType + "\r\n";
        for (const auto& [name, value] : response.headers)
            out += name + ": " + value + "\r\n";
        out += m_keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
        out += "\r\n";
        if (!response.headOnly && !noBody && !streamed)
            out += response.body;
        m_socket->write(out);
        m_idle.start();
        // The headers are already queued; pumpStream() calls answered() after the last slice. An
        // empty stream has no slice and goes there directly.
        if (streamed && !response.headOnly && !noBody && length > 0) {
            m_streaming = true;
            m_stream = response.stream;
            m_streamLength = length;
            m_streamOffset = 0;
            pumpStream();
            return;
        }
        answered();
    }

    // Writes the next slices of a streamed body while the client keeps reading.
    void pumpStream() {
        while (m_streaming && m_socket->bytesToWrite() < kStreamSlice) {
            // A body of 600 KiB goes out as 256, 256 and 88 KiB.
            const qint64 size = std::min(kStreamSlice, m_streamLength - m_streamOffset);
            QByteArray slice = m_stream(m_streamOffset, size);
            // The length was announced in the headers, so a short slice is filled with zero bytes
            // and a long one cut; otherwise the client would lose its place in the connection.
            slice.resize(size, '\0');
            m_socket->write(slice);
            m_streamOffset += size;
            if (m_streamOffset >= m_streamLength) {
                m_streaming = false;
                // Releases whatever the callback holds before the next request is taken.
                m_stream = nullptr;
                answered();
            }
        }
    }

    // The answer is on its way: close, or go on with the next request.
    void answered() {
        if (!m_keepAlive) {
            closeGracefully();
            return;
        }
        m_state = State::Head;
        m_request = HttpRequest();
        if (m_socket->bytesToWrite() > limits().maxPendingOutput) {
            // The client is not reading its answers: take no more of its requests until it does.
            m_waitingOutput = true;
            return;
        }
        // Pipelined requests may already sit in the buffer.
        QTimer::singleShot(0, this, [this] { process(); });
    }

    // After a protocol error the start of the next request can no longer be found, so the
    // connection always closes. The new state also ends the parsing loop.
    void fail(int status, const QString& message) {
        m_keepAlive = false;
        m_state = State::Responding;
        send(protocolError(status, message));
    }

    // Answers from the head alone and closes; the body the client may still send is dropped.
    void refuse(HttpResponse response) {
        m_keepAlive = false;
        m_state = State::Responding;
        // Part of the unwanted body may already be buffered.
        m_buffer.clear();
        send(response);
    }

    // Sends what is queued, then ends our side and drops what the client still sends until it
    // closes too (closing outright with unread bytes would reset the connection and could
    // destroy the answer before the client reads it). A client that takes longer than the
    // linger time is cut off.
    void closeGracefully() {
        m_state = State::Closing;
        m_guard.stop();
        // Reuses the idle timer with the linger time; in the Closing state onIdle() aborts.
        m_idle.start(limits().closeLingerMs);
        shutdownWhenFlushed();
    }

    // Called on closing and again after each write until the output has drained; the flag lets the
    // shutdown happen once. Only the sending side is closed, so the socket can still read until
    // the client closes.
    void shutdownWhenFlushed() {
        if (m_shutDown || m_socket->bytesToWrite() > 0)
            return;
        m_shutDown = true;
        m_socket->flush();
        ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
    }

    void finish() {
        // Several signals and an abort can each lead here, but the server's counters may go down
        // only once per connection. Deletion is deferred because this often runs inside a slot of
        // this object or its socket.
        if (m_finished)
            return;
        m_finished = true;
        m_state = State::Closing;
        m_idle.stop();
        m_guard.stop();
        m_server->release(m_peer);
        deleteLater();
    }

    HttpServer* m_server;
    QTcpSocket* m_socket;
    // Copied at the start because Qt clears the socket's peer address on disconnect, and release()
    // needs the same key that was counted.
    QHostAddress m_peer;
    QTimer m_idle;
    QTimer m_guard;
    QElapsedTimer m_headClock;
    QElapsedTimer m_bodyClock;
    qint64 m_bodyBytes = 0;
    QByteArray m_buffer;
    HttpRequest m_request;
    State m_state = State::Head;
    // The whole body's length in the Body state, the current chunk's in ChunkData.
    qint64 m_expected = 0;
    qint64 m_limit = 0;
    bool m_keepAlive = true;
    bool m_finished = false;
    bool m_waitingOutput = false;
    bool m_shutDown = false;
    bool m_streaming = false;
    std::function<QByteArray(qint64, qint64)> m_stream;
    qint64 m_streamLength = 0;
    qint64 m_streamOffset = 0;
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

// Port 0 lets the system choose one, which port() then reports.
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
    // One signal can stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // Looking up an unknown peer creates an entry of 0, which the refusal below must remove
        // again.
        int& fromPeer = m_perPeer[socket->peerAddress()];
        if (m_open >= m_limits.maxConnections || fromPeer >= m_limits.maxConnectionsPerPeer) {
            if (fromPeer == 0)
                m_perPeer.remove(socket->peerAddress());
            // A connection over the limit is cut without any HTTP answer.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_open;
        ++fromPeer;
        new HttpConnection(this, socket);
    }
}

void HttpServer::release(const QHostAddress& peer) {
    --m_open;
    auto it = m_perPeer.find(peer);
    // The entry goes when its count reaches 0, so the map holds only peers with open connections:
    // from 2 it drops to 1 and stays, from 1 it is erased.
    if (it != m_perPeer.end() && --it.value() <= 0)
        m_perPeer.erase(it);
}

} // namespace devserver
