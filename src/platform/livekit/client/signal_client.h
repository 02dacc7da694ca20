// LiveKit's signalling connection: one protobuf message per binary WebSocket frame,
// SignalRequest up, SignalResponse down; pings at the server's interval and a timeout when
// nothing arrives.
#pragma once

#include "signal.pb.h"

#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <qcoro/qcorotask.h>

#include <chrono>

namespace zo::livekit {

// The WebSocket address for a server URL: http(s) becomes ws(s), "/rtc" is appended, and
// the token and client facts go in the query.
QUrl signalUrl(const QString& serverUrl, const QString& token, const QString& sdkVersion);
// The matching /rtc/validate address, which explains a refused upgrade in plain HTTP.
QUrl validateUrl(const QUrl& signal);

class SignalClient : public QObject {
    Q_OBJECT
public:
    explicit SignalClient(QObject* parent = nullptr);
    ~SignalClient() override;

    // Opens the socket and waits for the join response. Throws RoomError with the server's
    // reason when refused.
    QCoro::Task<zolvo::lk::JoinResponse> join(QUrl url, std::chrono::milliseconds timeout);
    void send(const zolvo::lk::SignalRequest& request);
    void startPings(int intervalSeconds, int timeoutSeconds);
    // Sends leave when `sayLeave`, then closes; no closed() signal follows.
    void close(bool sayLeave);
    bool isOpen() const;

Q_SIGNALS:
    void message(const zolvo::lk::SignalResponse& response);
    // The connection dropped or went silent (not after close()).
    void lost(const QString& reason);
    void joinArrived(const zolvo::lk::SignalResponse& response);

private:
    void onBinary(const QByteArray& data);
    void sendPing();

    QWebSocket m_socket;
    QTimer m_pingTimer;
    QTimer m_silenceTimer;
    bool m_joined = false;
    bool m_closing = false;
    qint64 m_lastRtt = 0;
};

} // namespace zo::livekit
