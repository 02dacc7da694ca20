/*
 * Keeps a UTF-8 copy of the message so what() returns a lasting pointer.
 */
#include "core/api_exception.h"

namespace zo {

SellerApiException::SellerApiException(QString message, std::optional<QString> hint)
    : m_message(std::move(message))
    , m_hint(std::move(hint))
    , m_what(m_message.toUtf8()) {}

} // namespace zo
