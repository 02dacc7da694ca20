// Keeps the screen from blanking or locking while held (during a live broadcast).
#pragma once

#include <QString>

namespace zo::keepawake {

class KeepAwake {
public:
    virtual ~KeepAwake() = default;
    // Idempotent. False when the platform refused; the studio carries on without it.
    virtual bool acquire(const QString& reason) = 0;
    virtual void release() = 0;
    virtual bool isHeld() const = 0;
};

} // namespace zo::keepawake
