// SetThreadExecutionState keeps the display and the system awake while held.
#include "keepawake/create_keep_awake.h"

#include <windows.h>

namespace zo::keepawake {

namespace {

class WindowsKeepAwake final : public KeepAwake {
public:
    ~WindowsKeepAwake() override { release(); }

    bool acquire(const QString&) override {
        if (m_held)
            return true;
        // ES_CONTINUOUS makes the request last until the next such call. The function returns the
        // previous state, or 0 on failure.
        m_held =
            SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED) != 0;
        return m_held;
    }

    void release() override {
        if (!m_held)
            return;
        // ES_CONTINUOUS alone drops both requirements. They belong to the calling thread, so
        // release() must run on the thread that called acquire().
        SetThreadExecutionState(ES_CONTINUOUS);
        m_held = false;
    }

    bool isHeld() const override { return m_held; }

private:
    bool m_held = false;
};

} // namespace

std::unique_ptr<KeepAwake> createKeepAwake() {
    return std::make_unique<WindowsKeepAwake>();
}

} // namespace zo::keepawake
