// The failures that readers of backend answers raise, for the layers above the hosted
// client: they need not know which of its error types stands behind each one.
#pragma once

#include <QString>

namespace zo {

// The answer did not have the shape its reader expects; `what` names the record and field.
[[noreturn]] void throwMalformedReply(const QString& what);
// The request's owner went away before it could be sent.
[[noreturn]] void throwCancelled();

} // namespace zo
