#pragma once

#include <QString>
#include <QStringList>

namespace devserver::demo {

inline const QString kDemoEmail = QStringLiteral("demo@zolvo.localhost");
inline const QString kNoStoreEmail = QStringLiteral("sin-tienda@zolvo.localhost");
inline const QString kOtherEmail = QStringLiteral("otra@zolvo.localhost");
inline const QString kPendingEmail = QStringLiteral("pendiente@zolvo.localhost");
inline const QString kUnconfirmedEmail = QStringLiteral("sin-confirmar@zolvo.localhost");

// Spanish texts of the simulated buyers.
const QStringList& buyerNames();
const QStringList& buyerCities();
const QStringList& chatLines();
const QStringList& productChatLines(); // "%1" is the product's title
const QStringList& questionLines();
const QStringList& reactionLines(); // answers to what the seller wrote
const QStringList& purchaseLines(); // "%1" is the product's title

} // namespace devserver::demo
