#pragma once

#include <QJsonValue>
#include <QString>

namespace devserver {

// A refusal in the REST error shape {message, code, details, hint} with its HTTP status.
struct ApiError {
    int status = 400;
    QString message;
    QString code;
    QString hint; // empty = null
    QJsonValue details;
};

[[noreturn]] inline void refuse(int status, const QString& message, const QString& code,
                                const QString& hint = {}) {
    throw ApiError{status, message, code, hint, QJsonValue()};
}

// Codes: our own, in the style of database error codes.
namespace codes {
inline const QString invalidParameter = QStringLiteral("22023");
inline const QString notAuthenticated = QStringLiteral("28000");
inline const QString forbidden = QStringLiteral("42501");
inline const QString notFound = QStringLiteral("P0002");
inline const QString conflict = QStringLiteral("P0001");
inline const QString unknownFunction = QStringLiteral("42883");
inline const QString badJson = QStringLiteral("22P02");
inline const QString unknownTable = QStringLiteral("42P01");
inline const QString badQuery = QStringLiteral("42601");
} // namespace codes

} // namespace devserver
