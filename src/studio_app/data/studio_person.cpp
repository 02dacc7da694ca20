/*
 * Reads a person's name, user name and picture from loose JSON values, replacing a name that is
 * missing or blank and leaving the other two optional.
 */
#include "data/studio_person.h"

#include <QJsonObject>
#include <QObject>

namespace zo {

namespace {

// An empty text still counts as a value here; only a value of another JSON type gives none.
std::optional<QString> textOrNone(const QJsonValue& value) {
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace

QString StudioPerson::handle() const {
    // Covers the user name "" that textOrNone() lets through, which would otherwise show as a lone
    // "@".
    if (!username || username->isEmpty())
        return {};
    return QLatin1Char('@') + *username;
}

StudioPerson StudioPerson::from(const QJsonValue& object) {
    const QJsonObject o = object.toObject();
    return read(o.value(QStringLiteral("name")), o.value(QStringLiteral("username")),
                o.value(QStringLiteral("avatar_url")));
}

StudioPerson StudioPerson::read(const QJsonValue& name, const QJsonValue& username,
                                const QJsonValue& avatarUrl) {
    StudioPerson person;
    const auto given = textOrNone(name);
    // Trimming only decides whether the name is blank: " Ana " is kept with its spaces.
    person.name = given && !given->trimmed().isEmpty() ? *given : QObject::tr("Comprador");
    person.username = textOrNone(username);
    person.avatarUrl = textOrNone(avatarUrl);
    return person;
}

} // namespace zo
