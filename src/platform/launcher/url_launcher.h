// Opens web pages in the system browser. Published by the URL-launcher plug-in under
// kUrlLauncherService as a UrlLauncher*.
#pragma once

#include <QUrl>

namespace zolvo::platform {

inline constexpr char kUrlLauncherService[] = "zolvo.url_launcher";

class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // False when the address is not a web address (http or https) or no browser took it.
    virtual bool launch(const QUrl& url) = 0;

    // Links can come from the backend (a carrier's tracking link, say); only web addresses
    // are handed to the system, never local files or other programs' schemes.
    static bool isWebAddress(const QUrl& url) {
        const QString scheme = url.scheme().toLower();
        return url.isValid() && !url.host().isEmpty() &&
               (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
    }
};

} // namespace zolvo::platform
