/*
 * Carries LiveKit signalling over one WebSocket, from opening address to closing. Until a join
 * response arrives, incoming messages go to joinArrived, which wakes the join coroutine; later
 * ones go out through message. Socket failures before the join also end as joinArrived, with an
 * empty response, while after it they become lost. startPings arms both the ping timer and the
 * silence timer, and m_closing keeps a deliberate close from being reported as a loss.
 */
#include "signal_client.h"

#include "livekit/room.h"

#include "media/next_signal.h"
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSysInfo>
#include <QUrlQuery>
#include <qcoro/qcoronetworkreply.h>

namespace zo::livekit {

using zolvo::lk::SignalRequest;
using zolvo::lk::SignalResponse;

namespace {
// 15: request responses for refused tracks; below 16, no packet trailers to handle.
constexpr int kProtocol = 15;
} // namespace

QUrl signalUrl(const QString& serverUrl, const QString& token, const QString& sdkVersion) {
    QUrl url(serverUrl.trimmed());
    if (url.scheme() == QLatin1String("http"))
        url.setScheme(QStringLiteral("ws"));
    else if (url.scheme() == QLatin1String("https"))
        url.setScheme(QStringLiteral("wss"));
    QString path = url.path();
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/rtc"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("access_token"), token);
    query.addQueryItem(QStringLiteral("auto_subscribe"), QStringLiteral("0"));
    query.addQueryItem(QStringLiteral("adaptive_stream"), QStringLiteral("0"));
    query.addQueryItem(QStringLiteral("sdk"), QStringLiteral("cpp"));
    query.addQueryItem(QStringLiteral("version"), sdkVersion);
    query.addQueryItem(QStringLiteral("protocol"), QString::number(kProtocol));
    query.addQueryItem(QStringLiteral("os"), QSysInfo::productType());
    query.addQueryItem(QStringLiteral("os_version"), QSysInfo::productVersion());
    // This replaces any query the server URL already had.
    url.setQuery(query);
    return url;
}

// The query is kept, so the check presents the same token and client facts as the WebSocket
// request. A path of "/rtc" becomes "/rtc/validate".
QUrl validateUrl(const QUrl& signal) {
    QUrl url = signal;
    url.setScheme(signal.scheme() == QLatin1String("wss") ? QStringLiteral("https")
                                                          : QStringLiteral("http"));
    url.setPath(signal.path() + QStringLiteral("/validate"));
    return url;
}

SignalClient::SignalClient(QObject* parent)
    : QObject(parent) {
    connect(&m_socket, &QWebSocket::binaryMessageReceived, this, &SignalClient::onBinary);
    // Before the join, an empty response ends the wait in join(), which then finds neither join
    // nor leave in it and asks over HTTP for the cause.
    connect(&m_socket, &QWebSocket::disconnected, this, [this] {
        m_pingTimer.stop();
        m_silenceTimer.stop();
        if (!m_closing && m_joined)
            Q_EMIT lost(QStringLiteral("signal connection closed"));
        else if (!m_joined)
            Q_EMIT joinArrived(SignalResponse());
    });
    // A refused or failed opening ends the wait for the join at once.
    connect(&m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this](QAbstractSocket::SocketError) {
                if (!m_joined)
                    Q_EMIT joinArrived(SignalResponse());
            });
    connect(&m_pingTimer, &QTimer::timeout, this, &SignalClient::sendPing);
    // Each readable message restarts this timer, so it fires only after a full timeout without
    // one.
    m_silenceTimer.setSingleShot(true);
    connect(&m_silenceTimer, &QTimer::timeout, this, [this] {
        if (m_closing)
            return;
        Q_EMIT lost(QStringLiteral("the server went silent"));
    });
}

SignalClient::~SignalClient() {
    // Set before the abort, because the disconnected handler would otherwise report a loss from an
    // object being destroyed.
    m_closing = true;
    m_socket.abort();
}

bool SignalClient::isOpen() const {
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

QCoro::Task<zolvo::lk::JoinResponse> SignalClient::join(QUrl url,
                                                        std::chrono::milliseconds timeout) {
    // The client can be destroyed while the coroutine is suspended, so self is checked after each
    // wait before members are touched.
    QPointer<SignalClient> self(this);
    m_socket.open(url);
    const auto result = co_await media::nextSignal(this, &SignalClient::joinArrived, timeout);
    if (!self)
        throw RoomError(QStringLiteral("closed"));
    if (result && result->has_join())
        co_return result->join();
    m_joined = false;
    QString reason;
    if (result && result->has_leave())
        reason = QStringLiteral("the server refused the join (reason %1)")
                     .arg(int(result->leave().reason()));
    // Read before the abort so that the text still describes the original failure.
    const QString socketError = m_socket.errorString();
    m_socket.abort();
    if (reason.isEmpty()) {
        // A refused upgrade says nothing over the socket; the validate address says why.
        QNetworkAccessManager network;
        // The reply is declared after the manager and so is destroyed before it.
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(validateUrl(url))));
        // Aborting finishes the reply, so the wait below lasts about five seconds at most. The
        // reply is also the timer's context, so nothing fires once it is gone.
        QTimer::singleShot(5000, reply.get(), &QNetworkReply::abort);
        co_await reply.get();
        if (!self)
            throw RoomError(QStringLiteral("closed"));
        // Without an HTTP answer the attribute is missing and status is 0, which selects the
        // socket's error text.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QString body = QString::fromUtf8(reply->readAll()).trimmed();
        reason = status ? QStringLiteral("HTTP %1: %2").arg(status).arg(body)
                        : QStringLiteral("cannot reach the server: ") + socketError;
    }
    throw RoomError(reason);
}

void SignalClient::onBinary(const QByteArray& data) {
    SignalResponse response;
    if (!response.ParseFromArray(data.constData(), int(data.size()))) {
        qWarning("livekit: unreadable signal message (%d bytes)", int(data.size()));
        return;
    }
    // The interval stays 0 until startPings sets a timeout, so silence is not watched during the
    // join. Unreadable messages have already returned and do not count as life.
    if (m_silenceTimer.interval() > 0)
        m_silenceTimer.start();
    if (!m_joined) {
        // What follows the join (the subscriber offer, candidates) is handed on at once, even
        // before the joining coroutine resumes.
        m_joined = response.has_join();
        // A leave sent instead of a join also passes here, leaving m_joined false, and join()
        // takes the refusal reason from it.
        Q_EMIT joinArrived(response);
        return;
    }
    // The pong echoes the time this client sent, so both values come from one clock: sent at 1000
    // and answered at 1045 gives 45 ms.
    if (response.has_pong_resp())
        m_lastRtt =
            QDateTime::currentMSecsSinceEpoch() - response.pong_resp().last_ping_timestamp();
    Q_EMIT message(response);
}

void SignalClient::send(const SignalRequest& request) {
    // Requests made while the socket is not connected are dropped, not queued.
    if (!isOpen())
        return;
    std::string bytes;
    request.SerializeToString(&bytes);
    m_socket.sendBinaryMessage(QByteArray(bytes.data(), qsizetype(bytes.size())));
}

void SignalClient::startPings(int intervalSeconds, int timeoutSeconds) {
    // Without a positive interval neither timer starts, even if a timeout is given.
    if (intervalSeconds <= 0)
        return;
    m_pingTimer.start(intervalSeconds * 1000);
    if (timeoutSeconds > 0) {
        m_silenceTimer.setInterval(timeoutSeconds * 1000);
        m_silenceTimer.start();
    }
}

void SignalClient::sendPing() {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    SignalRequest legacy;
    legacy.set_ping(now);
    send(legacy);
    SignalRequest ping;
    ping.mutable_ping_req()->set_timestamp(now);
    // The value is 0 until the first pong has been measured.
    ping.mutable_ping_req()->set_rtt(m_lastRtt);
    send(ping);
}

void SignalClient::close(bool sayLeave) {
    // Must come first, since the socket and timer handlers read it to decide whether to report a
    // loss.
    m_closing = true;
    m_pingTimer.stop();
    m_silenceTimer.stop();
    if (sayLeave && isOpen()) {
        SignalRequest leave;
        leave.mutable_leave()->set_reason(zolvo::lk::CLIENT_INITIATED);
        leave.mutable_leave()->set_action(zolvo::lk::LeaveRequest::DISCONNECT);
        send(leave);
        // Pushes the leave out before the closing handshake begins.
        m_socket.flush();
    }
    // A socket still connecting has no session to close politely, so it is aborted.
    if (isOpen())
        m_socket.close(QWebSocketProtocol::CloseCodeNormal);
    else
        m_socket.abort();
}

} // namespace zo::livekit
