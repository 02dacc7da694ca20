// The moderation tools' rules: the time left of a restriction, the length of a blocked word,
// the blocked words line and the order of the live's events.
#include "pages/chat/moderation_texts.h"

#include <QTest>

using namespace zo;

// Checks the moderation rules as plain functions, without a window, a feed or a server. Most tests
// are a pair: a _data slot fills a table, and the slot of the same name runs once for each row.
// The rows sit on both sides of each limit, so a rule that is off by one fails under a named row.
// The time is passed in as an argument, so the results do not depend on the computer's clock.
class TestModerationTexts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void restrictionStatus_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("secondsLeft"); // -1: without end
        QTest::addColumn<QString>("status");
        QTest::newRow("blocked, no end")
            << QStringLiteral("blocked") << -1 << QStringLiteral("Bloqueado");
        // A block reads the same with or without an end: the 600 seconds must not turn into
        // minutes left.
        QTest::newRow("blocked with an end")
            << QStringLiteral("blocked") << 600 << QStringLiteral("Bloqueado");
        QTest::newRow("muted without end")
            << QStringLiteral("muted") << -1 << QStringLiteral("Hasta que lo quites");
        QTest::newRow("30 s") << QStringLiteral("muted") << 30 << QStringLiteral("Menos de 1 min");
        // An end 30 seconds in the past must read like the last minute, never as a negative time.
        QTest::newRow("already over")
            << QStringLiteral("muted") << -30 << QStringLiteral("Menos de 1 min");
        QTest::newRow("1 min") << QStringLiteral("muted") << 60 << QStringLiteral("Quedan 1 min");
        // Whole minutes, rounded down: 599 / 60 is 9, with 59 seconds dropped.
        QTest::newRow("9 min 59 s")
            << QStringLiteral("muted") << 599 << QStringLiteral("Quedan 9 min");
        // 3599 seconds, the last second before the text changes to hours and minutes.
        QTest::newRow("59 min") << QStringLiteral("muted") << 59 * 60 + 59
                                << QStringLiteral("Quedan 59 min");
        QTest::newRow("60 min") << QStringLiteral("muted") << 3600
                                << QStringLiteral("Quedan 1 h 0 min");
        // 7500 seconds: 2 hours take 7200, and the 300 left are 5 minutes.
        QTest::newRow("125 min") << QStringLiteral("muted") << 125 * 60
                                 << QStringLiteral("Quedan 2 h 5 min");
    }
    void restrictionStatus() {
        QFETCH(QString, kind);
        QFETCH(int, secondsLeft);
        QFETCH(QString, status);
        const QDateTime now(QDate(2026, 3, 1), QTime(10, 0));
        Restriction r{QStringLiteral("u1"), QStringLiteral("Ana"), kind, std::nullopt};
        // -1 leaves the end empty, so a restriction that ended one second ago cannot be a row. The
        // row for one already over uses -30.
        if (secondsLeft != -1)
            r.until = now.addSecs(secondsLeft);
        QCOMPARE(moderation::restrictionStatus(r, now), status);
    }

    void blockedWordFits_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("fits");
        QTest::newRow("empty") << QStringLiteral("") << false;
        QTest::newRow("one letter") << QStringLiteral("a") << false;
        QTest::newRow("two letters") << QStringLiteral("ab") << true;
        QTest::newRow("phrase") << QStringLiteral("envío gratis") << true;
        // Both limits are inclusive: 2 to 40 characters fit, while 1 and 41 do not.
        QTest::newRow("40") << QString(40, QLatin1Char('x')) << true;
        QTest::newRow("41") << QString(41, QLatin1Char('x')) << false;
    }
    void blockedWordFits() {
        QFETCH(QString, word);
        QFETCH(bool, fits);
        QCOMPARE(moderation::blockedWordFits(word), fits);
    }

    void blockedWordsLine_data() {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("line");
        QTest::newRow("none") << qint64(0) << QStringLiteral("0 palabras en tu lista.");
        // Only 1 takes the singular; 0 reads as a plural.
        QTest::newRow("one") << qint64(1) << QStringLiteral("1 palabra en tu lista.");
        QTest::newRow("two") << qint64(2) << QStringLiteral("2 palabras en tu lista.");
    }
    void blockedWordsLine() {
        QFETCH(qint64, count);
        QFETCH(QString, line);
        QCOMPARE(moderation::blockedWordsLine(count), line);
    }

    void eventsNewestFirst() {
        const QDateTime t(QDate(2026, 3, 1), QTime(10, 0));
        // The times are t, t+30 and t+10, so newest first gives B, C, A. Neither keeping the input
        // order nor reversing it to C, B, A would pass.
        const QList<ActivityItem> items{
            {QStringLiteral("joined"), QStringLiteral("A"), {}, t, {}},
            {QStringLiteral("liked"), QStringLiteral("B"), {}, t.addSecs(30), {}},
            {QStringLiteral("purchased"), QStringLiteral("C"), {}, t.addSecs(10), {}}};
        QStringList order;
        for (const ActivityItem& item : moderation::newestFirst(items))
            order << item.who;
        QCOMPARE(order,
                 (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A")}));
    }

    void restrictionsOfOneKind() {
        const QList<Restriction> all{
            {QStringLiteral("u1"), QStringLiteral("Ana"), QStringLiteral("muted"), {}},
            {QStringLiteral("u2"), QStringLiteral("Beto"), QStringLiteral("blocked"), {}},
            {QStringLiteral("u3"), QStringLiteral("Caro"), QStringLiteral("muted"), {}}};
        QCOMPARE(moderation::ofKind(all, QStringLiteral("muted")).size(), 2);
        // Beto is second in the full list, so being first here shows that the others were filtered
        // out.
        QCOMPARE(moderation::ofKind(all, QStringLiteral("blocked")).first().name,
                 QStringLiteral("Beto"));
    }
};

// Text rules need no GUI, so the test runs on a QCoreApplication and without a display.
QTEST_GUILESS_MAIN(TestModerationTexts)
#include "tst_moderation_texts.moc"
