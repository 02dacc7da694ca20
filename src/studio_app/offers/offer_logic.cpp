/*
 * Turns offers, prices and rule forms into what the seller sees: tabs, totals, labels, suggested
 * amounts and problem texts. The functions keep no state between calls; time, currency and the
 * on-air flag come in as arguments. An offer's status and its automated flag decide its tabs in
 * inTab(), on which counts, sums and visible lists rest. Amounts are computed in whole minor units
 * with BigInt. A rules form is filled by from(), checked by rulesProblem() and turned back by
 * rules(). Problem functions return a text, or nothing when the input passes.
 */
#include "offers/offer_logic.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>

namespace zo::offers {

namespace {

// These are free functions without a QObject, so the translation context is named here. A text
// without a translation comes back as it is.
QString tr(const char* text) {
    return QCoreApplication::translate("OfferTexts", text);
}

// Statuses are compared with these words exactly, letter case included.
const QString kPending = QStringLiteral("pending");
const QString kCountered = QStringLiteral("countered");
const QString kAccepted = QStringLiteral("accepted");
const QString kConverted = QStringLiteral("converted");
const QString kRejected = QStringLiteral("rejected");
const QString kExpired = QStringLiteral("expired");
const QString kCancelled = QStringLiteral("cancelled");

// Minor units in one whole unit: an exponent of 2 gives 100, an exponent of 0 gives 1.
BigInt unitOf(const QString& currency) {
    return BigInt::powerOfTen(currencyExponent(currency));
}

Money money(BigInt amount, const QString& currency) {
    return Money(std::move(amount), currency);
}

QString upperFirst(const QString& text) {
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1);
}

// The value of an attribute as text; "" for null, lists and objects.
QString attributeText(const QJsonValue& value) {
    return describeAttributes(QJsonObject{{QStringLiteral("v"), value}});
}

} // namespace

// Looks at the status alone, so a pending offer counts even when it is automated.
bool awaitsSeller(const StudioOffer& offer) {
    return offer.status == kPending;
}

// Tabs may overlap: an accepted automated offer is in both accepted and automated. An offer with
// an unknown status that is not automated is in none.
bool inTab(const StudioOffer& offer, OfferTab tab) {
    const QString& s = offer.status;
    switch (tab) {
    case OfferTab::pending:
        // An automated offer that is still open is left out here and shows only under automated.
        return (s == kPending || s == kCountered) && !offer.automated;
    case OfferTab::accepted:
        return s == kAccepted || s == kConverted;
    case OfferTab::rejected:
        return s == kRejected || s == kExpired || s == kCancelled;
    case OfferTab::automated:
        return offer.automated;
    }
    return false;
}

QString tabLabel(OfferTab tab) {
    switch (tab) {
    case OfferTab::pending:
        return tr("Pendientes");
    case OfferTab::accepted:
        return tr("Aceptadas");
    case OfferTab::rejected:
        return tr("Rechazadas");
    case OfferTab::automated:
        return tr("Automatizadas");
    }
    return {};
}

// A counteroffer takes the place of the buyer's amount whatever the status is, so callers that
// want the original must read offer.offer.
Money agreed(const StudioOffer& offer) {
    return offer.counter.value_or(offer.offer);
}

// The status picks the title, text, tone and icon. Pending has no branch of its own: it reaches
// the last return, together with statuses not listed above.
Outcome outcomeOf(const StudioOffer& offer) {
    const QString rules = offer.automated ? tr(" por tus reglas de ofertas") : QString();
    const QString s = offer.status;
    if (s == kAccepted)
        return {tr("Oferta aceptada") + rules,
                tr("Precio acordado: ") + agreed(offer).format() +
                    tr(". Es sólo para este comprador y tiene 30 minutos para pagarlo."),
                Tone::success, OutcomeIcon::check};
    if (s == kConverted)
        return {tr("Se convirtió en compra"),
                tr("El comprador pagó ") + agreed(offer).format() +
                    (offer.automated ? tr(" (aceptada por tus reglas)") : QString()) +
                    QStringLiteral("."),
                Tone::success, OutcomeIcon::bag};
    if (s == kCountered) {
        QString text = tr("Esperando la respuesta del comprador.");
        // The amount and its discount are shown only if the counter is known: 80 on a list price
        // of 100 reads "-20%". Without it the neutral sentence above stays.
        if (offer.counter)
            text = tr("Le propusiste ") + offer.counter->format() + QStringLiteral(" (-") +
                   QString::number(discountOf(*offer.counter, offer.listed)) +
                   QStringLiteral("%). ") +
                   (offer.expiresAt ? tr("Esperando que la acepte o no.")
                                    : tr("Tiene 10 minutos para aceptarla o no."));
        return {tr("Contraoferta enviada") + rules, text, Tone::accent, OutcomeIcon::conversation};
    }
    if (s == kRejected)
        return {tr("Oferta rechazada") + rules,
                tr("El comprador puede volver a ofertar hasta tres veces por vivo."), Tone::danger,
                OutcomeIcon::cancel};
    if (s == kExpired) {
        // Whether a counter exists tells who let the time run out: the buyer with one, the seller
        // without.
        if (offer.counter)
            return {tr("La contraoferta venció"),
                    tr("El comprador no respondió a tu contraoferta de ") +
                        offer.counter->format() + tr(" en los 10 minutos."),
                    Tone::warning, OutcomeIcon::timerOff};
        return {tr("La oferta venció"), tr("Nadie la respondió a tiempo."), Tone::warning,
                OutcomeIcon::timerOff};
    }
    if (s == kCancelled) {
        const QString text = offer.counter ? tr("No quiso tu contraoferta de ") +
                                                 offer.counter->format() + QStringLiteral(".")
                                           : tr("La oferta se canceló.");
        return {tr("El comprador no aceptó"), text, Tone::danger, OutcomeIcon::doNotDisturb};
    }
    return {tr("Esperando tu respuesta"), QString(), Tone::accent, OutcomeIcon::clock};
}

QString statusLabel(const StudioOffer& offer) {
    const QString s = offer.status;
    if (s == kAccepted)
        return tr("Aceptada");
    if (s == kConverted)
        return tr("Comprada");
    if (s == kCountered)
        return offer.counter ? tr("Contraoferta ") + offer.counter->format() : tr("Contraoferta");
    if (s == kRejected)
        return tr("Rechazada");
    if (s == kExpired)
        return tr("Vencida");
    if (s == kCancelled)
        return tr("No aceptó");
    // A status without a branch above is shown as the stored word.
    return s;
}

// The step grows with the price so that suggestions look round. With 100 minor units to the unit,
// a list price of 250.00 falls in the band from 200 and gives a step of 10.00.
BigInt priceStep(const Money& listed) {
    const BigInt unit = unitOf(listed.currency());
    const BigInt& l = listed.amount();
    struct Band {
        qint64 from;
        qint64 s;
    };
    // Must stay in descending order, because the first band that the price reaches wins.
    static constexpr Band kBands[] = {{100000, 1000}, {20000, 500}, {5000, 100}, {1000, 50},
                                      {200, 10},      {50, 5},      {10, 1}};
    for (const Band& band : kBands)
        if (l >= unit * BigInt(band.from))
            return unit * BigInt(band.s);
    // Below 10 whole units the step is a tenth of a unit, or one minor unit where the currency has
    // no smaller part.
    if (unit > BigInt(1))
        return unit.divideAbs(10).quotient;
    return BigInt(1);
}

// Aims at a quarter and at half of the way from the offer to the list price and rounds each to a
// step. An offer of 100.00 on 250.00 has targets 137.50 and 175.00; with a step of 10.00 they
// become 140.00 and 170.00. The result holds at most two amounts and may be empty.
QList<Money> suggestedCounters(const StudioOffer& offer) {
    const BigInt o = offer.offer.amount();
    const BigInt l = offer.listed.amount();
    const BigInt gap = l - o;
    QList<BigInt> found;
    // With a gap below 2 no whole minor unit lies strictly between the two amounts.
    if (gap < BigInt(2))
        return {};
    // Both ends are excluded, as in counterProblem(), and an amount already found is not offered
    // twice.
    const auto fits = [&](const BigInt& x) { return x > o && x < l && !found.contains(x); };
    for (const std::uint32_t d : {4u, 2u}) {
        const BigInt target = o + gap.divideAbs(d).quotient;
        BigInt step = priceStep(offer.listed);
        // Retries with a finer step when rounding leaves the gap. For 98.00 on 100.00 the step
        // 5.00 gives only 95.00 and 100.00, both outside; the step 0.50 then hits 98.50.
        while (step >= BigInt(1)) {
            // Steps are small: a whole unit times at most 1000.
            const auto divisor = std::uint32_t(step.toInt64Clamped());
            BigInt lower = target.divideAbs(divisor).quotient * step;
            // divideAbs() works on magnitudes, so the sign is put back.
            if (target.isNegative())
                lower = -lower;
            const BigInt upper = lower + step;
            // A target exactly halfway goes to the lower amount, as 175.00 did above.
            const BigInt nearest = (target - lower) > (upper - target) ? upper : lower;
            std::optional<BigInt> pick;
            // The nearest amount has priority; the other neighbour is used only when the nearest
            // does not fit.
            for (const BigInt& candidate : {nearest, lower, upper})
                if (!pick && fits(candidate))
                    pick = candidate;
            if (pick) {
                found.append(*pick);
                break;
            }
            if (step == BigInt(1))
                break;
            // A step below 10 divides to 0, and the loop condition then ends the search before 0
            // could become a divisor.
            step = step.divideAbs(10).quotient;
        }
    }
    // Shown from low to high, whatever the order in which they were found.
    std::sort(found.begin(), found.end());
    QList<Money> out;
    for (const BigInt& amount : found)
        out.append(money(amount, offer.listed.currency()));
    return out;
}

// Checks in the order missing, too low, too high, and reports the first problem. Equal amounts are
// refused at both ends: matching the offer would be accepting it.
std::optional<QString> counterProblem(const StudioOffer& offer,
                                      const std::optional<Money>& amount) {
    if (!amount)
        return tr("Escribí un importe válido.");
    if (amount->amount() <= offer.offer.amount())
        return tr("Tiene que ser más alta que la oferta (") + offer.offer.format() +
               tr("). Si te sirve ese precio, aceptala.");
    if (amount->amount() >= offer.listed.amount())
        return tr("Tiene que ser más baja que el precio de lista (") + offer.listed.format() +
               QStringLiteral(").");
    return std::nullopt;
}

std::optional<QString> contactProblem(const QString& text) {
    static const QRegularExpression email(QStringLiteral("[\\w.+-]+@[\\w-]+\\.[\\w.]+"));
    // Seven digits are enough even with spaces, dashes, dots or brackets between them: "712-34 56"
    // is caught, "712-345" is not.
    static const QRegularExpression phone(QStringLiteral("(\\d[\\s\\-.()]*){7,}"));
    // The short links of the WhatsApp and Telegram messaging services.
    static const QRegularExpression link(
        QStringLiteral("https?://|www\\.|wa\\.me|\\.com\\b|\\.bo\\b|t\\.me/"));
    // Lowered first, because the patterns for links are written in lower case only.
    const QString lower = text.toLower();
    if (email.match(lower).hasMatch() || phone.match(lower).hasMatch() ||
        link.match(lower).hasMatch())
        return tr("El mensaje no puede llevar teléfonos, correos ni enlaces: Zolvo te protege "
                  "dentro de la compra.");
    return std::nullopt;
}

// Whole percent below the list price, with halves rounded up: 199 on 200 is 0.5 % and gives 1. A
// price at or above the list price, or a list price that is not positive, gives 0.
qint64 discountOf(const Money& price, const Money& listed) {
    const BigInt& l = listed.amount();
    const BigInt& p = price.amount();
    if (l <= BigInt(0) || p >= l)
        return 0;
    // The q with q × 2l ≤ 200 (l − p) + l < (q + 1) × 2l: the rounded percentage, exactly.
    const BigInt n = BigInt(200) * (l - p) + l;
    const BigInt twoL = BigInt(2) * l;
    qint64 low = 0;
    qint64 high = 100;
    while (low < high) {
        // Rounded up, since with low 33 and high 34 a midpoint of 33 could leave both bounds
        // unchanged and the loop would not end.
        const qint64 mid = (low + high + 1) / 2;
        if (BigInt(mid) * twoL <= n)
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

// Takes what stands before the first space of a formatted zero; a format without a space gives "".
QString currencySymbol(const QString& currency) {
    const QString zero = Money(BigInt(0), currency).format();
    const qsizetype space = zero.indexOf(QLatin1Char(' '));
    return space < 0 ? QString() : zero.left(space);
}

// A quantity below 1 counts as 1, so a missing quantity does not wipe out the amount.
Money times(const Money& m, qint64 n) {
    return Money(m.amount() * BigInt(std::max<qint64>(n, 1)), m.currency());
}

// Adds bare amounts without converting, so the list must already be in `currency`. An empty list
// gives zero.
Money sum(const QList<Money>& moneys, const QString& currency) {
    BigInt total;
    for (const Money& m : moneys)
        total += m.amount();
    return Money(total, currency);
}

QStringList attributeLines(const StudioOffer& offer) {
    QStringList lines;
    for (auto it = offer.attributes.begin(); it != offer.attributes.end(); ++it) {
        const QString value = attributeText(it.value());
        // Values that come out blank, such as null, get no line. The key "talle" with the value
        // "M" becomes "Talle: M".
        if (!value.trimmed().isEmpty())
            lines.append(upperFirst(it.key()) + QStringLiteral(": ") + value);
    }
    return lines;
}

// A blank description gets a general sentence, so the seller does not see an empty error.
QString offerError(const QString& describedFailure) {
    const QString text = describedFailure.trimmed();
    if (text.isEmpty())
        return tr("No se pudo responder la oferta. Probá de nuevo.");
    return upperFirst(text);
}

Money tabSum(const QList<StudioOffer>& offers, OfferTab tab, const QString& currency) {
    QList<Money> parts;
    // Rejected offers count with what the buyer offered, not with a counter that was not accepted:
    // 80 with a counter of 90 and quantity 2 adds 160.
    for (const StudioOffer& o : offers)
        if (inTab(o, tab))
            parts.append(times(tab == OfferTab::rejected ? o.offer : agreed(o), o.quantity));
    return sum(parts, currency);
}

qsizetype tabCount(const QList<StudioOffer>& offers, OfferTab tab) {
    return std::count_if(offers.begin(), offers.end(),
                         [tab](const StudioOffer& o) { return inTab(o, tab); });
}

// Gathers the counts and sums of the tabs in one pass over the offers. The amounts follow the same
// rule as tabSum(), so a change there belongs here too. An offer in two tabs adds to both.
TabFigures tabFigures(const QList<StudioOffer>& offers, const QString& currency) {
    // Indexed by the number of the tab, so a further tab needs more room here.
    BigInt totals[4];
    TabFigures f;
    for (const StudioOffer& o : offers)
        for (const OfferTab tab : kOfferTabs)
            if (inTab(o, tab)) {
                ++f.counts[int(tab)];
                totals[int(tab)] +=
                    times(tab == OfferTab::rejected ? o.offer : agreed(o), o.quantity).amount();
            }
    for (const BigInt& total : totals)
        f.sums.append(Money(total, currency));
    return f;
}

// Filters by tab first, then by a text looked for in the buyer's name, user name, product title
// and attributes, ignoring case. A blank query lets all offers of the tab through.
QList<StudioOffer> visibleOffers(const QList<StudioOffer>& offers, OfferTab tab,
                                 const QString& query) {
    const QString q = query.trimmed().toLower();
    // Sorted by address: a board holds thousands of offers, each a large record.
    QList<const StudioOffer*> shown;
    for (const StudioOffer& o : offers) {
        if (!inTab(o, tab))
            continue;
        if (!q.isEmpty() && !o.buyer.name.toLower().contains(q) &&
            !o.buyer.username.value_or(QString()).toLower().contains(q) &&
            !o.title.toLower().contains(q) && !o.attributesText.toLower().contains(q))
            continue;
        // The pointers lead into `offers`, which stays unchanged until the copies are made below.
        shown.append(&o);
    }
    // Only this tab is sorted: offers waiting for the seller come before countered ones, and the
    // newest first within each group. The other tabs keep the order of the input.
    if (tab == OfferTab::pending)
        std::stable_sort(shown.begin(), shown.end(),
                         [](const StudioOffer* a, const StudioOffer* b) {
                             const bool ap = awaitsSeller(*a);
                             const bool bp = awaitsSeller(*b);
                             if (ap != bp)
                                 return ap;
                             return a->createdAt > b->createdAt;
                         });
    QList<StudioOffer> out;
    out.reserve(shown.size());
    for (const StudioOffer* o : shown)
        out.append(*o);
    return out;
}

// An offer can be in two tabs, so the order of kOfferTabs decides which one is returned.
OfferTab tabOf(const StudioOffer& offer) {
    for (const OfferTab tab : kOfferTabs)
        if (inTab(offer, tab))
            return tab;
    return OfferTab::pending;
}

QStringList bulkIds(const QList<StudioOffer>& offers, const QSet<QString>& ticked) {
    QStringList ids;
    // The status is checked again here, so a ticked offer that has been answered in the meantime
    // is left out. The ids follow the order of `offers`, not that of the ticks.
    for (const StudioOffer& o : offers)
        if (ticked.contains(o.id) && awaitsSeller(o))
            ids.append(o.id);
    return ids;
}

BulkNotice bulkNotice(bool accept, int done, int n, const std::optional<QString>& firstFailure) {
    // The presence of a failure, not a comparison of `done` with `n`, chooses the text. With 3 of
    // 5 done and a failure it begins "3 de 5 aceptadas".
    if (!firstFailure)
        return {QString::number(done) +
                    (accept ? tr(" ofertas aceptadas") : tr(" ofertas rechazadas")),
                false};
    return {QString::number(done) + tr(" de ") + QString::number(n) + QStringLiteral(" ") +
                (accept ? tr("aceptadas") : tr("rechazadas")) + tr(". Las demás: ") +
                offerError(*firstFailure),
            true};
}

// Oldest first, unlike the pending tab, and automated offers that are still pending are included.
QList<StudioOffer> pendingCards(const QList<StudioOffer>& offers) {
    QList<StudioOffer> out;
    for (const StudioOffer& o : offers)
        if (o.status == kPending)
            out.append(o);
    std::stable_sort(out.begin(), out.end(), [](const StudioOffer& a, const StudioOffer& b) {
        return a.createdAt < b.createdAt;
    });
    return out;
}

// Keeps the order of the input and includes automated offers.
QList<StudioOffer> waitingOnBuyer(const QList<StudioOffer>& offers) {
    QList<StudioOffer> out;
    for (const StudioOffer& o : offers)
        if (o.status == kCountered)
            out.append(o);
    return out;
}

// Takes the first matches in the order given, so the caller's order decides which ones fall beyond
// the limit. A limit of 0 or less gives an empty list.
QList<StudioOffer> answeredRows(const QList<StudioOffer>& offers, int limit) {
    QList<StudioOffer> out;
    for (const StudioOffer& o : offers)
        if (o.status != kPending && o.status != kCountered && out.size() < limit)
            out.append(o);
    return out;
}

// A counteroffer is preselected only on air and only if there is an amount to suggest.
Answer initialQuickChoice(bool onAir, const QList<Money>& suggestions) {
    return onAir && !suggestions.isEmpty() ? Answer::counter : Answer::accept;
}

// A gap of 2 minor units is the smallest with an amount strictly between, the same bound as in
// suggestedCounters().
Answer initialCustomChoice(bool onAir, const StudioOffer& offer) {
    return onAir && offer.listed.amount() - offer.offer.amount() >= BigInt(2) ? Answer::counter
                                                                              : Answer::accept;
}

// Cut toward zero: 1999 ms left give 1, and 500 ms past the end still give 0. Later times turn
// negative, and callers must expect that.
qint64 secondsLeft(const QDateTime& end, const QDateTime& now) {
    const qint64 ms = now.msecsTo(end);
    return ms / 1000;
}

// A stored number switches its rule on; rules without one keep the form's default text.
RulesForm RulesForm::from(const OfferRules& rules) {
    RulesForm form;
    form.enabled = rules.enabled;
    form.acceptOn = rules.acceptUpTo.has_value();
    form.rejectOn = rules.rejectFrom.has_value();
    form.counterOn = rules.counterAt.has_value();
    if (rules.acceptUpTo)
        form.acceptText = QString::number(*rules.acceptUpTo);
    if (rules.rejectFrom)
        form.rejectText = QString::number(*rules.rejectFrom);
    if (rules.counterAt)
        form.counterText = QString::number(*rules.counterAt);
    return form;
}

// A rule that is off loses its typed number, and one that is on with unreadable text also ends up
// without a value. Running rulesProblem() first tells the two apart.
OfferRules RulesForm::rules() const {
    OfferRules r;
    r.enabled = enabled;
    if (acceptOn)
        r.acceptUpTo = percentValue(acceptText);
    if (rejectOn)
        r.rejectFrom = percentValue(rejectText);
    if (counterOn)
        r.counterAt = percentValue(counterText);
    return r;
}

std::optional<qint64> percentValue(const QString& text) {
    const QString t = text.trimmed();
    // Nine digits at most keep the conversion within range. "015" reads as 15, while "-5", "1.5"
    // and "15%" give none.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (!digits.match(t).hasMatch())
        return std::nullopt;
    return t.toLongLong();
}

// Returns the first problem found. Switched-off rules pass without a look at the texts.
std::optional<QString> rulesProblem(const RulesForm& f) {
    if (!f.enabled)
        return std::nullopt;
    if (!f.acceptOn && !f.rejectOn && !f.counterOn)
        return tr("Elegí al menos una regla, o apagá las reglas.");
    const auto within = [](const std::optional<qint64>& v, qint64 low, qint64 high) {
        // A missing value is outside every range, so unreadable text gets the message of its
        // range.
        return v && *v >= low && *v <= high;
    };
    const std::optional<qint64> accept = percentValue(f.acceptText);
    const std::optional<qint64> reject = percentValue(f.rejectText);
    const std::optional<qint64> counter = percentValue(f.counterText);
    if (f.acceptOn && !within(accept, 0, 90))
        return tr("Aceptar sola: un porcentaje entre 0 y 90.");
    if (f.rejectOn && !within(reject, 1, 99))
        return tr("Rechazar sola: un porcentaje entre 1 y 99.");
    if (f.counterOn && !within(counter, 1, 90))
        return tr("Contraofertar sola: un porcentaje entre 1 y 90.");
    // Both values exist here, because a rule that is on has passed its range check. Equal limits
    // are refused since one offer would meet both: 10 and 10 fails, 10 and 11 passes.
    if (f.acceptOn && f.rejectOn && *accept >= *reject)
        return tr("El descuento para aceptar sola tiene que ser menor que el de rechazar sola.");
    if (f.acceptOn && f.counterOn && *accept >= *counter)
        return tr("La contraoferta tiene que pedir más descuento que el que ya aceptás solo (si "
                  "no, nunca se usa).");
    return std::nullopt;
}

// Takes d percent off and drops the fraction: 999 minor units less 15 % is 84915 / 100, so 849.
Money priceOff(const Money& price, qint64 d) {
    const BigInt scaled = price.amount() * BigInt(100 - d);
    BigInt q = scaled.divideAbs(100).quotient;
    // Restores the sign that the division of magnitudes loses.
    if (scaled.isNegative())
        q = -q;
    return Money(q, price.currency());
}

// Describes the rules on a product of 1000 whole units: accepting up to 10 % reads 900, rejecting
// from 40 % reads 600 and a counter at 20 % reads 800. A rule with unreadable text is left out,
// and with no readable rule the result is "".
QString rulesExample(const RulesForm& f, const QString& currency) {
    const Money product(unitOf(currency) * BigInt(1000), currency);
    const std::optional<qint64> accept = f.acceptOn ? percentValue(f.acceptText) : std::nullopt;
    const std::optional<qint64> reject = f.rejectOn ? percentValue(f.rejectText) : std::nullopt;
    const std::optional<qint64> counter = f.counterOn ? percentValue(f.counterText) : std::nullopt;
    QStringList parts;
    if (accept)
        parts.append(tr("si te ofrecen ") + priceOff(product, *accept).format() +
                     tr(" o más, se acepta sola"));
    if (reject)
        parts.append(tr("si ofrecen ") + priceOff(product, *reject).format() +
                     tr(" o menos, se rechaza sola"));
    // "en el medio" makes sense only beside another rule; alone, the counter answers whatever
    // lower offer comes in.
    if (counter)
        parts.append(
            (f.acceptOn || f.rejectOn ? tr("en el medio") : tr("cualquier oferta más baja")) +
            tr(" recibe una contraoferta de ") + priceOff(product, *counter).format());
    if (parts.isEmpty())
        return {};
    return tr("Por ejemplo, con un producto de ") + product.format() + QStringLiteral(": ") +
           parts.join(QStringLiteral("; ")) + QStringLiteral(". ") +
           (f.counterOn
                ? QString()
                : tr("Lo que no entre en una regla queda pendiente para que respondas vos."));
}

QString priceOfferHint(const std::optional<Money>& current) {
    if (!current)
        return tr("Ej.: ") + QStringLiteral("100");
    // Suggests 15 % off, so a current price of 200 gives 170.
    return tr("Ej.: ") + priceOff(*current, 15).format();
}

QString priceOfferSuffix(const std::optional<Money>& typed, const std::optional<Money>& current) {
    if (!typed || !current || current->amount() <= BigInt(0))
        return {};
    const qint64 d = discountOf(*typed, *current);
    // A discount that rounds to 0 shows nothing: 99.80 on 100.00 gives "", 85 on 100 gives "-15%".
    return d > 0 ? QStringLiteral("-") + QString::number(d) + QStringLiteral("%") : QString();
}

// priceOfferMinutesLabel() has a label for each of these durations, so the two change together.
QList<int> priceOfferMinutes() {
    return {15, 30, 60, 180, 1440};
}

QString priceOfferMinutesLabel(int minutes) {
    switch (minutes) {
    case 15:
        return tr("15 min");
    case 30:
        return tr("30 min");
    case 60:
        return tr("1 hora");
    case 180:
        return tr("3 horas");
    case 1440:
        return tr("24 horas");
    default:
        // A duration without its own label is written in minutes: 90 gives "90 min".
        return QString::number(minutes) + tr(" min");
    }
}

// Text that parseMinor() cannot read gives none, which priceOfferProblem() then reports like a
// missing price.
std::optional<Money> parseAmount(const QString& text, const QString& currency) {
    const std::optional<qint64> minor = parseMinor(text, currency);
    if (!minor)
        return std::nullopt;
    return Money(BigInt(*minor), currency);
}

std::optional<QString> priceOfferProblem(const std::optional<Money>& price) {
    if (!price || price->amount() <= BigInt(0))
        return tr("Escribí el precio de oferta.");
    return std::nullopt;
}

// Accepts a JSON number or a number written as text. A missing key, null or unreadable text gives
// 0, so the caller cannot tell them from a real 0.
double insightNumber(const QJsonObject& insights, const QString& key) {
    const QJsonValue v = insights.value(key);
    if (v.isDouble())
        return v.toDouble();
    if (v.isString()) {
        bool ok = false;
        // QString reads with the C locale: "12.5" is 12.5, while "12,5" does not convert.
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok ? d : 0;
    }
    return 0;
}

} // namespace zo::offers
