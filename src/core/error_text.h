// The Spanish text of any failure, for logic code that keeps an error to show:
// a network failure gives the no-connection text, a SellerApiException its message,
// anything else its own text without a leading "Exception:".
#pragma once

#include <QString>

#include <exception>

namespace zo {

QString failureText(std::exception_ptr failure);
// True for failures of the connection itself (no connection, failed name lookup,
// time-out, a broken answer).
bool isNetworkFailure(std::exception_ptr failure);

} // namespace zo
