// Desktop notifications of the operating system. Published by the notifications plug-in
// under kDesktopNotifierService as a DesktopNotifier*.
#pragma once

#include <QString>

#include <functional>

namespace zolvo::platform {

inline constexpr char kDesktopNotifierService[] = "zolvo.notifications";

class DesktopNotifier {
public:
    using Done = std::function<void(bool ok)>;

    virtual ~DesktopNotifier() = default;
    // Finds the desktop's notification service; `done(false)` when there is none.
    virtual void initialize(Done done) = 0;
    // Shows one notification. A notification shown again with the same identifier replaces
    // the earlier one. The texts are shown as plain text. `done` (optional) tells whether
    // the service took it.
    virtual void show(const QString& id, const QString& title, const QString& body, bool silent,
                      Done done = {}) = 0;
};

} // namespace zolvo::platform
