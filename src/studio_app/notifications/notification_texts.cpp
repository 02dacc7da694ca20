// The texts of notifications: the site's templates filled in, their age, and the rows of the
// inbox. Kept apart from the feed: these read outside input and are fuzzed on their own.
#include "notifications/notification_feed.h"

#include "core/json_read.h"

#include <QJsonArray>
#include <QLocale>
#include <QRegularExpression>

namespace zo {

namespace {

// Stripped before the walk, since the dictionary itself has no "notify" level.
const QString kNotifyPrefix = QStringLiteral("notify.");

} // namespace

// Walks down the dictionary one key part at a time, then fills the placeholders of the text it
// finds.
std::optional<QString> templateText(const QJsonObject& texts, const QString& key,
                                    const QJsonObject& params) {
    if (!key.startsWith(kNotifyPrefix))
        return std::nullopt;
    // "notify.sale.title" gives the path "sale", "title".
    const QStringList path = key.mid(kNotifyPrefix.size()).split(QLatin1Char('.'));
    QJsonValue node = texts;
    for (const QString& name : path) {
        // Stops a path that is longer than the tree, such as one going on below a text.
        if (!node.isObject())
            return std::nullopt;
        const QJsonObject object = node.toObject();
        if (!object.contains(name))
            return std::nullopt;
        node = object.value(name);
    }
    if (!node.isString())
        return std::nullopt;
    // \w covers ASCII letters, digits and "_", so "{{ user-name }}" does not match and stays in
    // the text as written.
    static const QRegularExpression placeholder(QStringLiteral("\\{\\{\\s*(\\w+)\\s*\\}\\}"));
    const QString source = node.toString();
    QString out;
    qsizetype from = 0;
    // Copies the stretch before each match, then the parameter. With name = Ana, "Hola {{ name
    // }}!" is put together from "Hola ", "Ana" and "!". Inserted text is not searched again, so
    // braces inside a parameter stay as they are.
    for (auto it = placeholder.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(source).mid(from, m.capturedStart() - from);
        out += jsonText(params.value(m.captured(1)));
        from = m.capturedEnd();
    }
    out += QStringView(source).mid(from);
    out = out.trimmed();
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

QString notificationAge(const QDateTime& createdAt, const QDateTime& now) {
    // Negative when createdAt lies ahead of now, which also reads as "Ahora".
    const qint64 seconds = createdAt.secsTo(now);
    if (seconds < 60)
        return QObject::tr("Ahora");
    // Whole units, rounded down: 119 seconds are 1 min and 3599 seconds are 59 min.
    if (seconds < 3600)
        return QObject::tr("Hace %1 min").arg(seconds / 60);
    if (seconds < 24 * 3600)
        return QObject::tr("Hace %1 h").arg(seconds / 3600);
    return QLocale(QLocale::Spanish, QLocale::Spain).toString(createdAt, QStringLiteral("d MMM"));
}

StudioNotification StudioNotification::fromRow(const QJsonObject& row, const QJsonObject& texts,
                                               const QDateTime& now) {
    const QJsonValue paramsValue = row.value(QStringLiteral("params_json"));
    // Parameters of another JSON type count as none, so the placeholders turn empty and the row is
    // still used.
    const QJsonObject params = paramsValue.isObject() ? paramsValue.toObject() : QJsonObject();
    StudioNotification n;
    n.id = jsonText(row.value(QStringLiteral("id")));
    n.type = jsonText(row.value(QStringLiteral("type")));
    const QString titleKey = jsonText(row.value(QStringLiteral("title_key")));
    // The title is tried in three steps: the template, then the row's own `title` parameter, then
    // the generic text, so it does not end up blank.
    if (const auto title = templateText(texts, titleKey, params)) {
        n.title = *title;
    } else {
        const QString given = jsonText(params.value(QStringLiteral("title"))).trimmed();
        n.title = given.isEmpty() ? fallbackTitle : given;
    }
    n.body = templateText(texts, jsonText(row.value(QStringLiteral("body_key"))), params)
                 .value_or(QString());
    n.createdAt = parseTimestamp(jsonText(row.value(QStringLiteral("created_at")))).value_or(now);
    const QJsonValue readAt = row.value(QStringLiteral("read_at"));
    // The presence of read_at is enough; its content is not parsed, so an unreadable time still
    // means read.
    n.read = !(readAt.isNull() || readAt.isUndefined());
    return n;
}

} // namespace zo
