#include "hosted/http_client.h"

#include "hosted/errors.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <QCoro/QCoroNetworkReply>

#include <memory>

namespace zo::hosted {

void HttpRequest::setHeader(const QByteArray& name, const QByteArray& value) {
    for (auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    headers.append({name, value});
}

QByteArray HttpResponse::header(const QByteArray& name) const {
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            return h.second;
        }
    }
    return {};
}

HttpClient::HttpClient(QObject* parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this)) {
    m_manager->setStrictTransportSecurityEnabled(true);
}

HttpClient::~HttpClient() {
    m_closing = true;
    const auto running = m_running;
    for (QNetworkReply* reply : running) {
        reply->abort();
    }
}

namespace {

// Network-layer and proxy failures, an unknown protocol and a malformed answer leave
// nothing to read. Everything else with an HTTP status (Qt reports 4xx and 5xx as
// content, server and protocol errors) is an ordinary answer.
bool isTransportFailure(QNetworkReply::NetworkError error) {
    const int code = int(error);
    return (code >= 1 && code <= 199) || error == QNetworkReply::ProtocolUnknownError ||
           error == QNetworkReply::ProtocolFailure;
}

} // namespace

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request) {
    if (m_closing) {
        throw cancelledRequest();
    }
    QNetworkRequest qreq(request.url);
    for (const auto& [name, value] : request.headers) {
        qreq.setRawHeader(name, value);
    }
    QNetworkReply* reply = nullptr;
    if (request.method == "GET") {
        reply = m_manager->get(qreq);
    } else if (request.method == "HEAD") {
        reply = m_manager->head(qreq);
    } else if (request.method == "POST") {
        reply = m_manager->post(qreq, request.body);
    } else if (request.method == "PUT") {
        reply = m_manager->put(qreq, request.body);
    } else {
        reply = m_manager->sendCustomRequest(qreq, request.method, request.body);
    }
    m_running.insert(reply);

    bool timedOut = false;
    // Lives in this frame, so it can never fire after the request has finished.
    std::unique_ptr<QTimer> limit;
    if (request.timeout) {
        limit = std::make_unique<QTimer>();
        limit->setSingleShot(true);
        connect(limit.get(), &QTimer::timeout, reply, [reply, &timedOut]() {
            timedOut = true;
            reply->abort();
        });
        limit->start(*request.timeout);
    }

    co_await reply;
    limit.reset();

    // Still valid while the reply lives: a closing client aborts replies from its
    // destructor body, before its members go.
    m_running.remove(reply);
    reply->deleteLater();
    const bool closing = m_closing;

    if (timedOut) {
        throw TimeoutError(
            QStringLiteral("Request to %1 timed out")
                .arg(request.url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo)));
    }
    if (closing || reply->error() == QNetworkReply::OperationCanceledError) {
        throw cancelledRequest();
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (isTransportFailure(reply->error()) || !status.isValid()) {
        throw NetworkError(NetworkError::Kind::connection, reply->errorString());
    }
    HttpResponse response;
    response.status = status.toInt();
    response.body = reply->readAll();
    response.headers = reply->rawHeaderPairs();
    co_return response;
}

} // namespace zo::hosted
