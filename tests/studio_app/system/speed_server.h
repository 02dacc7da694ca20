// A tiny HTTP/1.1 server on the loopback interface that stands in for the speed-test
// service: it records each request and answers as the test decides.
#pragma once

#include <QHash>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>

// Everything runs in the thread that created the server, so requests are read and answered only
// while that thread's event loop turns.
class SpeedServer : public QObject {
public:
    struct Request {
        QByteArray method;
        QByteArray target; // path and query
        QByteArray contentType;
        QByteArray body;
    };

    QList<Request> requests;
    // Runs when a whole request has arrived, before it is answered.
    std::function<void(const Request&)> onRequest;
    // The status of each answer; 0 leaves the request unanswered.
    std::function<int(const Request&)> status = [](const Request&) { return 200; };

    SpeedServer() {
        // No port is given, so the system picks a free one and url() reports it.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so the queue is drained until
            // it yields null.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
                connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                    m_buffers.remove(socket);
                    // The socket is still emitting its signal here, so its deletion is left to the
                    // event loop.
                    socket->deleteLater();
                });
            }
        });
    }

    ~SpeedServer() override {
        // Sockets announce their disconnection while they go; let them go while the
        // buffers still exist.
        const auto sockets = m_server.findChildren<QTcpSocket*>();
        for (QTcpSocket* socket : sockets)
            socket->disconnect(this);
    }

    // The path is put straight after the port, so it must begin with a slash.
    QUrl url(const QString& path = QStringLiteral("/")) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

    int count(const QByteArray& method) const {
        int n = 0;
        for (const Request& r : requests)
            n += r.method == method ? 1 : 0;
        return n;
    }

private:
    // Handles the whole requests in the buffer and leaves an incomplete one there, to be parsed
    // again from its start at the next readyRead. With 150 bytes of headers and a body of 3145728,
    // nothing is recorded until 150 + 4 + 3145728 = 3145882 bytes have arrived.
    void read(QTcpSocket* socket) {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        for (;;) {
            const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
            const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
            Request request{start.value(0), start.value(1), {}, {}};
            // Stays 0 when there is no Content-Length header, so such a request ends with its
            // headers.
            qsizetype length = 0;
            for (const QByteArray& line : lines.mid(1)) {
                const qsizetype colon = line.indexOf(':');
                const QByteArray name = line.left(colon).trimmed().toLower();
                const QByteArray value = line.mid(colon + 1).trimmed();
                if (name == "content-length")
                    length = value.toLongLong();
                else if (name == "content-type")
                    request.contentType = value;
            }
            if (buffer.size() < headerEnd + 4 + length)
                return;
            request.body = buffer.mid(headerEnd + 4, length);
            // Removes this request only; bytes after it belong to the next one, which the loop
            // then tries.
            buffer.remove(0, headerEnd + 4 + length);
            requests << request;
            // Runs before the answer is written, so a clock moved here has already moved when the
            // client sees the answer.
            if (onRequest)
                onRequest(request);
            const int code = status(request);
            if (code == 0)
                continue;
            // The zero length marks the end of the answer, so the connection can stay open for
            // further requests.
            socket->write("HTTP/1.1 " + QByteArray::number(code) +
                          " X\r\nContent-Length: 0\r\nContent-Type: text/plain\r\n\r\n");
        }
    }

    QTcpServer m_server;
    // Destroyed before m_server, which still owns its sockets at that moment; this is why the
    // destructor cuts their signals first.
    QHash<QTcpSocket*, QByteArray> m_buffers;
};
