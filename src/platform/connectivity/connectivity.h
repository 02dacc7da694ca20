// Whether the computer is on a network and reaches the internet, as the operating system
// sees it. Published by the connectivity plug-in under kConnectivityService as a
// Connectivity*. Plain C++ so that a plug-in made without the toolkit can provide it.
#pragma once

#include "listeners.h"

namespace zolvo::platform {

inline constexpr char kConnectivityService[] = "zolvo.connectivity";

enum class Reach {
    unknown, // the system does not say
    offline, // no network at all
    local,   // a network, but not the internet
    online,  // the internet
};

class Connectivity {
public:
    using Listener = std::function<void(Reach)>;

    virtual ~Connectivity() = default;

    virtual Reach reach() const = 0;
    // `listener` is called on the UI thread at every change until `unwatch(id)`.
    virtual int watch(Listener listener) = 0;
    virtual void unwatch(int id) = 0;
};

} // namespace zolvo::platform
