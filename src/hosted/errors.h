// The failures the hosted-services client raises. Transport failures and service
// refusals are different types so that callers can tell "no connection" from "the
// service said no".
#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace zo::hosted {

// Base of every failure raised by this library.
class Error : public std::exception {
public:
    explicit Error(QString message);
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

// The request got no usable HTTP answer: no connection, failed name lookup, TLS
// failure, a connection dropped mid-answer, or the request was cancelled.
class NetworkError : public Error {
public:
    enum class Kind { connection, timeout, cancelled };
    NetworkError(Kind kind, QString message);
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// A request abandoned because its client went away.
NetworkError cancelledRequest();

// The request ran over its time limit and was abandoned.
class TimeoutError : public NetworkError {
public:
    explicit TimeoutError(QString message);
};

// The authentication service answered with an error.
class AuthError : public Error {
public:
    // status: the HTTP status as text ("400", "429"); empty when not from an answer.
    // code: the service's error kind ("invalid_credentials"), empty when absent.
    AuthError(QString message, QString status, QString code);
    const QString& status() const { return m_status; }
    const QString& code() const { return m_code; }

    // Reads the service's error body (any of its usual shapes); falls back to the raw
    // text of the body, then to a generic English phrase with the status.
    static AuthError fromAnswer(int httpStatus, const QByteArray& body);

private:
    QString m_status;
    QString m_code;
};

// The REST or storage service refused a request (a non-2xx answer).
class ServiceError : public Error {
public:
    ServiceError(int status, QString message, QString code, QString details,
                 std::optional<QString> hint, QByteArray body);
    int status() const { return m_status; }
    const QString& code() const { return m_code; }
    const QString& details() const { return m_details; }
    const std::optional<QString>& hint() const { return m_hint; }
    const QByteArray& body() const { return m_body; }

    // REST error object {message, code, details, hint} or the storage shape
    // {statusCode, error, message}; when the body is not a JSON object the message is
    // the raw body text.
    static ServiceError fromAnswer(int httpStatus, const QByteArray& body);

private:
    int m_status;
    QString m_code;
    QString m_details;
    std::optional<QString> m_hint;
    QByteArray m_body;
};

// An answer that arrived but cannot be read as the service's documented shape.
class ReplyError : public Error {
public:
    explicit ReplyError(QString message);
};

} // namespace zo::hosted
