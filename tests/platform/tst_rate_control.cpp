// The sender's rate control from the server's receiver reports: loss and round-trip time
// sequences and the estimates they lead to, feedback that is missing, absurd or bursty, and
// how an estimate is shared between the audio and the simulcast layers.
#include "rate_control.h"

#include <QRandomGenerator>

#include <QTest>
#include <cmath>

using namespace zo::livekit;

namespace {

// Microphone 128k + layers 300k, 1125k, 4500k: the default studio.
constexpr qint64 kMax = 6053000;
constexpr qint64 kFloor = 428000;

RateControl studio() {
    return RateControl({kMax, kFloor});
}

struct Step {
    double loss;
    double rtt;
    double seconds;
    double received = -1;
};

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class TestRateControl : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sequences_data() {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("a clean link stays at the maximum") << QList<Step>(10, {0, 0.02, 2}) << kMax;
        // 30 % lost: 1 - 0.15 per report, each two seconds apart.
        QTest::newRow("one lossy report")
            << QList<Step>{{0, 0.02, 2}, {0.3, 0.02, 2}} << qint64(kMax * 0.85);
        QTest::newRow("two lossy reports")
            << QList<Step>{{0.3, 0.02, 2}, {0.3, 0.02, 2}} << qint64(qint64(kMax * 0.85) * 0.85);
        QTest::newRow("moderate loss holds")
            << QList<Step>{{0.3, 0.02, 2}, {0.05, 0.02, 2}, {0.05, 0.02, 2}, {0.05, 0.02, 2}}
            << qint64(kMax * 0.85);
        // A full link: what got through is what it carries, the estimate drops just under it.
        QTest::newRow("saturated link")
            << QList<Step>{{0.4, 0.02, 2, 1900000}} << qint64(1900000 * 0.9);
        QTest::newRow("total loss for a minute ends at the floor")
            << QList<Step>(30, {1.0, 0.02, 2}) << kFloor;
        // The RTT climbs 300 ms above the lowest seen: queues are filling, 15 % down.
        QTest::newRow("queueing delay")
            << QList<Step>{{0, 0.02, 2}, {0, 0.32, 2}} << qint64(kMax * 0.85);
        // Loss stops: four seconds of hold, then careful growth (2 %/s) near where loss began.
        QTest::newRow("careful probing after loss")
            << QList<Step>{{0.3, 0.02, 2}, {0, 0.02, 2}, {0, 0.02, 2}, {0, 0.02, 2}}
            << qint64(qint64(kMax * 0.85) * std::pow(1.02, 4));
    }
    void sequences() {
        QFETCH(QList<Step>, steps);
        QFETCH(qint64, expected);
        RateControl r = studio();
        for (const Step& s : steps)
            r.feed(LinkReport{s.loss, s.rtt, s.received}, s.seconds);
        QVERIFY2(std::abs(r.estimate() - expected) <= 2,
                 qPrintable(QStringLiteral("%1 != %2").arg(r.estimate()).arg(expected)));
    }

    // From the floor: careful while near where the loss was, faster beyond; back at the
    // maximum within a minute of a clean link, not within ten seconds.
    void recoversFromTheFloor() {
        RateControl r = studio();
        for (int i = 0; i < 30; ++i)
            r.feed(LinkReport{1.0, 0.02}, 2);
        QCOMPARE(r.estimate(), kFloor);
        for (int second = 2; second <= 60; second += 2) {
            r.feed(LinkReport{0, 0.02}, 2);
            if (second == 10)
                QVERIFY2(r.estimate() < kFloor * 2, qPrintable(QString::number(r.estimate())));
        }
        QCOMPARE(r.estimate(), kMax);
    }

    void badFeedbackKeepsTheEstimate_data() {
        QTest::addColumn<double>("loss");
        QTest::addColumn<double>("rtt");
        QTest::newRow("loss over 100 %") << 1.5 << 0.02;
        QTest::newRow("negative loss") << -0.2 << 0.02;
        QTest::newRow("negative rtt") << 0.0 << -1.0;
        QTest::newRow("absurd rtt") << 0.0 << 1e9;
        QTest::newRow("not a number") << qQNaN() << qQNaN();
        QTest::newRow("infinite") << qInf() << qInf();
    }
    void badFeedbackKeepsTheEstimate() {
        QFETCH(double, loss);
        QFETCH(double, rtt);
        RateControl r = studio();
        r.feed(LinkReport{0.3, 0.02}, 2);
        const qint64 before = r.estimate();
        for (int i = 0; i < 20; ++i) {
            r.feed(LinkReport{loss, rtt}, 2);
            r.feed(std::nullopt, 2);
        }
        // Only a known low loss may grow it; none of these is one.
        if (loss == 0.0)
            QVERIFY(r.estimate() >= before);
        else
            QCOMPARE(r.estimate(), before);
        QVERIFY(r.estimate() <= kMax && r.estimate() >= kFloor);
    }

    // Growth stops half again above what the other side received (plus the floor): what the
    // link never carried is not assumed, except by a probe after 30 s held there; loss right
    // after a probe doubles the wait for the next one.
    void growthHeldNearWhatWasReceived() {
        RateControl r = studio();
        for (int i = 0; i < 30; ++i)
            r.feed(LinkReport{1.0, 0.02, -1}, 2);
        QCOMPARE(r.estimate(), kFloor);
        const double received = 1425000;
        const qint64 held = qint64(received * 1.5) + kFloor;
        int second = 0;
        const auto clean = [&](int seconds) {
            for (int s = 0; s < seconds; s += 2, second += 2)
                r.feed(LinkReport{0, 0.02, received}, 2);
        };
        clean(40); // up to the limit (reached after about 33 s)
        QCOMPARE(r.estimate(), held);
        int probeAt = -1;
        for (int s = 0; s < 40 && probeAt < 0; s += 2) {
            clean(2);
            if (r.estimate() > held)
                probeAt = second;
        }
        QVERIFY(probeAt > 0);
        QCOMPARE(r.estimate(), qint64(double(held) * 1.6));
        // The probe fills the link: loss (what got through unknown), back under the limit.
        r.feed(LinkReport{0.9, 0.02, -1}, 2);
        QVERIFY(r.estimate() < held);
        // The next probe waits twice as long (60 s held at the limit, which it reaches again
        // after about 12 s).
        clean(20);
        QCOMPARE(r.estimate(), held);
        clean(40);
        QCOMPARE(r.estimate(), held);
        clean(30);
        QVERIFY(r.estimate() > held);
    }

    // What got through a full link is what it carries: a probe beyond it waits until that
    // figure is two minutes old, unless a clean report shows the link carrying more.
    void aFullLinkIsNotProbedSoon_data() {
        QTest::addColumn<double>("whenFull"); // received under heavy loss; < 0: unknown
        QTest::addColumn<double>("after");    // received on the clean reports after
        QTest::addColumn<int>("notBefore");   // seconds after the loss
        QTest::addColumn<int>("by");
        QTest::newRow("a narrow link") << 1820000.0 << 1550000.0 << 118 << 126;
        QTest::newRow("what got through unknown") << -1.0 << 1550000.0 << 30 << 70;
        QTest::newRow("it carries more now") << 1000000.0 << 1550000.0 << 30 << 70;
    }
    void aFullLinkIsNotProbedSoon() {
        QFETCH(double, whenFull);
        QFETCH(double, after);
        QFETCH(int, notBefore);
        QFETCH(int, by);
        RateControl r = studio();
        r.feed(LinkReport{0.5, 0.02, whenFull}, 2);
        // A probe is the one jump: growth is at most 8 % a second (17 % per report).
        int probeAt = -1;
        for (int second = 2; second <= 300 && probeAt < 0; second += 2) {
            const qint64 before = r.estimate();
            r.feed(LinkReport{0, 0.02, after}, 2);
            if (double(r.estimate()) > 1.25 * double(before))
                probeAt = second;
        }
        QVERIFY2(probeAt >= notBefore && probeAt <= by, qPrintable(QString::number(probeAt)));
    }

    // A probe that fails on a link of known capacity learns it again and trusts it twice as
    // long: the next probe comes four minutes later, not two.
    void aFailedProbeTrustsTheFigureLonger() {
        RateControl r = studio();
        r.feed(LinkReport{0.5, 0.02, 1820000}, 2);
        const double after = 1550000;
        const qint64 held = qint64(after * 1.5) + kFloor;
        const auto secondsToProbe = [&] {
            for (int second = 2; second <= 600; second += 2) {
                r.feed(LinkReport{0, 0.02, after}, 2);
                if (r.estimate() > held)
                    return second;
            }
            return -1;
        };
        QVERIFY(secondsToProbe() <= 126);
        r.feed(LinkReport{0.4, 0.02, 2000000}, 2);
        const int next = secondsToProbe();
        QVERIFY2(next >= 236 && next <= 246, qPrintable(QString::number(next)));
    }

    // Twenty reports of the same loss at once count once.
    void aBurstCountsOnce() {
        RateControl r = studio();
        for (int i = 0; i < 20; ++i)
            r.feed(LinkReport{1.0, 0.02}, 0);
        QCOMPARE(r.estimate(), qint64(kMax * 0.5));
    }

    // Random feedback of every kind: always between the floor and the maximum.
    void staysWithinBounds() {
        RateControl r = studio();
        QRandomGenerator random(11);
        for (int i = 0; i < 20000; ++i) {
            const double loss = random.generateDouble() * 3 - 1;
            const double rtt = random.generateDouble() * 20 - 5;
            const double seconds = random.generateDouble() * 100 - 10;
            const qint64 e = random.bounded(4) == 0 ? r.feed(std::nullopt, seconds)
                                                    : r.feed(LinkReport{loss, rtt}, seconds);
            QVERIFY(e >= kFloor && e <= kMax);
        }
    }

    void shares_data() {
        QTest::addColumn<qint64>("estimate");
        QTest::addColumn<QList<qint64>>("bitrates"); // -1: paused
        const QList<qint64> layers{300000, 1125000, 4500000};
        QTest::newRow("everything fits") << kMax << QList<qint64>{300000, 1125000, 4500000};
        QTest::newRow("top layer squeezed")
            << qint64(4000000) << QList<qint64>{300000, 1125000, 2447000};
        QTest::newRow("top layer paused") << qint64(2000000) << QList<qint64>{300000, 1125000, -1};
        QTest::newRow("middle squeezed, top paused")
            << qint64(1100000) << QList<qint64>{300000, 672000, -1};
        QTest::newRow("only the lowest") << kFloor << QList<qint64>{300000, -1, -1};
        QTest::newRow("below the floor the lowest still runs")
            << qint64(150000) << QList<qint64>{100000, -1, -1};
    }
    void shares() {
        QFETCH(qint64, estimate);
        QFETCH(QList<qint64>, bitrates);
        const QList<LayerShare> shares = shareBitrate(estimate, 128000, {300000, 1125000, 4500000});
        QCOMPARE(shares.size(), bitrates.size());
        for (qsizetype i = 0; i < shares.size(); ++i) {
            QCOMPARE(shares.at(i).paused, bitrates.at(i) < 0);
            if (bitrates.at(i) >= 0)
                QCOMPARE(shares.at(i).bitrate, bitrates.at(i));
        }
    }
};

QTEST_GUILESS_MAIN(TestRateControl)
#include "tst_rate_control.moc"
