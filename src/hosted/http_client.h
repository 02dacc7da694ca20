// The HTTP layer under every service client: one QNetworkAccessManager with Qt's
// secure TLS defaults left as they are and HSTS switched on. A request has no time
// limit unless it names one; the limit covers the whole exchange, not only silences.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>
#include <utility>

class QNetworkAccessManager;
class QNetworkReply;

namespace zo::hosted {

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // None: the request waits as long as the server takes.
    std::optional<std::chrono::milliseconds> timeout;

    void setHeader(const QByteArray& name, const QByteArray& value);
};

struct HttpResponse {
    int status = 0;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;

    bool isSuccess() const { return status >= 200 && status < 300; }
    // The first header of that name (case-insensitive); empty when absent.
    QByteArray header(const QByteArray& name) const;
};

class HttpClient : public QObject {
    Q_OBJECT

public:
    explicit HttpClient(QObject* parent = nullptr);
    // Requests still running are abandoned: their callers get a cancelled NetworkError.
    ~HttpClient() override;

    // Sends the request and returns the answer whatever its HTTP status. Throws
    // NetworkError when no answer arrives and TimeoutError past the time limit.
    QCoro::Task<HttpResponse> send(HttpRequest request);

    QNetworkAccessManager& manager() { return *m_manager; }

private:
    QNetworkAccessManager* m_manager;
    QSet<QNetworkReply*> m_running;
    bool m_closing = false;
};

} // namespace zo::hosted
