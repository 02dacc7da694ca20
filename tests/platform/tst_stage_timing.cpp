// The summaries of the publishing pipeline's stage timing: nearest-rank median and 95th
// percentile of a batch, and batches that close at their size.
#include "stage_timing.h"

#include <QTest>

using namespace zo::livekit;

// Checks summarizeAges on whole lists and StageTiming on ages added one at a time. Nearest rank
// takes the sorted value at position p * n rounded up, so each expected figure is one of the ages
// and not an average of two. StageTiming returns true from add when a batch is full and fills in
// its summary then.
class TestStageTiming : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void summary_data() {
        QTest::addColumn<QList<qint64>>("ages");
        QTest::addColumn<qint64>("median");
        QTest::addColumn<qint64>("p95");
        QTest::addColumn<qint64>("max");
        QTest::newRow("empty") << QList<qint64>{} << qint64(0) << qint64(0) << qint64(0);
        QTest::newRow("one") << QList<qint64>{7} << qint64(7) << qint64(7) << qint64(7);
        // Median at position 1 of 2, hence 3 and not 6; the 95th percentile at 1.9, rounded up to
        // 2, hence 9.
        QTest::newRow("two, unsorted")
            << QList<qint64>{9, 3} << qint64(3) << qint64(9) << qint64(9);
        // Filled from 100 down to 1, so the result is right only if the ages get sorted.
        QList<qint64> hundred;
        for (int i = 100; i >= 1; --i)
            hundred << i;
        QTest::newRow("1..100") << hundred << qint64(50) << qint64(95) << qint64(100);
        // With ten ages the 95th percentile is at 9.5, rounded up to 10: a single outlier is
        // already the p95.
        QTest::newRow("an outlier") << QList<qint64>{10, 10, 10, 10, 10, 10, 10, 10, 10, 500}
                                    << qint64(10) << qint64(500) << qint64(500);
        QTest::newRow("negative (clock before the stamp)")
            << QList<qint64>{-2, 4, 1} << qint64(1) << qint64(4) << qint64(4);
    }
    void summary() {
        QFETCH(QList<qint64>, ages);
        QFETCH(qint64, median);
        QFETCH(qint64, p95);
        QFETCH(qint64, max);
        const AgeSummary s = summarizeAges(ages);
        QCOMPARE(s.count, int(ages.size()));
        QCOMPARE(s.median, median);
        QCOMPARE(s.p95, p95);
        QCOMPARE(s.max, max);
    }

    void batches_data() {
        QTest::addColumn<int>("batch");
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("summaries");
        QTest::newRow("short of a batch") << 5 << 4 << 0;
        QTest::newRow("exactly one") << 5 << 5 << 1;
        // With batches of 3, the ages 0 to 7 close one at 2 and one at 5; 6 and 7 stay in an open
        // batch without a summary.
        QTest::newRow("two and a part") << 3 << 8 << 2;
        QTest::newRow("batches of one") << 1 << 4 << 4;
    }
    void batches() {
        QFETCH(int, batch);
        QFETCH(int, added);
        QFETCH(int, summaries);
        StageTiming timing("stage", batch);
        int got = 0;
        for (int i = 0; i < added; ++i) {
            AgeSummary s;
            // The summary is read only after a true return, when a batch has just closed.
            if (timing.add(i, &s)) {
                ++got;
                QCOMPARE(s.count, batch);
                // Each batch holds the ages added since the last one closed.
                QCOMPARE(s.max, qint64(got * batch - 1));
            }
        }
        QCOMPARE(got, summaries);
    }
};

QTEST_APPLESS_MAIN(TestStageTiming)
#include "tst_stage_timing.moc"
