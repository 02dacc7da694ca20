// Links into the program: addresses of the "zolvo:" scheme the system hands to it, on the
// command line of its start or, while it runs, through a second start that passes the link
// on and ends. Published by the incoming-links plug-in under kIncomingLinksService as an
// IncomingLinks*. Plain C++ so that a plug-in made without the toolkit can provide it.
#pragma once

#include "listeners.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zolvo::platform {

inline constexpr char kIncomingLinksService[] = "zolvo.incoming_links";

// "zolvo:" (any case) followed by at least one character, with no control characters.
inline bool isIncomingLink(std::string_view text) {
    constexpr std::string_view scheme = "zolvo:";
    if (text.size() <= scheme.size() || text.size() > 4096)
        return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != scheme[i])
            return false;
    }
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// The first link among the arguments of a start (the program's name left out).
inline std::optional<std::string> firstIncomingLink(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (isIncomingLink(argument))
            return argument;
    }
    return std::nullopt;
}

class IncomingLinks {
public:
    using Listener = std::function<void(const std::string& link)>;

    virtual ~IncomingLinks() = default;

    // The link this run was started with.
    virtual std::optional<std::string> initialLink() const = 0;
    // `listener` is called on the UI thread with every link a later start hands over, until
    // `unwatch(id)`.
    virtual int watch(Listener listener) = 0;
    virtual void unwatch(int id) = 0;
};

} // namespace zolvo::platform
