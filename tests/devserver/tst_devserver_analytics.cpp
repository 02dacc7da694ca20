/*
 * Starts a local DevServer and checks that the analytics it returns for a live agree with each
 * other and with what the test itself saw. call() sends m_token to the one server the tests share;
 * analytics() and endedLives() build on it, and sumOf() adds up a series that must match a total.
 * Qt Test runs the slots in the order they are declared, and the order matters: the demo check
 * wants at least 30 retention points from each ended live, so it has to run before the simulated
 * live, which has four, is ended.
 */
#include "live_helpers.h"

#include <QTest>

#include <cmath>
#include <map>

using namespace Qt::StringLiterals;
using namespace livehelpers;
using zolvo::testing::HttpReply;

// studio_live_analytics over HTTP: a simulated live's figures are what was recorded while it
// ran, the demo's past lives carry full series, another store's live is not found.
class TestDevserverAnalytics : public QObject {
    Q_OBJECT
private:
    DevServer m_server;
    QString m_token;

    // m_token is read at the moment of the call, so a token renewed in the middle of a test is
    // used from the next call on.
    HttpReply call(const QString& name, const QJsonObject& params = {}) {
        return m_server.rpc(m_token, name, params);
    }
    QJsonObject analytics(const QString& id) {
        const HttpReply r = call(u"studio_live_analytics"_s, session(id));
        // QCOMPARE leaves the enclosing function with a bare return, which a method returning a
        // value cannot hold, so it sits in a lambda. A failure is recorded, but only the lambda
        // ends: the method still returns the reply's object.
        [&] { QCOMPARE(r.status, 200); }();
        return r.object();
    }
    // Keeps the order of the server's list and drops lives that are not ended, so a live still
    // running never appears here.
    QStringList endedLives() {
        QStringList ids;
        for (const QJsonValue& row : call(u"studio_live_sessions"_s).array())
            if (row.toObject().value("status"_L1).toString() == "ended"_L1)
                ids.append(row.toObject().value("id"_L1).toString());
        return ids; // newest first
    }
    // A row without the key counts as 0. The default key suits traffic sources and countries; the
    // chat series needs "messages".
    static qint64 sumOf(const QJsonArray& rows, const char* key = "viewers") {
        qint64 sum = 0;
        for (const QJsonValue& r : rows)
            sum += r.toObject().value(QLatin1String(key)).toInteger();
        return sum;
    }

private Q_SLOTS:
    // Qt Test calls this first, and if it fails none of the tests run.
    void initTestCase() {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_token = m_server.demoDataToken();
        QVERIFY(!m_token.isEmpty());
    }

    void demoLivesCarryFullSeries() {
        const QStringList lives = endedLives();
        QVERIFY(lives.size() >= 2);
        for (const QString& id : lives) {
            const QJsonObject a = analytics(id);
            const QJsonArray retention = a.value("retention"_L1).toArray();
            QVERIFY2(retention.size() >= 30, qPrintable(QString::number(retention.size())));
            double top = 0;
            for (const QJsonValue& p : retention) {
                const double percent = p.toObject().value("percent"_L1).toDouble();
                QVERIFY(percent >= 0 && percent <= 100);
                top = std::max(top, percent);
            }
            // The percentages are relative to the busiest minute, so one point has to reach
            // exactly 100.
            QCOMPARE(top, 100.0);
            const QJsonObject now = a.value("now"_L1).toObject();
            const qint64 unique = now.value("unique_viewers"_L1).toInteger();
            QVERIFY(unique >= now.value("peak_viewers"_L1).toInteger());
            // Each viewer belongs to one source and one country, so both lists must add up to the
            // unique viewers, with nobody left out or counted twice.
            QCOMPARE(sumOf(a.value("traffic_sources"_L1).toArray()), unique);
            QCOMPARE(sumOf(a.value("countries"_L1).toArray()), unique);
            QCOMPARE(sumOf(a.value("chat_per_minute"_L1).toArray(), "messages"),
                     now.value("messages"_L1).toInteger());
            QVERIFY(now.value("avg_watch_seconds"_L1).toInteger() > 0);
            QVERIFY(a.value("best_minute"_L1).toObject().value("vs_average"_L1).toInteger() >= 0);
            QVERIFY(!a.value("sales_by_product"_L1).toArray().isEmpty());
            qint64 revenue = 0;
            for (const QJsonValue& s : a.value("sales_by_product"_L1).toArray())
                revenue += s.toObject().value("revenue_minor"_L1).toInteger();
            QCOMPARE(revenue, now.value("gmv_minor"_L1).toInteger());
        }
        // The market's own country first, and some viewers whose country is not known.
        const QJsonArray countries = analytics(lives.first()).value("countries"_L1).toArray();
        QCOMPARE(countries.first().toObject().value("country"_L1).toString(), u"BO"_s);
        bool unknown = false;
        for (const QJsonValue& c : countries)
            unknown |= c.toObject().value("country"_L1).toString() == "??"_L1;
        QVERIFY(unknown);
        // Each live compares with the one before it; the first has none.
        QCOMPARE(analytics(lives.first()).value("previous"_L1).toObject(),
                 analytics(lives[1]).value("now"_L1).toObject());
        QVERIFY(analytics(lives.last()).value("previous"_L1).isNull());
    }

    void simulatedLiveIsWhatWasRecorded() {
        const QString id = goLive(m_server, m_token);
        QVERIFY(!id.isEmpty());
        // Read while the new live is running, so the first ended one is the live that came before
        // it.
        const QString previous = endedLives().first();
        // Four minutes of a live, a step every 20 seconds, the audience read after each step.
        std::map<qint64, QList<qint64>> samples;
        qint64 peak = 0;
        for (int step = 0; step < 12; ++step) {
            QCOMPARE(m_server.simulate(1), 1);
            const qint64 viewers = m_server.liveSession(id).value("viewer_count"_L1).toInteger();
            // Three steps of 20 seconds make a minute: steps 0 to 2 go to minute 0, steps 9 to 11
            // to minute 3. The audience is read before the clock moves, so the sample belongs to
            // the minute in which it was taken.
            samples[step / 3].append(viewers);
            peak = std::max(peak, viewers);
            QVERIFY(m_server.advanceClock(20));
            m_token = m_server.demoDataToken();
        }
        const QJsonObject a = analytics(id);
        const QJsonArray retention = a.value("retention"_L1).toArray();
        QCOMPARE(retention.size(), qsizetype(samples.size()));
        double best = 0;
        qint64 bestMinute = -1;
        double sum = 0;
        for (const auto& [minute, values] : samples) {
            double mean = 0;
            for (const qint64 v : values)
                mean += double(v);
            mean /= double(values.size());
            sum += mean;
            // The strict comparison keeps the earliest minute when two have the same mean.
            if (mean > best) {
                best = mean;
                bestMinute = minute;
            }
            const QJsonObject p = retention[qsizetype(minute)].toObject();
            QCOMPARE(p.value("second"_L1).toInteger(), minute * 60);
            QCOMPARE(p.value("viewers"_L1).toInteger(), std::lround(mean));
        }
        for (const auto& [minute, values] : samples) {
            double mean = 0;
            for (const qint64 v : values)
                mean += double(v);
            mean /= double(values.size());
            // Worked out from the unrounded means and kept to one decimal. With a mean of 23/3
            // against a best of 31/3 the result is 74.2; the rounded viewers, 8 and 10, would give
            // 80.
            QCOMPARE(retention[qsizetype(minute)].toObject().value("percent"_L1).toDouble(),
                     std::round(mean / best * 1000) / 10);
        }
        const QJsonObject now = a.value("now"_L1).toObject();
        QCOMPARE(now.value("peak_viewers"_L1).toInteger(), peak);
        // The mean of the minute means; each minute has three samples, so it equals the mean of
        // all twelve.
        QCOMPARE(now.value("concurrent"_L1).toInteger(), std::lround(sum / double(samples.size())));
        const QJsonObject bm = a.value("best_minute"_L1).toObject();
        QCOMPARE(bm.value("second"_L1).toInteger(), bestMinute * 60);
        // How far the best minute lies above the average, in whole percent: means of 10, 20, 30
        // and 40 average 25, and 40 / 25 - 1 gives 60.
        QCOMPARE(bm.value("vs_average"_L1).toInteger(),
                 std::lround((best / (sum / double(samples.size())) - 1) * 100));
        // Everyone who came in counts once, by country and by how they came.
        const qint64 unique = now.value("unique_viewers"_L1).toInteger();
        // The viewers present at the peak are all different people, so the unique count cannot be
        // lower.
        QVERIFY(unique >= peak);
        QCOMPARE(sumOf(a.value("countries"_L1).toArray()), unique);
        QCOMPARE(sumOf(a.value("traffic_sources"_L1).toArray()), unique);
        for (const QJsonValue& s : a.value("traffic_sources"_L1).toArray())
            QVERIFY(QStringList({u"for_you"_s, u"following"_s, u"external"_s, u"notifications"_s,
                                 u"profile"_s, u"other"_s})
                        .contains(s.toObject().value("source"_L1).toString()));
        // The chat's lines, minute by minute.
        const QJsonArray lines =
            call(u"studio_live_chat"_s, {{u"p_session_id"_s, id}, {u"p_limit"_s, 200}})
                .object()
                .value("messages"_L1)
                .toArray();
        // The chat is asked for with a limit of 200, so this comparison needs a chat that fits in
        // one answer.
        QCOMPARE(now.value("messages"_L1).toInteger(), lines.size());
        QCOMPARE(sumOf(a.value("chat_per_minute"_L1).toArray(), "messages"), lines.size());
        QVERIFY(now.value("conversion"_L1).toDouble() <= now.value("cart_rate"_L1).toDouble());
        // Compared with the live before.
        QCOMPARE(a.value("previous"_L1).toObject(), analytics(previous).value("now"_L1).toObject());
        QVERIFY(a.value("session"_L1).toObject().value("ended_at"_L1).isNull());
        QCOMPARE(call(u"end_live_session"_s, session(id)).status, 200);
    }

    void anotherStoresLiveIsNotFound() {
        const QString other = m_server.dataToken(DevServer::otherEmail(), m_server.demoPassword());
        QVERIFY(!other.isEmpty());
        const QString mine = endedLives().first();
        const HttpReply r = m_server.rpc(other, u"studio_live_analytics"_s, session(mine));
        // The live exists for its own store, since endedLives() has just listed it, yet the other
        // seller's token gets 404.
        QCOMPARE(r.status, 404);
        // The store's own token without a session id is a bad request, not a missing live.
        QCOMPARE(m_server.rpc(m_token, u"studio_live_analytics"_s, {}).status, 400);
    }
};

// Runs the tests under a QCoreApplication, with no display needed. The moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDevserverAnalytics)
#include "tst_devserver_analytics.moc"
