// The one error type of the studio's backend calls: a message for the seller and,
// when the server sends one, a hint that callers use as a reason code (never shown).
#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace zo {

class SellerApiException : public std::exception {
public:
    explicit SellerApiException(QString message, std::optional<QString> hint = std::nullopt);

    const QString& message() const { return m_message; }
    const std::optional<QString>& hint() const { return m_hint; }
    // The text form: the message alone.
    QString toString() const { return m_message; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    std::optional<QString> m_hint;
    QByteArray m_what;
};

} // namespace zo
