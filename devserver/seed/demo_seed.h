#pragma once

#include "app/backend.h"

#include <QJsonArray>

namespace devserver {

// Accounts and stores, shared by the demo seed and the admin interface.
namespace accounts {
QString createSeller(Backend& b, const QString& email, const QString& passwordHash, bool confirmed);
QString createStore(Backend& b, const QString& ownerId, const QString& displayName,
                    const QString& status);
// A listing of a store; returns its id.
struct ListingSpec {
    QString title;
    QString description;
    QString categorySlug;
    QString status = QStringLiteral("active");
    bool moderated = true;
    qint64 priceMinor = 10000;
    qint64 stock = 10;
};
QString createListing(Backend& b, const QString& storeId, const ListingSpec& spec);
void publishRules(Backend& b, const QString& version, const QString& title,
                  const QJsonArray& sections);
void setHold(Backend& b, const QString& userId, bool onHold, const QString& reason);
} // namespace accounts

// Seeds the demo data once per database (deterministic contents); false with a message.
bool seedDemo(Backend& b, QString* error);

} // namespace devserver
