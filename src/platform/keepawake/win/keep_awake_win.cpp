// SetThreadExecutionState keeps the display and the system awake while held.
#include "keepawake/create_keep_awake.h"

#include <windows.h>

namespace zo::keepawake {

namespace {

class WindowsKeepAwake final : public KeepAwake {
public:
    ~WindowsKeepAwake() override { release(); }

    bool acquire(const QString&) override {
        if (held_)
            return true;
        held_ =
            SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED) != 0;
        return held_;
    }

    void release() override {
        if (!held_)
            return;
        SetThreadExecutionState(ES_CONTINUOUS);
        held_ = false;
    }

    bool isHeld() const override { return held_; }

private:
    bool held_ = false;
};

} // namespace

std::unique_ptr<KeepAwake> createKeepAwake() {
    return std::make_unique<WindowsKeepAwake>();
}

} // namespace zo::keepawake
