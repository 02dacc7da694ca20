// Whether Caps Lock is on, followed from the hardware key events of the whole
// application (no event is ever consumed). Letters typed tell the state for sure (an
// upper-case letter without Shift means on); the Caps Lock key flips it. Where the
// platform can be asked directly, a probe gives the state at once.
#pragma once

#include <QObject>

#include <functional>
#include <optional>

class QKeyEvent;

namespace zo {

class CapsLockWatcher : public QObject {
    Q_OBJECT

public:
    using Probe = std::function<std::optional<bool>()>;

    // Watches qApp's key events until destroyed.
    explicit CapsLockWatcher(Probe probe = {}, QObject* parent = nullptr);
    ~CapsLockWatcher() override;

    bool isOn() const { return m_on; }
    // Asks the probe, when there is one.
    void refresh();

Q_SIGNALS:
    void changed(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void set(bool on);
    void seen(const QKeyEvent& key);

    Probe m_probe;
    bool m_on = false;
};

} // namespace zo
