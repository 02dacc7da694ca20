// A person who writes in the chat, makes an offer or places an order, as the backend's
// replies describe them.
#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

namespace zo {

struct StudioPerson {
    QString name;                    // never blank when read: "Comprador" stands in
    std::optional<QString> username; // public user name, without the "@"
    std::optional<QString> avatarUrl;

    // "@" and the user name; "" without one.
    QString handle() const;

    // From an object with `name`, `username` and `avatar_url`. The name is used as it comes
    // when it is a text that is not blank after trimming, else "Comprador"; a null or
    // non-object value gives "Comprador" with no user name and no picture.
    static StudioPerson from(const QJsonValue& object);
    // The same rules over the three values, for rows that hold the person's fields under
    // other keys (a chat line's `author`, `username`, `avatar_url`).
    static StudioPerson read(const QJsonValue& name, const QJsonValue& username,
                             const QJsonValue& avatarUrl);

    friend bool operator==(const StudioPerson&, const StudioPerson&) = default;
};

} // namespace zo
