// The offers side's rules: tabs, outcomes, suggested counters and the checks on amounts,
// messages and the offer rules form, with the records they read.
#include "offers/offer_list_model.h"
#include "offers/offer_logic.h"

#include "hosted/errors.h"
#include "hosted/rest_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

using namespace zo;
using namespace zo::offers;
using namespace Qt::StringLiterals;

namespace {

// Currency used by nearly all the tests. The input rows show it has two decimals: "12,50" is read
// as 1250 minor units.
const QString kBob = QStringLiteral("BOB");

// Takes minor units, not whole ones: bob(15000) is 150.00. The numbers in the tables below are to
// be read the same way unless a row's name says units.
Money bob(qint64 minor) {
    return Money(BigInt(minor), kBob);
}

// A manual, pending offer with no counter and no end, from which each test changes just the fields
// it is about. The id is the same on each call, so a test that tells offers apart by id has to set
// its own. Both amounts are in minor units, the list price first.
StudioOffer offerOf(qint64 listed, qint64 amount, const QString& status = QStringLiteral("pending"),
                    bool automated = false) {
    StudioOffer o;
    o.id = QStringLiteral("o1");
    o.listed = bob(listed);
    o.offer = bob(amount);
    o.status = status;
    o.automated = automated;
    o.buyer.name = QStringLiteral("Camila Rojas");
    o.title = QStringLiteral("Poncho");
    // A fixed moment rather than the clock, so that tests which order offers by time or add
    // seconds to it give the same result on each run.
    o.createdAt = QDateTime(QDate(2026, 12, 15), QTime(10, 0));
    return o;
}

} // namespace

// Qt Test runs the private slots in order and pairs each one with the "_data" slot of the same
// name, calling it once per row of that table. QFETCH finds a column by its name and type, so a
// column renamed or retyped in the table has to be changed in the test as well. The slots share no
// members: each builds its own offers, caches and models. Q_OBJECT in a source file is why the moc
// output is included at the very end.
class TestOfferLogic : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each status gives two rows, one for an offer handled by hand and one for an automated offer.
    // An automated offer that is still open is listed under "u" alone, while a closed one is
    // listed under its status's tab and under "u". A status the code doesn't know falls in no tab
    // by hand, yet still in "u" when automated.
    void inTabForEveryStatus_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("automated");
        QTest::addColumn<QString>("tabs"); // p a r u: pending accepted rejected automated
        const struct {
            const char* status;
            const char* manual;
            const char* automatic;
        } rows[] = {{"pending", "p", "u"},    {"countered", "p", "u"}, {"accepted", "a", "au"},
                    {"converted", "a", "au"}, {"rejected", "r", "ru"}, {"expired", "r", "ru"},
                    {"cancelled", "r", "ru"}, {"other", "", "u"}};
        for (const auto& r : rows) {
            QTest::addRow("%s", r.status)
                << QString::fromLatin1(r.status) << false << QString::fromLatin1(r.manual);
            QTest::addRow("%s automated", r.status)
                << QString::fromLatin1(r.status) << true << QString::fromLatin1(r.automatic);
        }
    }
    void inTabForEveryStatus() {
        QFETCH(QString, status);
        QFETCH(bool, automated);
        QFETCH(QString, tabs);
        const StudioOffer o = offerOf(15000, 10000, status, automated);
        // Collects a letter for each tab that claims the offer. The letters are added in the order
        // p, a, r, u, so the expected strings in the table must keep that order: "au" matches,
        // "ua" would not.
        QString in;
        if (inTab(o, OfferTab::pending))
            in += QLatin1Char('p');
        if (inTab(o, OfferTab::accepted))
            in += QLatin1Char('a');
        if (inTab(o, OfferTab::rejected))
            in += QLatin1Char('r');
        if (inTab(o, OfferTab::automated))
            in += QLatin1Char('u');
        QCOMPARE(in, tabs);
        // Waiting for the seller depends on the status alone. A countered offer sits in the
        // pending tab without waiting for the seller, and an automated pending one waits although
        // that tab doesn't show it.
        QCOMPARE(awaitsSeller(o), status == QLatin1String("pending"));
    }

    // Pins the whole wording, with its amounts, for each mix of status, counter, automation and
    // end time. Amounts go through format() on both sides, so a change to the money format alone
    // doesn't break these rows.
    void outcomeTexts_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("withCounter");
        QTest::addColumn<bool>("automated");
        QTest::addColumn<bool>("expiresSet");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("tone");
        // The test sets this same 125.00 as the counter when withCounter is true. Against the list
        // price of 150.00 it is 25 / 150 = 16.7% off, which is the "-17%" in the countered rows.
        const QString c = bob(12500).format(); // the counter
        const QString off = bob(10000).format();
        const QString rules = QStringLiteral(" por tus reglas de ofertas");
        const int good = int(Tone::success), violet = int(Tone::accent), bad = int(Tone::danger),
                  amber = int(Tone::warning);
        // Without a counter the agreed price is the buyer's own offer, 100.00. The next row has a
        // counter, and then the 125.00 is the agreed price instead.
        QTest::newRow("accepted") << u"accepted"_s << false << false << false
                                  << u"Oferta aceptada"_s
                                  << u"Precio acordado: "_s + off +
                                         u". Es sólo para este comprador y tiene 30 minutos para "
                                         "pagarlo."_s
                                  << good;
        QTest::newRow("accepted counter rules")
            << u"accepted"_s << true << true << false << u"Oferta aceptada"_s + rules
            << u"Precio acordado: "_s + c +
                   u". Es sólo para este comprador y tiene 30 minutos para pagarlo."_s
            << good;
        QTest::newRow("converted")
            << u"converted"_s << false << false << false << u"Se convirtió en compra"_s
            << u"El comprador pagó "_s + off + u"."_s << good;
        // For a converted offer the mention of the rules goes in the text, in brackets, and not at
        // the end of the title as it does for accepted, countered and rejected ones.
        QTest::newRow("converted rules")
            << u"converted"_s << true << true << false << u"Se convirtió en compra"_s
            << u"El comprador pagó "_s + c + u" (aceptada por tus reglas)."_s << good;
        // A countered offer may come without its amount. The text then leaves out the price and
        // the percentage rather than showing an empty or zero one.
        QTest::newRow("countered without amount")
            << u"countered"_s << false << false << false << u"Contraoferta enviada"_s
            << u"Esperando la respuesta del comprador."_s << violet;
        // With no end time the text states the 10 minutes. The next row has an end time, and its
        // text leaves the minutes out and only says that the answer is awaited.
        QTest::newRow("countered, no end")
            << u"countered"_s << true << false << false << u"Contraoferta enviada"_s
            << u"Le propusiste "_s + c + u" (-17%). Tiene 10 minutos para aceptarla o no."_s
            << violet;
        QTest::newRow("countered by rules, with end")
            << u"countered"_s << true << true << true << u"Contraoferta enviada"_s + rules
            << u"Le propusiste "_s + c + u" (-17%). Esperando que la acepte o no."_s << violet;
        QTest::newRow("rejected") << u"rejected"_s << false << false << false
                                  << u"Oferta rechazada"_s
                                  << u"El comprador puede volver a ofertar hasta tres veces por "
                                     "vivo."_s
                                  << bad;
        QTest::newRow("rejected rules")
            << u"rejected"_s << false << true << false << u"Oferta rechazada"_s + rules
            << u"El comprador puede volver a ofertar hasta tres veces por vivo."_s << bad;
        QTest::newRow("expired") << u"expired"_s << false << false << false << u"La oferta venció"_s
                                 << u"Nadie la respondió a tiempo."_s << amber;
        // An expired offer with a counter means the buyer let the counter lapse, so both title and
        // text differ from the row above, where nobody answered the offer itself.
        QTest::newRow("expired counter")
            << u"expired"_s << true << false << false << u"La contraoferta venció"_s
            << u"El comprador no respondió a tu contraoferta de "_s + c + u" en los 10 minutos."_s
            << amber;
        QTest::newRow("cancelled")
            << u"cancelled"_s << false << false << false << u"El comprador no aceptó"_s
            << u"La oferta se canceló."_s << bad;
        QTest::newRow("cancelled counter")
            << u"cancelled"_s << true << false << false << u"El comprador no aceptó"_s
            << u"No quiso tu contraoferta de "_s + c + u"."_s << bad;
        QTest::newRow("pending") << u"pending"_s << false << false << false
                                 << u"Esperando tu respuesta"_s << u""_s << violet;
        // An unknown status reads like a pending one, with an empty text. The automated flag is
        // set here to show that this fallback doesn't add the mention of the rules to its title.
        QTest::newRow("unknown") << u"paused"_s << false << true << false
                                 << u"Esperando tu respuesta"_s << u""_s << violet;
    }
    void outcomeTexts() {
        QFETCH(QString, status);
        QFETCH(bool, withCounter);
        QFETCH(bool, automated);
        QFETCH(bool, expiresSet);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(int, tone);
        StudioOffer o = offerOf(15000, 10000, status, automated);
        if (withCounter)
            o.counter = bob(12500);
        // 600 seconds are the 10 minutes the texts speak of. The exact value isn't compared; the
        // rows only show that having an end changes the wording.
        if (expiresSet)
            o.expiresAt = o.createdAt.addSecs(600);
        const Outcome out = outcomeOf(o);
        QCOMPARE(out.title, title);
        QCOMPARE(out.text, text);
        QCOMPARE(int(out.tone), tone);
    }

    // The expected counters fit a quarter and a half of the gap above the offer, rounded down to
    // the price step. For 150 / 100 a quarter gives 11250, which becomes 11000, and a half gives
    // 12500. For 8.00 / 5.00 a quarter gives 575, which becomes 570, and a half gives 650.
    void suggestions_data() {
        QTest::addColumn<qint64>("listed");
        QTest::addColumn<qint64>("offer");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("150 / 100: the middle goes down")
            << qint64(15000) << qint64(10000) << QList<qint64>{11000, 12500};
        // A counter has to lie strictly between the offer and the list price. Between 999 and 1000
        // there is no whole minor unit left, so nothing can be suggested.
        QTest::newRow("gap of 1: none") << qint64(1000) << qint64(999) << QList<qint64>{};
        QTest::newRow("gap of 0: none") << qint64(1000) << qint64(1000) << QList<qint64>{};
        // Only 999 lies between 998 and 1000, so the two suggestions shrink to one instead of
        // repeating the same amount.
        QTest::newRow("gap of 2: one") << qint64(1000) << qint64(998) << QList<qint64>{999};
        // 998 and 999 are the only amounts between 997 and 1000. Rounding to the usual step would
        // leave that range, so here the suggestions are one minor unit apart.
        QTest::newRow("gap of 3: both at the last step")
            << qint64(1000) << qint64(997) << QList<qint64>{998, 999};
        QTest::newRow("big price, step 1000")
            << qint64(12000000) << qint64(8000000) << QList<qint64>{9000000, 10000000};
        QTest::newRow("below 10 units, step 0.10")
            << qint64(800) << qint64(500) << QList<qint64>{570, 650};
    }
    void suggestions() {
        QFETCH(qint64, listed);
        QFETCH(qint64, offer);
        QFETCH(QList<qint64>, expected);
        const QList<Money> got = suggestedCounters(offerOf(listed, offer));
        QList<qint64> minors;
        for (const Money& m : got) {
            // Comparing bare numbers gives readable failures but drops the currency, which is why
            // the next line checks it for each suggestion.
            minors << m.amount().toInt64Clamped();
            QCOMPARE(m.currency(), kBob);
        }
        QCOMPARE(minors, expected);
    }

    // Both columns are in minor units, so the first row says that a price of 100000.00 moves in
    // steps of 1000.00. The rows come in pairs on either side of a change: 200 units gives a step
    // of 10, 199 gives 5. Between the pairs the step changes too, from 100 units at 5000 to 500 at
    // 99999, but where it does is not pinned here.
    void steps_data() {
        QTest::addColumn<qint64>("listed");
        QTest::addColumn<qint64>("step");
        QTest::newRow("100000 units") << qint64(10000000) << qint64(100000);
        QTest::newRow("99999 units") << qint64(9999900) << qint64(50000);
        QTest::newRow("5000 units") << qint64(500000) << qint64(10000);
        QTest::newRow("4999 units") << qint64(499900) << qint64(5000);
        QTest::newRow("200 units") << qint64(20000) << qint64(1000);
        QTest::newRow("199 units") << qint64(19900) << qint64(500);
        QTest::newRow("10 units") << qint64(1000) << qint64(100);
        QTest::newRow("9.99 units") << qint64(999) << qint64(10);
    }
    void steps() {
        QFETCH(qint64, listed);
        QFETCH(qint64, step);
        QCOMPARE(priceStep(bob(listed)).toInt64Clamped(), step);
    }

    // The offer is 100.00 and the list price 150.00, and a counter must lie strictly between them.
    // The typed text goes through parseAmount first, so the rows cover both how it is read and
    // which message follows.
    void counterChecks_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("problem"); // "" none
        const QString low = u"Tiene que ser más alta que la oferta ("_s + bob(10000).format() +
                            u"). Si te sirve ese precio, aceptala."_s;
        const QString high =
            u"Tiene que ser más baja que el precio de lista ("_s + bob(15000).format() + u")."_s;
        QTest::newRow("empty") << u""_s << u"Escribí un importe válido."_s;
        QTest::newRow("letters") << u"abc"_s << u"Escribí un importe válido."_s;
        QTest::newRow("negative") << u"-5"_s << u"Escribí un importe válido."_s;
        // An amount too large for 64 bits is refused as unreadable. It doesn't get the "lower than
        // the list price" message that a readable but too high amount gets.
        QTest::newRow("beyond 64 bits")
            << u"999999999999999999999"_s << u"Escribí un importe válido."_s;
        // Zero is a readable amount, so it gets the message about being too low and not the one
        // about an invalid amount.
        QTest::newRow("zero") << u"0"_s << low;
        QTest::newRow("equal to the offer") << u"100"_s << low;
        QTest::newRow("one unit above the offer") << u"100,01"_s << u""_s;
        QTest::newRow("dot as decimal point") << u"100.01"_s << u""_s;
        // Shows that a lone dot followed by two digits is a decimal point. Read as 120, the amount
        // would lie between 100 and 150 and raise no problem; read as 1.20 it is too low.
        QTest::newRow("a small amount") << u"1.20"_s << low;
        QTest::newRow("one unit below the list price") << u"149,99"_s << u""_s;
        QTest::newRow("equal to the list price") << u"150"_s << high;
        // With a comma after it the dot groups thousands, so this is 1500.00 and lies above the
        // list price.
        QTest::newRow("above the list price") << u"1.500,00"_s << high;
    }
    void counterChecks() {
        QFETCH(QString, typed);
        QFETCH(QString, problem);
        const std::optional<QString> got =
            counterProblem(offerOf(15000, 10000), parseAmount(typed, kBob));
        // An empty string stands for "no problem" in the table, so a problem with an empty text
        // would count as none here.
        QCOMPARE(got.value_or(QString()), problem);
    }

    void moneyInput_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("minor"); // -1: refused
        QTest::newRow("comma") << u"12,50"_s << qint64(1250);
        QTest::newRow("point") << u"12.50"_s << qint64(1250);
        QTest::newRow("thousands and comma") << u"1.234,56"_s << qint64(123456);
        QTest::newRow("space thousands") << u"1 000"_s << qint64(100000);
        // A reader that let the sign through would give -300, not -1, so this row does tell a
        // refusal from a negative amount.
        QTest::newRow("negative") << u"-3"_s << qint64(-1);
        QTest::newRow("words") << u"doce"_s << qint64(-1);
    }
    void moneyInput() {
        QFETCH(QString, typed);
        QFETCH(qint64, minor);
        const std::optional<Money> m = parseAmount(typed, kBob);
        QCOMPARE(m ? m->amount().toInt64Clamped() : qint64(-1), minor);
    }

    // Only the typed text and the refusal vary by row. The suffix and hint checks at the end of
    // the test don't use the row and simply run again for each one.
    void priceOfferRefusesZeroAndBlank_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::newRow("zero") << u"0"_s << true;
        QTest::newRow("blank") << u" "_s << true;
        QTest::newRow("negative") << u"-10"_s << true;
        // A price above the current one is not refused. What it loses is the discount suffix, as
        // the test below checks with the same 500 against 400.
        QTest::newRow("above the current price") << u"500"_s << false;
    }
    void priceOfferRefusesZeroAndBlank() {
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        const std::optional<QString> p = priceOfferProblem(parseAmount(typed, kBob));
        QCOMPARE(p.has_value(), refused);
        if (refused)
            QCOMPARE(*p, QStringLiteral("Escribí el precio de oferta."));
        QCOMPARE(priceOfferSuffix(parseAmount(QStringLiteral("500"), kBob), bob(40000)), QString());
        // 340 against 400 is 60 / 400 = 15% off.
        QCOMPARE(priceOfferSuffix(parseAmount(QStringLiteral("340"), kBob), bob(40000)),
                 QStringLiteral("-15%"));
        // The example shown in the hint is the current price less 15%: 400.00 gives 340.00. With
        // no current price the hint falls back to a plain 100, without any currency.
        QCOMPARE(priceOfferHint(bob(40000)), QStringLiteral("Ej.: ") + bob(34000).format());
        QCOMPARE(priceOfferHint(std::nullopt), QStringLiteral("Ej.: 100"));
    }

    // Messages are refused when they seem to carry a way to reach someone elsewhere. Digits count
    // together across spaces, so seven single digits are refused as a phone number, while a run of
    // six passes, since amounts and order numbers are common in a message.
    void contactChecks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("refused");
        QTest::newRow("seven digits with spaces") << u"llamame 7 1 2 3 4 5 6"_s << true;
        QTest::newRow("six digits") << u"son 123456 pesos"_s << false;
        QTest::newRow("e-mail") << u"escribime a Ana.R@correo.com"_s << true;
        QTest::newRow("whatsapp link") << u"mirá wa.me/59170000"_s << true;
        QTest::newRow("word ending in .bo") << u"mi tienda.bo"_s << true;
        QTest::newRow("telegram link") << u"t.me/ana"_s << true;
        QTest::newRow("web") << u"WWW.algo"_s << true;
        QTest::newRow("plain") << u"¡Gracias por tu oferta! Lo despachamos hoy."_s << false;
    }
    void contactChecks() {
        QFETCH(QString, text);
        QFETCH(bool, refused);
        QCOMPARE(contactProblem(text).has_value(), refused);
    }

    // Whole percent off the list price: 5000 / 15000 = 33.3% gives 33. An exact half goes up, as
    // 50 / 10000 = 0.5% gives 1.
    void discounts_data() {
        QTest::addColumn<qint64>("price");
        QTest::addColumn<qint64>("listed");
        QTest::addColumn<qint64>("percent");
        QTest::newRow("a third") << qint64(10000) << qint64(15000) << qint64(33);
        QTest::newRow("half up") << qint64(9950) << qint64(10000) << qint64(1); // 0.5 → 1
        QTest::newRow("just below half") << qint64(99951) << qint64(100000) << qint64(0);
        // A price above the list gives 0, not a negative discount, so callers needn't handle a
        // sign.
        QTest::newRow("above the list") << qint64(20000) << qint64(15000) << qint64(0);
        // A list price of zero would mean dividing by zero, so it has its own result, 0.
        QTest::newRow("free list price") << qint64(100) << qint64(0) << qint64(0);
        QTest::newRow("everything off") << qint64(0) << qint64(15000) << qint64(100);
    }
    void discounts() {
        QFETCH(qint64, price);
        QFETCH(qint64, listed);
        QFETCH(qint64, percent);
        QCOMPARE(discountOf(bob(price), bob(listed)), percent);
    }

    void sumsAndTimes() {
        QCOMPARE(times(bob(250), 0), bob(250));
        QCOMPARE(times(bob(250), 3), bob(750));
        QCOMPARE(sum({bob(100), bob(250)}, kBob), bob(350));
        // The currency is passed apart from the amounts because an empty list has none to take it
        // from; the sum is then zero in that currency.
        QCOMPARE(sum({}, kBob), bob(0));
        QCOMPARE(currencySymbol(kBob), QStringLiteral("Bs."));
        QCOMPARE(currencySymbol(QStringLiteral("XXX")), QString());

        QList<StudioOffer> board;
        // Has both a counter and a quantity, to show that a tab's sum takes the counter in place
        // of the offer and multiplies by the quantity: 12000 x 2 = 24000. With the offer it would
        // have been 20000.
        StudioOffer a = offerOf(15000, 10000, QStringLiteral("accepted"));
        a.counter = bob(12000);
        a.quantity = 2;
        board << a << offerOf(15000, 9000, QStringLiteral("pending"))
              << offerOf(15000, 8000, QStringLiteral("rejected"));
        QCOMPARE(tabSum(board, OfferTab::accepted, kBob), bob(24000));
        QCOMPARE(tabSum(board, OfferTab::pending, kBob), bob(9000));
        QCOMPARE(tabSum(board, OfferTab::rejected, kBob), bob(8000));
        QCOMPARE(tabCount(board, OfferTab::automated), 0);
    }

    // The one-pass figures agree with the tab-by-tab ones on a board of every status, some
    // answered by the rules (counted in their status's tab too).
    void tabFiguresInOnePass() {
        QList<StudioOffer> board;
        const QStringList statuses = {QStringLiteral("pending"),  QStringLiteral("countered"),
                                      QStringLiteral("accepted"), QStringLiteral("converted"),
                                      QStringLiteral("rejected"), QStringLiteral("expired"),
                                      QStringLiteral("cancelled")};
        // 28 offers go four times round the seven statuses. The flags follow cycles of 3, 2 and 5,
        // which share no factor with 7, so statuses meet different mixes of automation, quantity
        // and counter instead of the same one each time round.
        for (int i = 0; i < 28; ++i) {
            StudioOffer o = offerOf(15000, 7000 + 100 * i, statuses.at(i % statuses.size()));
            o.automated = i % 3 == 0;
            o.quantity = 1 + i % 2;
            if (i % 5 == 0)
                o.counter = bob(12000);
            board << o;
        }
        const TabFigures f = tabFigures(board, kBob);
        for (const OfferTab tab : kOfferTabs) {
            QCOMPARE(f.counts[int(tab)], tabCount(board, tab));
            QCOMPARE(f.sums.at(int(tab)), tabSum(board, tab, kBob));
            // Without this, the two ways of counting could agree on zero and the comparison would
            // prove nothing. It also means the board above must keep at least one offer in each
            // tab.
            QVERIFY(f.counts[int(tab)] > 0);
        }
        // An empty board still has a count and a sum for the tabs, with the sum being zero in the
        // given currency, so they can be read without checking first.
        const TabFigures none = tabFigures({}, kBob);
        QCOMPARE(none.counts[int(OfferTab::pending)], 0);
        QCOMPARE(none.sums.at(int(OfferTab::accepted)), bob(0));
    }

    // The texts of rules that are switched off stay filled with 5, 40 or 10, as on the form. They
    // take no part in the checks, so each row's problem comes from the rules that are on.
    void rulesForm_data() {
        QTest::addColumn<bool>("acceptOn");
        QTest::addColumn<QString>("accept");
        QTest::addColumn<bool>("rejectOn");
        QTest::addColumn<QString>("reject");
        QTest::addColumn<bool>("counterOn");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<QString>("problem");
        QTest::newRow("none on") << false << u"5"_s << false << u"40"_s << false << u"10"_s
                                 << u"Elegí al menos una regla, o apagá las reglas."_s;
        // Accepting starts at 0%, meaning only the full price is accepted. Rejecting and
        // countering start at 1%, as their messages say.
        QTest::newRow("accept 0 allowed")
            << true << u"0"_s << false << u"40"_s << false << u"10"_s << u""_s;
        QTest::newRow("accept 91") << true << u"91"_s << false << u"40"_s << false << u"10"_s
                                   << u"Aceptar sola: un porcentaje entre 0 y 90."_s;
        // A blank percentage is not taken as 0, which would be allowed here; it gets the range
        // message.
        QTest::newRow("accept blank") << true << u" "_s << false << u"40"_s << false << u"10"_s
                                      << u"Aceptar sola: un porcentaje entre 0 y 90."_s;
        QTest::newRow("reject 0") << false << u"5"_s << true << u"0"_s << false << u"10"_s
                                  << u"Rechazar sola: un porcentaje entre 1 y 99."_s;
        QTest::newRow("reject 99")
            << false << u"5"_s << true << u"99"_s << false << u"10"_s << u""_s;
        QTest::newRow("counter 91") << false << u"5"_s << false << u"40"_s << true << u"91"_s
                                    << u"Contraofertar sola: un porcentaje entre 1 y 90."_s;
        // The limits may not be equal: at exactly 10% off, an offer would match both the accept
        // and the reject rule.
        QTest::newRow("accept 10 reject 10")
            << true << u"10"_s << true << u"10"_s << false << u"10"_s
            << u"El descuento para aceptar sola tiene que ser menor que el de rechazar sola."_s;
        // A counter of 10% asks for a price that offers up to 10% off already get by being
        // accepted, so it must be strictly larger than the accept limit.
        QTest::newRow("accept 10 counter 10")
            << true << u"10"_s << false << u"40"_s << true << u"10"_s
            << u"La contraoferta tiene que pedir más descuento que el que ya aceptás solo (si no, "
               "nunca se usa)."_s;
        // Valid because 5 < 10 and 5 < 40: the accept limit lies below both others.
        QTest::newRow("all three") << true << u"5"_s << true << u"40"_s << true << u"10"_s << u""_s;
    }
    void rulesForm() {
        QFETCH(bool, acceptOn);
        QFETCH(QString, accept);
        QFETCH(bool, rejectOn);
        QFETCH(QString, reject);
        QFETCH(bool, counterOn);
        QFETCH(QString, counter);
        QFETCH(QString, problem);
        RulesForm f;
        f.enabled = true;
        f.acceptOn = acceptOn;
        f.acceptText = accept;
        f.rejectOn = rejectOn;
        f.rejectText = reject;
        f.counterOn = counterOn;
        f.counterText = counter;
        // The form is switched on at first because the checks only apply then. The same texts are
        // tried again below with the form off, where even a wrong percentage must not stop the
        // save.
        QCOMPARE(rulesProblem(f).value_or(QString()), problem);
        f.enabled = false;
        QVERIFY(!rulesProblem(f)); // switched off it always saves
        QCOMPARE(f.rules().enabled, false);
    }

    // Only the reject rule is set in the loaded record. The other two come up switched off, but
    // with their default texts, so that turning one on starts from a usable number.
    void rulesLoadedKeepTheDefaults() {
        OfferRules r;
        r.enabled = true;
        r.rejectFrom = 30;
        const RulesForm f = RulesForm::from(r);
        QCOMPARE(f.acceptOn, false);
        QCOMPARE(f.acceptText, QStringLiteral("5"));
        QCOMPARE(f.counterText, QStringLiteral("10"));
        QCOMPARE(f.rejectOn, true);
        QCOMPARE(f.rejectText, QStringLiteral("30"));
        // Going back to a record must leave the switched-off rules unset, although their texts
        // read 5 and 10. Otherwise loading and saving without a change would add rules.
        QCOMPARE(f.rules(), r);
    }

    void rulesExamples() {
        // The percentages are not set here, so the examples rest on the form's own defaults: 5% to
        // accept gives 950.00 out of 1000.00, and 10% to counter gives 900.00.
        RulesForm f;
        f.enabled = true;
        f.acceptOn = true;
        const Money thousand = bob(100000);
        QCOMPARE(rulesExample(f, kBob),
                 u"Por ejemplo, con un producto de "_s + thousand.format() + u": si te ofrecen "_s +
                     bob(95000).format() +
                     u" o más, se acepta sola. Lo que no entre en una regla queda pendiente para "
                     "que respondas vos."_s);
        // A counter rule without a reject rule catches each lower offer, so the closing sentence
        // about offers left pending is gone. The expected text ends in a space, which is part of
        // the comparison.
        f.acceptOn = false;
        f.counterOn = true;
        QCOMPARE(rulesExample(f, kBob),
                 u"Por ejemplo, con un producto de "_s + thousand.format() +
                     u": cualquier oferta más baja recibe una contraoferta "_s
                     u"de "_s +
                     bob(90000).format() + u". "_s);
        f.counterOn = false;
        QCOMPARE(rulesExample(f, kBob), QString());
    }

    // The board is given out of time order on purpose: older at 10:00, countered at 10:02, newer
    // at 10:01. An order that merely copied the input would fail.
    void visibleRowsAndFocus() {
        StudioOffer older = offerOf(15000, 9000);
        older.id = QStringLiteral("older");
        older.buyer.username = QStringLiteral("mateo_q");
        StudioOffer newer = offerOf(15000, 9000);
        newer.id = QStringLiteral("newer");
        newer.createdAt = older.createdAt.addSecs(60);
        StudioOffer countered = offerOf(15000, 9000, QStringLiteral("countered"));
        countered.id = QStringLiteral("countered");
        countered.createdAt = older.createdAt.addSecs(120);
        StudioOffer rules = offerOf(15000, 14000, QStringLiteral("accepted"), true);
        rules.id = QStringLiteral("rules");
        const QList<StudioOffer> board{older, countered, newer, rules};
        QStringList ids;
        for (const StudioOffer& o : visibleOffers(board, OfferTab::pending, {}))
            ids << o.id;
        // Offers waiting for the seller come first, newest first. The countered one comes last
        // although it is the most recent, since the seller has nothing to do on it.
        QCOMPARE(ids, (QStringList{u"newer"_s, u"older"_s, u"countered"_s}));
        // The search ignores outer spaces and letter case and matches part of the username,
        // "mateo_q".
        QCOMPARE(visibleOffers(board, OfferTab::pending, QStringLiteral(" MATEO ")).size(), 1);
        // This offer is in both the accepted and the automated tab; when a single tab is needed,
        // the one of its status wins.
        QCOMPARE(tabOf(rules), OfferTab::accepted);
        // A bulk answer goes only to offers still waiting for the seller, so the selected
        // countered and accepted ones are dropped even though the user had marked them.
        QCOMPARE(bulkIds(board, {u"older"_s, u"countered"_s, u"rules"_s}), QStringList{u"older"_s});
        QStringList cards;
        for (const StudioOffer& o : pendingCards(board))
            cards << o.id;
        // The cards run the other way from the list, oldest first, and leave out the countered
        // offer.
        QCOMPARE(cards, (QStringList{u"older"_s, u"newer"_s}));
    }

    void bulkNotices() {
        // The arguments are accept or reject, how many were answered, how many were asked for, and
        // the error if there was one.
        QCOMPARE(bulkNotice(true, 3, 3, std::nullopt).text, QStringLiteral("3 ofertas aceptadas"));
        // The error text follows a full stop and so gets a capital letter: "esta" becomes "Esta".
        const BulkNotice partly = bulkNotice(false, 1, 3, QStringLiteral("esta oferta ya fue"));
        QVERIFY(partly.failed);
        QCOMPARE(partly.text, QStringLiteral("1 de 3 rechazadas. Las demás: Esta oferta ya fue"));
        // An error that is present but empty is still an error. A general text takes its place, so
        // the notice doesn't end after "Las demás:".
        QCOMPARE(bulkNotice(true, 0, 2, QString()).text,
                 QStringLiteral("0 de 2 aceptadas. Las demás: No se pudo responder la oferta. "
                                "Probá de nuevo."));
    }

    void detailStartsWhereItShould() {
        // With 1000 against 999 no counter fits between the two, so the detail has to start on
        // accepting in both the quick and the custom choice.
        const StudioOffer close = offerOf(1000, 999);
        QCOMPARE(initialQuickChoice(true, suggestedCounters(close)), Answer::accept);
        QCOMPARE(initialCustomChoice(true, close), Answer::accept);
        const StudioOffer wide = offerOf(15000, 10000);
        QCOMPARE(initialQuickChoice(true, suggestedCounters(wide)), Answer::counter);
        // With the first argument false the start is accepting, even where counters could be
        // suggested.
        QCOMPARE(initialQuickChoice(false, suggestedCounters(wide)), Answer::accept);
        QCOMPARE(initialCustomChoice(false, wide), Answer::accept);
        const QDateTime now(QDate(2026, 12, 15), QTime(10, 0));
        // Part of a second is dropped: 59.999 seconds left count as 59.
        QCOMPARE(secondsLeft(now.addMSecs(59999), now), 59);
        // A time already past gives a negative number and is not cut to 0, so a caller can see how
        // long ago it ended.
        QCOMPARE(secondsLeft(now.addSecs(-5), now), -5);
    }

    void readsTheRecords() {
        // One row holding many odd values at once: a blank name, a 1 where true is expected, blank
        // and null attributes, an amount given as text and a null counter. All of these are read
        // without refusing the row.
        const QJsonObject row =
            QJsonDocument::fromJson(R"({"id":"o9","status":"countered","automated":true,
                "buyer":{"name":"  ","username":"cami","is_new":true},"watching":1,
                "title":"Poncho","attributes":{"color":" ","extra":null,"n":2,"talle":"M"},
                "listed_minor":15000,"offer_minor":"10000","counter_minor":null,
                "discount_percent":33,"quantity":2,"attempt_no":2,
                "expires_at":"2026-12-15T14:10:00Z","created_at":"2026-12-15T14:00:00Z"})")
                .object();
        // The date passed in is well away from the row's created_at, so the check on createdAt
        // below would fail if it were used instead of the row's own time.
        const StudioOffer o =
            StudioOffer::fromJson(row, kBob, QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
        QCOMPARE(o.id, QStringLiteral("o9"));
        QCOMPARE(o.buyer.name, QStringLiteral("Comprador"));
        QCOMPARE(o.buyer.handle(), QStringLiteral("@cami"));
        QVERIFY(o.buyerIsNew);
        QVERIFY(!o.watching); // only exactly true
        QVERIFY(o.automated);
        // JSON objects keep their keys sorted once read.
        QCOMPARE(o.attributesText, QStringLiteral("2 - M"));
        // Blank and null attributes are left out, and a number is shown as text. The names get a
        // capital here, while attributesText above has the values alone.
        QCOMPARE(attributeLines(o), (QStringList{u"N: 2"_s, u"Talle: M"_s}));
        QCOMPARE(o.listed, bob(15000));
        QCOMPARE(o.offer, bob(10000));
        QVERIFY(!o.counter);
        QCOMPARE(o.quantity, 2);
        QVERIFY(o.expiresAt);
        // Compared in UTC, so the result doesn't depend on the time zone of the machine.
        QCOMPARE(o.createdAt.toUTC(), QDateTime(QDate(2026, 12, 15), QTime(14, 0), Qt::UTC));
        // A blank name is filled in, but an object with none of the fields is refused by throwing;
        // callers must be ready for that.
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 StudioOffer::fromJson(QJsonObject{}, kBob, QDateTime()));
        const OffersBoard board = OffersBoard::fromJson(
            QJsonObject{{u"rules_active"_s, true}, {u"offers"_s, QJsonArray{row}}}, kBob, {});
        QVERIFY(board.rulesActive);
        QCOMPARE(board.offers.size(), 1);
        // A null reply is not an error: it gives an empty board with the rules off.
        QCOMPARE(OffersBoard::fromJson(QJsonValue(), kBob, {}), OffersBoard{});
        // Read through a cache: the same board, and a changed row read anew.
        OfferCache cache;
        const QJsonObject reply{{u"rules_active"_s, true}, {u"offers"_s, QJsonArray{row}}};
        QCOMPARE(OffersBoard::fromJson(reply, kBob, {}, cache), board);
        QCOMPARE(cache.byId.size(), 1);
        // This second read finds the row already in the cache, and must give the same board as the
        // first, which filled it.
        QCOMPARE(OffersBoard::fromJson(reply, kBob, {}, cache), board);
        QJsonObject accepted = row;
        // Same id, other content. The cached offer may only be used when the whole row is the
        // same; going by the id alone would keep showing "countered".
        accepted.insert(u"status"_s, u"accepted"_s);
        const OffersBoard changed = OffersBoard::fromJson(
            QJsonObject{{u"offers"_s, QJsonArray{accepted}}}, kBob, {}, cache);
        QCOMPARE(changed.offers.first().status, u"accepted"_s);
        QVERIFY(!changed.rulesActive);
        QCOMPARE(OffersBoard::fromJson(QJsonObject{}, kBob, {}, cache).offers.size(), 0);
        // The cache keeps only the offers of the latest reply, so it doesn't grow as offers come
        // and go over many polls.
        QVERIFY(cache.byId.isEmpty());
        // An empty pair of braces makes a null JSON value here, so this checks that a null limit
        // leaves the rule unset rather than at 0.
        const OfferRules rules = OfferRules::fromJson(
            QJsonObject{{u"enabled"_s, true}, {u"reject_from"_s, 40}, {u"accept_up_to"_s, {}}});
        QVERIFY(rules.enabled);
        QCOMPARE(rules.rejectFrom, 40);
        QVERIFY(!rules.acceptUpTo);
    }

    // Replies of any shape: read or refused with a reply error, never anything else. Bounded:
    // a fixed seed and a fixed number of rounds, so that it also runs under the sanitizers.
    void randomRepliesAreReadOrRefused() {
        QRandomGenerator gen(20270102);
        // Names the readers look for. Random names would be ignored and the odd values would
        // seldom reach the code that reads them.
        const QStringList keys = {u"id"_s,           u"status"_s,           u"buyer"_s,
                                  u"listed_minor"_s, u"offer_minor"_s,      u"counter_minor"_s,
                                  u"currency"_s,     u"attributes"_s,       u"created_at"_s,
                                  u"expires_at"_s,   u"quantity"_s,         u"automated"_s,
                                  u"rules_active"_s, u"offers"_s,           u"first_seen"_s,
                                  u"accept_up_to"_s, u"discount_percent"_s, u"note"_s};
        // A std::function with a name, because the lambda has to call itself to build nested
        // values.
        std::function<QJsonValue(int)> value = [&](int depth) -> QJsonValue {
            // Past depth 2 only the cases 0 to 5 can be drawn, which are single values. This is
            // what ends the recursion: the deepest values sit at depth 3.
            switch (gen.bounded(depth > 2 ? 6 : 8)) {
            case 0:
                return QJsonValue();
            case 1:
                return gen.bounded(2) == 1;
            case 2:
                // The two factors give numbers with decimals and numbers far beyond 64 bits, for
                // the fields that expect a whole amount, count or percentage.
                return double(qint64(gen.generate64())) * (gen.bounded(2) ? 1e-3 : 1e6);
            case 3:
                return QString::number(qint64(gen.generate64()));
            case 4:
                return u"2026-12-15T14:00:00Z"_s;
            case 5:
                // One character from U+0020 up to just below U+2FFF. The range has no surrogates,
                // so the text is valid, but it takes in spaces of several kinds.
                return QString(QChar(char16_t(gen.bounded(0x20, 0x2FFF))));
            case 6: {
                QJsonObject o;
                // Up to seven entries. A name drawn twice replaces its earlier value, so the
                // object may end up with fewer.
                for (int i = 0, n = gen.bounded(8); i < n; ++i)
                    o.insert(keys[gen.bounded(int(keys.size()))], value(depth + 1));
                return o;
            }
            default: {
                QJsonArray a;
                for (int i = 0, n = gen.bounded(4); i < n; ++i)
                    a.append(value(depth + 1));
                return a;
            }
            }
        };
        int read = 0;
        for (int round = 0; round < 3000; ++round) {
            const QJsonValue reply = value(0);
            // Only ReplyError is caught. An exception of any other type leaves the test and makes
            // it fail, which is the point of the rounds.
            try {
                const OffersBoard board = OffersBoard::fromJson(reply, kBob, QDateTime());
                // What was read must also hold up in the functions that use it. Their results are
                // dropped, as only a crash or an exception matters here.
                for (const StudioOffer& o : board.offers) {
                    (void)outcomeOf(o);
                    (void)suggestedCounters(o);
                    (void)attributeLines(o);
                }
                (void)BuyerCard::fromJson(reply);
                (void)OfferRules::fromJson(reply);
                // Reached only when the board, the buyer card and the rules all accept the same
                // reply.
                ++read;
            } catch (const hosted::ReplyError&) {
            }
        }
        // If the readers refused everything, the loop would pass without having tested them; at
        // least one reply has to get through.
        QVERIFY(read > 0);
    }

    // Polls of raw answers, read on a worker thread as the feed does and on this thread as the
    // remote call and OffersBoard::fromJson read them: the same boards, failures and caches.
    void workerReadsWhatTheUiThreadReads_data() {
        // Each row is a series of polls, not separate cases: the caches carry over from one body
        // to the next, so the order of the bodies matters.
        QTest::addColumn<QList<QByteArray>>("bodies");
        const QByteArray a =
            R"({"id":"a","status":"pending","buyer":{"name":"Ana","is_new":true},"title":"Poncho",)"
            R"("attributes":{"talle":"M","n":2},"listed_minor":15000,"offer_minor":9000,)"
            R"("currency":"BOB","quantity":2,"created_at":"2026-12-15T14:00:00Z"})";
        // Has no buyer, title, quantity or currency, so the defaults for missing fields are
        // compared between the two ways of reading too.
        const QByteArray b = R"({"id":"b","status":"countered","counter_minor":12000,)"
                             R"("expires_at":"2026-12-15T14:10:00Z","listed_minor":15000,)"
                             R"("offer_minor":8000,"created_at":"2026-12-15T14:01:00Z"})";
        // Works on a copy, since replace() changes the array it is called on. The id stays "b"
        // with a new status, which makes a cached row go stale.
        const QByteArray bAccepted = QByteArray(b).replace("countered", "accepted");
        const QByteArray noTime = R"({"id":"c","listed_minor":100,"offer_minor":90})";
        // The rules value is pasted in as raw JSON, so a row can pass something that isn't a
        // boolean, such as a quoted text.
        auto board = [](const QByteArray& rows, const QByteArray& rules = "true") -> QByteArray {
            return "{\"rules_active\":" + rules + ",\"offers\":[" + rows + "]}";
        };
        QTest::newRow("empty body") << QList<QByteArray>{"", "  \n"};
        QTest::newRow("scalars") << QList<QByteArray>{"null", "\"texto\"", "12", "[]"};
        QTest::newRow("not JSON") << QList<QByteArray>{"{", board(a) + "x", "<html>"};
        // The second body repeats the first, and the third has the same rows swapped, so the order
        // must come from the reply and not from the cache.
        QTest::newRow("the same rows again")
            << QList<QByteArray>{board(a + "," + b), board(a + "," + b), board(b + "," + a)};
        QTest::newRow("a row changes, one goes")
            << QList<QByteArray>{board(a + "," + b), board(a + "," + bAccepted), board(a, "false")};
        QTest::newRow("without created_at")
            << QList<QByteArray>{board(noTime + "," + a), board(noTime + "," + a)};
        // The middle body has a good row followed by one with neither id nor amounts. The whole
        // reply is refused, and the third body then reads on from the cache of the first.
        QTest::newRow("a refused row keeps the cache")
            << QList<QByteArray>{board(a), board(a + ",{\"status\":\"pending\"}"), board(a)};
        QTest::newRow("wrong types")
            << QList<QByteArray>{board(a), board(a, "\"si\""), "{\"offers\":{\"id\":\"a\"}}",
                                 board(R"({"id":"a","title":5})"), board(a)};
    }
    void workerReadsWhatTheUiThreadReads() {
        QFETCH(const QList<QByteArray>, bodies);
        // One fixed time for both readers. Rows without created_at fall back on the time they are
        // given, and two readings of the clock would make the boards differ.
        const QDateTime now(QDate(2026, 12, 15), QTime(11, 0));
        // One cache per way of reading, never mixed, so that a difference in how they are kept
        // shows up instead of being hidden.
        OfferCache here, worker;
        for (const QByteArray& body : bodies) {
            std::optional<OffersBoard> read;
            QString refused;
            try {
                // The UI thread's way takes two steps, decoding the bytes and then reading the
                // board, and either may throw. This cache is changed in place, so a refused reply
                // must leave it as it was for the comparison of ids below to hold.
                read = OffersBoard::fromJson(
                    hosted::RestClient::decodeRpc(u"studio_live_offers"_s, body), kBob, now, here);
            } catch (const hosted::ReplyError& e) {
                refused = QString::fromUtf8(e.what());
            }
            // The arguments are copied for the worker, so it works on its own cache and shares
            // nothing with this thread. result() waits until it is done.
            OffersRead beside =
                QtConcurrent::run(readOffersReply, body, kBob, now, worker).result();
            QString besideRefused;
            if (beside.failure) {
                // The worker hands its exception back as a value. Rethrowing it here recovers its
                // type, and one that isn't a ReplyError fails the test.
                try {
                    std::rethrow_exception(beside.failure);
                } catch (const hosted::ReplyError& e) {
                    besideRefused = QString::fromUtf8(e.what());
                }
                // An empty text means "not refused" in the comparison below, so a failure without
                // a message would pass for a success.
                QVERIFY(!besideRefused.isEmpty());
            } else {
                // The worker's new cache comes back with its result and is taken over only on
                // success. After a failure the next poll starts from the last good one.
                worker = beside.cache;
            }
            // Also catches the case where one way reads the reply and the other refuses it, since
            // one text would then be empty.
            QCOMPARE(besideRefused, refused);
            if (read)
                QCOMPARE(beside.board, *read);
            QStringList ids = here.byId.keys(), besideIds = worker.byId.keys();
            // Sorted so that the order in which each cache lists its keys plays no part.
            ids.sort();
            besideIds.sort();
            QCOMPARE(besideIds, ids);
            for (auto it = here.byId.cbegin(); it != here.byId.cend(); ++it) {
                // The stored row matters as much as the offer, because it is what the next poll is
                // compared with. The ids were matched above, so value() finds an entry each time.
                QCOMPARE(worker.byId.value(it.key()).row, it->row);
                QCOMPARE(worker.byId.value(it.key()).offer, it->offer);
            }
        }
    }

    // A poll that brings the same offers announces nothing; one new offer inserts one row.
    void modelAppliesDifferences() {
        OfferListModel model;
        QList<StudioOffer> offers;
        for (int i = 0; i < 5; ++i) {
            StudioOffer o = offerOf(15000, 9000 + i);
            o.id = QString::number(i);
            offers << o;
        }
        // Done before the spies are attached, so the signals of the first fill aren't counted.
        model.apply(offers);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        model.apply(offers);
        // The spies are never cleared. Each check below counts all signals since they were
        // attached, not only those of the last apply.
        QCOMPARE(reset.size() + inserted.size() + changed.size() + removed.size(), 0);
        StudioOffer fresh = offerOf(15000, 8000);
        fresh.id = QStringLiteral("new");
        offers.prepend(fresh);
        model.apply(offers);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(changed.size() + reset.size(), 0);
        // Index 2 is the offer with id "1", because the new one put in front moved the others down
        // by one. The rowOf check below relies on the same shift.
        offers[2].status = QStringLiteral("accepted");
        model.apply(offers);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(model.rowOf(QStringLiteral("1")), 2);
        offers.removeAt(3);
        model.apply(offers);
        QCOMPARE(removed.size(), 1);
        // Checked last so that it covers all the steps: a reset would make a view lose its
        // selection and scroll position.
        QCOMPARE(reset.size(), 0);
    }
};

// Starts a QCoreApplication without any GUI, so the tests, the list model's included, run on a
// machine with no display.
QTEST_GUILESS_MAIN(TestOfferLogic)
#include "tst_offer_logic.moc"
