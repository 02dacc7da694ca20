#pragma once

#include "auth/auth_service.h"
#include "core/api_error.h"
#include "core/settings.h"
#include "core/util.h"
#include "db/database.h"

#include <QJsonObject>
#include <QString>

namespace devserver {

class Storage;
class FrameVerdicts;
class Simulator;

// The state every handler works on. Single-threaded: handlers run one at a time on the
// event loop.
struct Backend {
    Settings settings;
    Clock clock;
    Database db;
    AuthService auth{db, clock, settings};
    Storage* storage = nullptr;
    FrameVerdicts* verdicts = nullptr;
    Simulator* simulator = nullptr;

    // The approved store of a user in this market, or an empty row.
    Row approvedStore(const QString& userId);
    // The approved store, or a refusal: the caller has no store to work on.
    Row requireStore(const QString& userId);
    // A live session of the store, or a refusal that does not tell whether it exists elsewhere.
    Row ownSession(const QString& storeId, const QString& sessionId);
    Row ownListing(const QString& storeId, const QString& listingId);
    // The hold row of a user when on hold, else empty.
    Row activeHold(const QString& userId);
    // The current live rules version, or an empty row when none is published.
    Row currentRules();

    QString storeIdOfUser(const QString& userId);
};

} // namespace devserver
