#pragma once

#include "app/backend.h"

#include <QString>
#include <QStringList>

namespace devserver::chat {

// Why a buyer's message did not reach the chat; none when it did.
enum class Stop {
    none,
    blocked,     // the store blocked the buyer
    muted,       // the store muted the buyer and the time has not run out
    contact,     // phones, e-mails, social handles, messaging apps
    blockedWord, // one of the store's blocked words
    rate,        // more than 5 messages in 10 seconds
    repeated,    // moderation mode: the same text again within 2 minutes
    shouting,    // moderation mode: 12 or more letters, all capitals
    link,        // moderation mode: a web address
};

// The wire name of a stop ("" for none).
QString stopName(Stop stop);

// What the filters look at besides the text itself.
struct FilterInput {
    QString body;
    bool moderation = true;
    QStringList blockedWords;
    int recentMessages = 0; // the author's messages in this live in the last 10 seconds
    bool repeated = false;  // the author sent the same text in this live in the last 2 minutes
};

// The filters of incoming buyer messages, in the order they are checked. Never applied to
// what the seller writes.
Stop filter(const FilterInput& in);

bool hasContactData(const QString& text);
bool hasLink(const QString& text);
bool isShouting(const QString& text);
// The first blocked word or phrase found as a whole word (case and accents ignored), or "".
QString blockedWordIn(const QString& text, const QStringList& words);

// The restriction the store has on a buyer now: blocked, muted (before its end) or none.
// A blocked buyer can neither write in the store's lives nor make offers.
Stop restrictionOf(Backend& b, const QString& storeId, const QString& buyerId);
// Whether the buyer may make offers in the store's lives.
bool mayMakeOffers(Backend& b, const QString& storeId, const QString& buyerId);

bool moderationMode(Backend& b, const QString& storeId);

// The outcome of a buyer's message: the new message's id, or why it was stopped.
struct Posted {
    qint64 id = 0;
    Stop stop = Stop::none;
};

// A buyer's message in a live session, through the restrictions and the filters. Stopped
// messages are kept aside and never shown.
Posted postBuyerMessage(Backend& b, const QString& sessionId, const QString& buyerId,
                        const QString& body);

// An event of the live: "joined", "liked" or "purchased" (what: the product's title).
void recordActivity(Backend& b, const QString& sessionId, const QString& buyerId,
                    const QString& kind, const QString& what = {});

} // namespace devserver::chat
