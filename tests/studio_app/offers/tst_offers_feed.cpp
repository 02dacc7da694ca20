// OffersFeed on fake planes with a source the test holds and releases: the first refresh, one
// request in flight, the 3 s cadence, a failure that keeps the board, no session, disposal, and
// the ticks of two feeds kept apart.
#include "hosted/errors.h"
#include "hub_fixture.h"
#include "offers/offers_feed.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QTest>

using namespace zo;
using namespace Qt::StringLiterals;
using zo::test::await;
using zo::test::FakeRequest;
using zo::test::FakeResponse;

namespace {

// Drives OffersFeed with boards from FakeBoards and a session list from the fixture's fake data
// plane, so no server takes part. A test first calls open(), which builds the hub and loads the
// sessions, and then creates a feed on that hub with source(). FakeBoards records each request and
// can hold or fail its answer, which lets a test act while a request is waiting. The polling
// ticker is fired by hand, so apart from the first request and the delayed first tick, the feed
// asks when the test tells it to.
OffersBoard boardWith(const QStringList& ids) {
    OffersBoard b;
    for (const QString& id : ids) {
        StudioOffer o;
        o.id = id;
        o.offer = Money(BigInt(1000), u"PEN"_s);
        o.listed = Money(BigInt(2000), u"PEN"_s);
        b.offers.append(o);
    }
    return b;
}

} // namespace

class FakeBoards : public QObject {
    Q_OBJECT
public:
    // The session id of each request, added before any wait, so a held request already counts.
    QStringList asked;
    OffersBoard board;
    // Read once when a request starts: clearing it later doesn't free a request that is already
    // waiting.
    bool hold = false;
    // Read after the wait, so a test may still change the outcome of a held request.
    bool fail = false;

    // Takes the id by value because a reference could dangle once the coroutine is suspended. The
    // board is copied when the answer is given, not when the request came in.
    QCoro::Task<OffersBoard> fetch(QString sessionId) {
        asked << sessionId;
        if (hold)
            co_await qCoro(this, &FakeBoards::released);
        if (fail)
            throw hosted::ReplyError(u"se cortó"_s);
        OffersBoard b = board;
        co_return b;
    }
    // Wakes the requests that wait at this moment. The signal is not stored, so a release before
    // the request has no effect on it.
    void release() { Q_EMIT released(); }

Q_SIGNALS:
    void released();
};

class TestOffersFeed : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The fixture is new for each test, but m_boards is one object for the whole class and has to
    // be put back by hand.
    void init() {
        m_fx = std::make_unique<test::HubFixture>();
        QVERIFY(m_fx->start());
        m_boards.asked.clear();
        m_boards.board = {};
        m_boards.hold = false;
        m_boards.fail = false;
    }
    void cleanup() {
        // The hub was made by the fixture and goes first.
        m_hub.reset();
        m_fx.reset();
    }

    // With no session there is nothing to ask for, so the feed counts as loaded without a request
    // and falls back to BOB as its currency.
    void withoutSessionLoadedAtOnce() {
        open(false);
        OffersFeed feed(*m_hub, source());
        QVERIFY(feed.loaded());
        QVERIFY(!feed.board());
        QVERIFY(!feed.onAir());
        QCOMPARE(feed.currency(), u"BOB"_s);
        QVERIFY(m_boards.asked.isEmpty());
    }

    void oneRequestInFlightAndTheCadence() {
        open(true);
        // Set before the feed is built, because the constructor sends the first request.
        m_boards.hold = true;
        m_boards.board = boardWith({u"a"_s, u"b"_s});
        OffersFeed feed(*m_hub, source());
        QCOMPARE(m_boards.asked, QStringList{u"s1"_s});
        ManualTicker* ticker = m_fx->tickers[StudioJob::offers];
        QVERIFY(ticker && ticker->isActive());
        QCOMPARE(ticker->interval(), std::chrono::milliseconds(3000));
        // A tick while the first request waits asks nothing.
        ticker->fire();
        QCOMPARE(m_boards.asked.size(), 1);
        int notified = 0;
        connect(&feed, &OffersFeed::changed, this, [&] { ++notified; });
        m_boards.release();
        QTRY_VERIFY(feed.loaded());
        QCOMPARE(notified, 1);
        QCOMPARE(feed.board()->offers.size(), 2);
        // The currency now comes from the offers on the board, no longer from the fallback.
        QCOMPARE(feed.currency(), u"PEN"_s);
        QVERIFY(feed.onAir()); // the session's status is "live"
        // The same board again: no notification.
        m_boards.hold = false;
        ticker->fire();
        QTRY_COMPARE(m_boards.asked.size(), 2);
        // Gives the second answer time to arrive; an equal board must leave the count at 1.
        QTest::qWait(10);
        QCOMPARE(notified, 1);
    }

    // The expected delay leads to the middle of the widest gap between the other feeds' ticks,
    // which repeat every 3000 ms. The values are wrapped in qint64 because Qt Test requires the
    // type of the column.
    void spreadDelay_data() {
        QTest::addColumn<qint64>("now");
        QTest::addColumn<QList<qint64>>("ticks");
        QTest::addColumn<qint64>("delay");
        QTest::newRow("alone") << qint64(5000) << QList<qint64>{} << qint64(0);
        QTest::newRow("beside one ticking now")
            << qint64(5000) << QList<qint64>{5000} << qint64(1500);
        // Ticks fall at 4000 and 7000, the middle is 5500, and that is 500 after now.
        QTest::newRow("one ticked a second ago")
            << qint64(5000) << QList<qint64>{4000} << qint64(500);
        // A first tick still to come counts one period back as well: 7000 also stands for 4000,
        // which gives the same 500.
        QTest::newRow("one that ticks first later")
            << qint64(5000) << QList<qint64>{7000} << qint64(500);
        // Both gaps are 1500 wide, and the nearer middle, 750, is taken.
        QTest::newRow("two half a period apart")
            << qint64(0) << QList<qint64>{0, 1500} << qint64(750);
        // The widest gap runs from 300 to 3100, the next tick of the first feed. Its middle is
        // 1700.
        QTest::newRow("two close together") << qint64(0) << QList<qint64>{100, 300} << qint64(1700);
    }
    void spreadDelay() {
        QFETCH(qint64, now);
        QFETCH(QList<qint64>, ticks);
        QFETCH(qint64, delay);
        QList<std::chrono::milliseconds> at;
        for (const qint64 t : ticks)
            at.append(std::chrono::milliseconds(t));
        QCOMPARE(offers::spreadDelay(std::chrono::milliseconds(now), at, std::chrono::seconds(3))
                     .count(),
                 delay);
    }

    void twoFeedsTickHalfAPeriodApart() {
        open(true);
        OffersFeed first(*m_hub, source());
        QCOMPARE(first.tickDelay().count(), 0);
        OffersFeed second(*m_hub, source());
        // Half a period is 1500 ms, less the time passed since the first feed was built. The lower
        // bound allows 50 ms for that.
        QVERIFY(second.tickDelay() >= std::chrono::milliseconds(1450));
        QVERIFY(second.tickDelay() <= std::chrono::milliseconds(1500));
        ManualTicker* ticker = m_fx->tickers[StudioJob::offers];
        QVERIFY(ticker && !ticker->isActive());
        // The delay holds back the ticks only; both feeds make their first request at once.
        QTRY_COMPARE(m_boards.asked.size(), 2);
        // The end of the wait is the second feed's first tick, then it ticks every 3 s.
        QTRY_VERIFY_WITH_TIMEOUT(ticker->isActive(), 3000);
        QCOMPARE(m_boards.asked.size(), 3);
        QCOMPARE(ticker->interval(), std::chrono::milliseconds(3000));
        // Gone, the first leaves its place to the next feed.
        first.dispose();
        OffersFeed third(*m_hub, source());
        // With the first feed still counted, two ticks half a period apart would leave a delay of
        // at most about 750. A value near 1500 shows that only the second is left.
        QVERIFY(third.tickDelay() >= std::chrono::milliseconds(1450));
    }

    void failureKeepsTheBoard() {
        open(true);
        m_boards.board = boardWith({u"a"_s});
        OffersFeed feed(*m_hub, source());
        QTRY_VERIFY(feed.board());
        m_boards.fail = true;
        // The refresh doesn't throw when the source fails: the error is kept in the feed beside
        // the last good board, and the next success clears it.
        await(feed.refresh());
        QVERIFY(feed.error());
        QCOMPARE(feed.board()->offers.size(), 1);
        m_boards.fail = false;
        await(feed.refresh());
        QVERIFY(!feed.error());
    }

    void disposedFeedChangesNothing() {
        open(true);
        m_boards.hold = true;
        m_boards.board = boardWith({u"a"_s});
        OffersFeed feed(*m_hub, source());
        int notified = 0;
        connect(&feed, &OffersFeed::changed, this, [&] { ++notified; });
        // Disposed while its first request is still held, so the answer released next finds a feed
        // that must ignore it.
        feed.dispose();
        m_boards.release();
        QTest::qWait(20);
        QCOMPARE(notified, 0);
        QVERIFY(!feed.board());
        // Completes without reaching the source; the one request counted is the constructor's.
        await(feed.refresh());
        QCOMPARE(m_boards.asked.size(), 1);
    }

private:
    // The returned function points at m_boards, a member that outlives the feeds, which are locals
    // of the tests.
    OffersFeed::Source source() {
        return [this](QString id) { return m_boards.fetch(id); };
    }
    // The route is set before loadSessions asks for it, and the load is awaited so that the hub
    // knows its session before a feed is built.
    void open(bool withSession) {
        m_fx->planes.data.route(
            "POST", u"/rest/v1/rpc/studio_live_sessions"_s, [withSession](const FakeRequest&) {
                if (!withSession)
                    return FakeResponse::json(200, QJsonArray{});
                return FakeResponse::json(200,
                                          QJsonArray{QJsonObject{{u"id"_s, u"s1"_s},
                                                                 {u"title"_s, u"Vivo de prueba"_s},
                                                                 {u"status"_s, u"live"_s}}});
            });
        m_hub = m_fx->makeHub();
        await(m_hub->loadSessions());
    }

    std::unique_ptr<test::HubFixture> m_fx;
    std::unique_ptr<StudioHub> m_hub;
    FakeBoards m_boards;
};

QTEST_GUILESS_MAIN(TestOffersFeed)
#include "tst_offers_feed.moc"
