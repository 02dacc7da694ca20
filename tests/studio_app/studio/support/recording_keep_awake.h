// The keep-awake lock of the controller tests.
#pragma once

#include "keepawake/keep_awake.h"

namespace zo::test {

// Records what the controller does with the lock.
class RecordingKeepAwake : public keepawake::KeepAwake {
public:
    bool acquire(const QString&) override {
        ++acquired;
        held = true;
        return true;
    }
    void release() override {
        if (held)
            ++released;
        held = false;
    }
    bool isHeld() const override { return held; }

    bool held = false;
    int acquired = 0;
    int released = 0;
};

} // namespace zo::test
