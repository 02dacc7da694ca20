/*
 * Takes an account on the dev server through the steps that lead to a live session: choose
 * listings, schedule, accept the rules, start. goLive() chains the other helpers. A refused
 * schedule or start comes back as an empty string, so callers should check the id they get.
 */
#pragma once

#include "devserver_fixture.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

// Small steps shared by the live-session tests.
namespace livehelpers {

using zolvo::testing::DevServer;

// Active listings that passed moderation, latest update first. Returns at most count ids, and
// fewer when the account does not have that many.
inline QStringList showableListings(const DevServer& server, const QString& token, int count) {
    const auto reply = server.table(
        token, QStringLiteral("seller_listings?select=id&status=eq.active&"
                              "moderation_passed_at=not.is.null&order=updated_at.desc.nullslast"));
    QStringList ids;
    for (const QJsonValue& row : reply.array())
        if (ids.size() < count)
            ids.append(row.toObject().value(QLatin1StringView("id")).toString());
    return ids;
}

// Schedules for the current moment in UTC, which lets goLive() start the session straight away.
inline QString schedule(const DevServer& server, const QString& token, const QStringList& ids,
                        const QString& title = QStringLiteral("Vivo de prueba")) {
    const auto reply =
        server.rpc(token, QStringLiteral("schedule_live_session"),
                   {{QStringLiteral("p_title"), title},
                    {QStringLiteral("p_scheduled_for"),
                     QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
                    {QStringLiteral("p_listing_ids"), QJsonArray::fromStringList(ids)}});
    return reply.status == 200 ? reply.json.toString() : QString();
}

inline QJsonObject session(const QString& id) {
    return {{QStringLiteral("p_session_id"), id}};
}

// A session of the account that is on air (rules accepted first).
inline QString goLive(const DevServer& server, const QString& token) {
    // The version to accept is read from the server, so the helper does not need changing when the
    // rules do.
    const QString version = server.rpc(token, QStringLiteral("live_rules"))
                                .array()
                                .first()
                                .toObject()
                                .value(QLatin1StringView("version"))
                                .toString();
    server.rpc(token, QStringLiteral("accept_live_rules"),
               {{QStringLiteral("p_version"), version}});
    const QString id = schedule(server, token, showableListings(server, token, 3));
    if (server.rpc(token, QStringLiteral("start_live_session"), session(id)).status != 200)
        return {};
    return id;
}

} // namespace livehelpers
