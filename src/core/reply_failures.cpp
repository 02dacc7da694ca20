/*
 * Raises hosted failures on behalf of readers; neither function ever returns.
 */
#include "core/reply_failures.h"

#include "hosted/errors.h"

namespace zo {

void throwMalformedReply(const QString& what) {
    throw hosted::ReplyError(what);
}

void throwCancelled() {
    throw hosted::cancelledRequest();
}

} // namespace zo
