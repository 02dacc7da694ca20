// The rules of the offers side shared by the Ofertas section, the offer detail, the offer
// dialogs and the live page's offers tab: which tab an offer belongs to, how its outcome is
// told, the suggested counter-offers, the checks on a counter amount, on a message to the buyer
// and on the offer rules form, discounts and sums. Every amount is exact integer minor units
// (Money); nothing here uses floating point on an amount or a percentage rule.
#pragma once

#include "data/offer_records.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace zo::offers {

// A marketplace rule the studio states: three attempts per buyer and live.
inline constexpr int kMaxAttempts = 3;

bool awaitsSeller(const StudioOffer& offer);
bool inTab(const StudioOffer& offer, OfferTab tab);
QString tabLabel(OfferTab tab);

// The colour an outcome is told in (the theme maps it): success green, accent violet, danger
// red, warning amber.
enum class Tone { success, accent, danger, warning };
enum class OutcomeIcon { check, bag, conversation, cancel, timerOff, doNotDisturb, clock };

struct Outcome {
    QString title;
    QString text;
    Tone tone = Tone::accent;
    OutcomeIcon icon = OutcomeIcon::clock;

    friend bool operator==(const Outcome&, const Outcome&) = default;
};
Outcome outcomeOf(const StudioOffer& offer);
// The status chip's label of an answered offer: "Aceptada", "Comprada", "Contraoferta"
// (with the counter amount when there is one), "Rechazada", "Vencida", "No aceptó", or the raw
// status.
QString statusLabel(const StudioOffer& offer);

// Up to two suggested counter amounts, ascending, distinct, strictly between the offer and the
// list price, in the list price's currency.
QList<Money> suggestedCounters(const StudioOffer& offer);
// The rounding step of a list price in minor units.
BigInt priceStep(const Money& listed);

// The problem with a counter amount (none: the text could not be read as an amount), or none.
std::optional<QString> counterProblem(const StudioOffer& offer, const std::optional<Money>& amount);
// The problem with a message to the buyer (phones, e-mails, links), or none.
std::optional<QString> contactProblem(const QString& text);

// Whole-number discount of a price against a list price, halves away from zero; 0 when the list
// price is not positive or the price is above it.
qint64 discountOf(const Money& price, const Money& listed);
// The symbol the money formatter writes for the currency: the text before the first space of a
// formatted zero; "" without one.
QString currencySymbol(const QString& currency);
// The money times n; n below 1 counts as 1.
Money times(const Money& money, qint64 n);
Money sum(const QList<Money>& moneys, const QString& currency);
// "Talle: M", one line per attribute with a value, the key's first letter upper-cased.
QStringList attributeLines(const StudioOffer& offer);
// The message of a failed answer from the kit's text of the failure: trimmed, first letter
// upper-cased; a fixed text when it is empty.
QString offerError(const QString& describedFailure);

// The amount the seller agreed to: the counter when there is one, else the offer.
Money agreed(const StudioOffer& offer);
// The sum of a tab's offers as its figure card shows it: (counter, else offer) × quantity for
// pending and accepted, offer × quantity for rejected.
Money tabSum(const QList<StudioOffer>& offers, OfferTab tab, const QString& currency);
qsizetype tabCount(const QList<StudioOffer>& offers, OfferTab tab);
// Every tab's count and sum (as tabCount and tabSum) in one pass over the board, indexed by
// int(OfferTab).
struct TabFigures {
    qsizetype counts[4] = {};
    QList<Money> sums;
};
TabFigures tabFigures(const QList<StudioOffer>& offers, const QString& currency);

// The offers page's visible rows: the tab's offers whose buyer name, user name, title or
// attributes contain the trimmed query (case ignored); in the pending tab, pending before the
// others and newest first.
QList<StudioOffer> visibleOffers(const QList<StudioOffer>& offers, OfferTab tab,
                                 const QString& query);
// The first tab, in order, that shows the offer; pending when none does.
OfferTab tabOf(const StudioOffer& offer);
// The offers ticked for a bulk action that still wait for the seller, in board order.
QStringList bulkIds(const QList<StudioOffer>& offers, const QSet<QString>& ticked);
// The notice of a bulk action: everything done, or how many of n and the first failure.
struct BulkNotice {
    QString text;
    bool failed = false;
};
BulkNotice bulkNotice(bool accept, int done, int n, const std::optional<QString>& firstFailure);

// The live tab: pending offers oldest first; countered ones; the first 8 answered ones.
QList<StudioOffer> pendingCards(const QList<StudioOffer>& offers);
QList<StudioOffer> waitingOnBuyer(const QList<StudioOffer>& offers);
QList<StudioOffer> answeredRows(const QList<StudioOffer>& offers, int limit = 8);

// The seller's choice in the offer detail, in order.
enum class Answer { accept, counter, reject };
// Where the detail starts: the quick choice is counter only on air with suggestions; the
// custom choice only on air with at least 2 minor units between offer and list price.
Answer initialQuickChoice(bool onAir, const QList<Money>& suggestions);
Answer initialCustomChoice(bool onAir, const StudioOffer& offer);

// Whole seconds from now to the end, truncated.
qint64 secondsLeft(const QDateTime& end, const QDateTime& now);

// The offer rules form: the main switch, one switch and one text per rule.
struct RulesForm {
    bool enabled = false;
    bool acceptOn = false;
    bool rejectOn = false;
    bool counterOn = false;
    QString acceptText = QStringLiteral("5");
    QString rejectText = QStringLiteral("40");
    QString counterText = QStringLiteral("10");

    static RulesForm from(const OfferRules& rules);
    // Each rule's value when its switch is on, else none.
    OfferRules rules() const;

    friend bool operator==(const RulesForm&, const RulesForm&) = default;
};
// A trimmed whole number; none when it does not read as one.
std::optional<qint64> percentValue(const QString& text);
// The form's problem while the main switch is on; none otherwise.
std::optional<QString> rulesProblem(const RulesForm& form);
// "Por ejemplo, con un producto de …: …." for a product of 1000 whole units; "" without a rule.
QString rulesExample(const RulesForm& form, const QString& currency);
// The price at d percent off: price × (100 − d) ÷ 100, truncated.
Money priceOff(const Money& price, qint64 d);

// The price-offer dialog: the hint of its field and the discount suffix ("" without one).
QString priceOfferHint(const std::optional<Money>& current);
QString priceOfferSuffix(const std::optional<Money>& typed, const std::optional<Money>& current);
// The durations offered, in minutes, and their labels.
QList<int> priceOfferMinutes();
QString priceOfferMinutesLabel(int minutes);

// What the seller typed as an amount in the currency, read by the money parser (either decimal
// separator, thousands separators); none when it cannot be read, is negative or does not fit.
std::optional<Money> parseAmount(const QString& text, const QString& currency);
// The price-offer dialog's check: "Escribí el precio de oferta." when missing or not above 0.
std::optional<QString> priceOfferProblem(const std::optional<Money>& price);

// A figure of the insights object: a number as is, a text parsed as a number, anything else 0.
double insightNumber(const QJsonObject& insights, const QString& key);

} // namespace zo::offers
