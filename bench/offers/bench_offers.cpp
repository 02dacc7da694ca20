// The Ofertas section and the live offers tab with 500 offers in the current live, polled every
// 3 s: CPU above the idle studio while nothing changes, and the longest UI-thread stall while
// 20 offers a second arrive. The offers come from a fake data plane in this process (its
// serving counts in the CPU figures). See README.md.
#include "hub_fixture.h"

#include "offers/offer_list_model.h"
#include "offers/offers_feed.h"
#include "pages/offers/live_offers_tab.h"
#include "pages/offers/offers_page.h"
#include "shell/studio_scope.h"
#include "ui/kit/kit.h"

#include "bench_measure.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace zo;
using zo::bench::cpuSeconds;
using zo::bench::residentKb;
using zo::test::FakeRequest;
using zo::test::FakeResponse;

namespace {

const QDateTime kStart = QDateTime::currentDateTimeUtc();
const QStringList kStatuses = {QStringLiteral("pending"),  QStringLiteral("accepted"),
                               QStringLiteral("rejected"), QStringLiteral("countered"),
                               QStringLiteral("expired"),  QStringLiteral("converted")};

QJsonObject offerJson(int n) {
    const qint64 listed = 100000 + (n % 17) * 5000;
    const qint64 offer = listed * (60 + n % 35) / 100;
    const QString status =
        n % 4 == 0 ? kStatuses[(n / 4) % kStatuses.size()] : QStringLiteral("pending");
    return {
        {QStringLiteral("id"), QStringLiteral("offer-%1").arg(n)},
        {QStringLiteral("status"), status},
        {QStringLiteral("automated"), n % 9 == 0},
        {QStringLiteral("buyer"),
         QJsonObject{{QStringLiteral("name"), QStringLiteral("Comprador %1").arg(n % 97)},
                     {QStringLiteral("username"), QStringLiteral("comprador_%1").arg(n % 97)},
                     {QStringLiteral("is_new"), n % 5 == 0}}},
        {QStringLiteral("watching"), n % 3 == 0},
        {QStringLiteral("title"), QStringLiteral("Producto %1").arg(n % 23)},
        {QStringLiteral("attributes"), QJsonObject{{QStringLiteral("talle"), QStringLiteral("M")}}},
        {QStringLiteral("listed_minor"), listed},
        {QStringLiteral("offer_minor"), offer},
        {QStringLiteral("counter_minor"),
         status == QLatin1String("countered") ? QJsonValue(listed - 1000) : QJsonValue()},
        {QStringLiteral("expires_at"),
         status == QLatin1String("countered")
             ? QJsonValue(kStart.addSecs(600).toString(Qt::ISODateWithMs))
             : QJsonValue()},
        {QStringLiteral("currency"), QStringLiteral("BOB")},
        {QStringLiteral("discount_percent"), (listed - offer) * 100 / listed},
        {QStringLiteral("quantity"), 1 + n % 2},
        {QStringLiteral("created_at"),
         kStart.addMSecs(qint64(n) * 50).toString(Qt::ISODateWithMs)}};
}

// The board with offers 0 … count − 1, newest first; built once per count.
QJsonObject boardJson(int count) {
    static QJsonArray rows;
    static int built = 0;
    while (built < count) {
        rows.prepend(offerJson(built));
        ++built;
    }
    QJsonArray shown;
    for (qsizetype i = rows.size() - count; i < rows.size(); ++i)
        shown.append(rows.at(i));
    return {{QStringLiteral("rules_active"), true}, {QStringLiteral("offers"), shown}};
}

// The same board's body, joined from rows written once each: a plane that costs this thread
// next to nothing, so that the stall is the studio's own.
QByteArray boardBody(int count) {
    static QList<QByteArray> rows; // oldest first
    while (rows.size() < count)
        rows.append(QJsonDocument(offerJson(int(rows.size()))).toJson(QJsonDocument::Compact));
    QByteArray body = "{\"rules_active\":true,\"offers\":[";
    for (qsizetype i = count - 1; i >= 0; --i) {
        body += rows.at(i);
        if (i > 0)
            body += ',';
    }
    return body + "]}";
}

// One clock for the probe and the dispatch timeline.
QElapsedTimer& benchClock() {
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock;
}

// The longest gap between two turns of the event loop, probed every 2 ms.
class StallProbe : public QObject {
public:
    qint64 longestNs = 0;
    // The stalls over 4 ms: how long, and when each ended on benchClock().
    std::vector<std::pair<qint64, qint64>> stallsNs;
    std::vector<qint64> gapsNs; // every probe's delay past its 2 ms
    void start() {
        m_last = benchClock().nsecsElapsed();
        longestNs = 0;
        gapsNs.clear();
        stallsNs.clear();
        m_timer.setInterval(2);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = benchClock().nsecsElapsed();
            const qint64 gap = std::max<qint64>(0, now - m_last - 2000000);
            if (gap > 4000000)
                stallsNs.push_back({gap, now});
            longestNs = std::max(longestNs, gap);
            gapsNs.push_back(gap);
            m_last = now;
        });
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    // The gap that `share` of the probes did not exceed.
    double quantileMs(double share) const {
        if (gapsNs.empty())
            return 0;
        std::vector<qint64> sorted = gapsNs;
        std::sort(sorted.begin(), sorted.end());
        return double(sorted[std::min(sorted.size() - 1, size_t(share * double(sorted.size())))]) /
               1e6;
    }
    // The median and the longest of the stalls over 4 ms (in practice the polls' turns).
    std::pair<double, int> stallMedianMs() const {
        std::vector<qint64> stalls;
        for (const qint64 g : gapsNs)
            if (g > 4000000)
                stalls.push_back(g);
        if (stalls.empty())
            return {0, 0};
        std::sort(stalls.begin(), stalls.end());
        return {double(stalls[stalls.size() / 2]) / 1e6, int(stalls.size())};
    }

private:
    qint64 m_last = 0;
    QTimer m_timer;
};

// Times each event the UI thread dispatches from the event loop (not the nested ones): the
// longest ones, by event type and receiver class, tell where a stall's time goes.
class TimedApp : public QApplication {
public:
    using QApplication::QApplication;
    bool timing = false;
    struct Longest {
        qint64 ns = 0;
        qint64 longestNs = 0;
        int count = 0;
    };
    std::map<std::pair<int, QByteArray>, Longest> longest;

    std::map<QByteArray, Longest> paints; // the widgets' paint events: total time, count
    // Every dispatch from the event loop: when it started, how long it took, what it was.
    struct Dispatch {
        qint64 startNs;
        qint64 ns;
        int type;
        const char* receiver;
    };
    std::vector<Dispatch> timeline;

    bool notify(QObject* receiver, QEvent* event) override {
        // Other threads send their own events through here too: only the UI thread's count.
        if (QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        if (timing && m_depth > 0 && event->type() == QEvent::Paint) {
            const char* receiverClass = receiver->metaObject()->className();
            QString name = receiver->objectName();
            if (receiver->parent())
                name += QStringLiteral(" in ") +
                        QString::fromLatin1(receiver->parent()->metaObject()->className()) +
                        QLatin1Char(' ') + receiver->parent()->objectName();
            QElapsedTimer t;
            t.start();
            const bool done = QApplication::notify(receiver, event);
            Longest& l = paints[QByteArray(receiverClass) + " " + name.toUtf8()];
            const qint64 ns = t.nsecsElapsed();
            l.ns += ns;
            l.longestNs = std::max(l.longestNs, ns);
            ++l.count;
            return done;
        }
        if (!timing || m_depth > 0)
            return QApplication::notify(receiver, event);
        ++m_depth;
        // Read before: the event may delete its receiver.
        const int type = event->type();
        const char* receiverClass = receiver->metaObject()->className();
        const qint64 startNs = benchClock().nsecsElapsed();
        const bool done = QApplication::notify(receiver, event);
        const qint64 ns = benchClock().nsecsElapsed() - startNs;
        --m_depth;
        timeline.push_back({startNs, ns, type, receiverClass});
        Longest& l = longest[{type, QByteArray(receiverClass)}];
        l.ns = std::max(l.ns, ns);
        ++l.count;
        return done;
    }

    void printLongest(int top) const {
        std::vector<std::pair<qint64, std::string>> rows;
        for (const auto& [key, l] : longest)
            rows.push_back({l.ns, "event " + std::to_string(key.first) + " to " +
                                      key.second.toStdString() + " (" + std::to_string(l.count) +
                                      " times)"});
        std::sort(rows.rbegin(), rows.rend());
        for (int i = 0; i < top && i < int(rows.size()); ++i)
            std::printf("  longest dispatch %6.2f ms: %s\n", double(rows[i].first) / 1e6,
                        rows[i].second.c_str());
        rows.clear();
        for (const auto& [key, l] : paints)
            rows.push_back({l.ns, key.toStdString() + " (" + std::to_string(l.count) +
                                      " paints, the longest " +
                                      std::to_string(l.longestNs / 100000 / 10.0) + " ms)"});
        std::sort(rows.rbegin(), rows.rend());
        for (int i = 0; i < top && i < int(rows.size()); ++i)
            std::printf("  painting %7.2f ms in all: %s\n", double(rows[i].first) / 1e6,
                        rows[i].second.c_str());
    }

    // The dispatches of more than 0.1 ms between `fromNs` and `toNs`.
    void printTimeline(qint64 fromNs, qint64 toNs) const {
        for (const Dispatch& d : timeline)
            if (d.startNs + d.ns >= fromNs && d.startNs <= toNs &&
                (d.ns > 100000 || d.type == QEvent::Timer))
                std::printf("  at %6.2f ms %5.2f ms: event %d to %s\n",
                            double(d.startNs - fromNs) / 1e6, double(d.ns) / 1e6, d.type,
                            d.receiver);
    }

private:
    int m_depth = 0;
};

void runFor(QApplication&, int seconds) {
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv) {
    TimedApp app(argc, argv);
    const int seconds = argc > 1 ? std::max(3, atoi(argv[1])) : 30;
    // "page", "tab" or both (the default, or "both").
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    // The offers in the live when the arrivals begin.
    const int arrivalsFrom = argc > 3 ? std::max(500, atoi(argv[3])) : 500;
    // "light-plane": the fake plane joins rows it wrote once instead of writing the whole
    // board at every poll.
    const bool lightPlane = argc > 4 && QByteArray(argv[4]) == "light-plane";
    if (!ui::loadFonts().ok())
        return 1;
    test::HubFixture fx;
    if (!fx.start())
        return 1;
    int count = 500;
    int polls = 0;
    fx.planes.data.route(
        "POST", QStringLiteral("/rest/v1/rpc/studio_live_sessions"), [](const FakeRequest&) {
            return FakeResponse::json(
                200, QJsonArray{QJsonObject{
                         {QStringLiteral("id"), QStringLiteral("s1")},
                         {QStringLiteral("title"), QStringLiteral("Vivo")},
                         {QStringLiteral("status"), QStringLiteral("live")},
                         {QStringLiteral("started_at"), kStart.toString(Qt::ISODate)}}});
        });
    fx.planes.data.route(
        "POST", QStringLiteral("/rest/v1/rpc/studio_live_offers"), [&](const FakeRequest&) {
            ++polls;
            if (!lightPlane)
                return FakeResponse::json(200, boardJson(count));
            FakeResponse r;
            r.body = boardBody(count);
            r.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
            return r;
        });
    StudioServices services = fx.services();
    services.ticker = {}; // real timers: the feeds poll every 3 s on their own
    StudioHub hub(*fx.live, *fx.prefs, *fx.session, QStringLiteral("Tienda"), services);
    test::await(hub.loadSessions());

    QWidget window;
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, ui::SC::theme().colors.background);
    window.setPalette(palette);
    ui::ThemeScope::attach(&window, ui::SC::theme());
    StudioScope::attach(&window, hub);
    ui::KitScope::attach(&window);
    auto* row = new QHBoxLayout(&window);
    window.resize(1920, 1080);
    window.show();

    // Idle: the studio's window without the offers screens.
    app.processEvents();
    double cpu0 = cpuSeconds();
    runFor(app, seconds);
    const double idle = (cpuSeconds() - cpu0) / seconds;

    auto* page = new OffersPage(&window);
    auto* tab = new LiveOffersTab(&window);
    tab->setFixedWidth(420);
    row->addWidget(page, 1);
    row->addWidget(tab);
    page->setVisible(only != QLatin1String("tab"));
    tab->setVisible(only != QLatin1String("page"));
    QElapsedTimer opened;
    opened.start();
    while (!(page->feed().board() && tab->feed().board()))
        app.processEvents(QEventLoop::WaitForMoreEvents);
    app.processEvents();
    std::printf("loaded 500 offers in %lld ms\n", opened.elapsed());

    // Nothing changes: the polls go on, nothing is rebuilt.
    const int builds0 = page->builds();
    const int tabBuilds0 = tab->builds();
    int resets = 0, changes = 0, inserts = 0;
    QObject::connect(page->model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(page->model(), &QAbstractItemModel::dataChanged, [&] { ++changes; });
    QObject::connect(page->model(), &QAbstractItemModel::rowsInserted, [&] { ++inserts; });
    const int polls0 = polls;
    cpu0 = cpuSeconds();
    runFor(app, seconds);
    const double quiet = (cpuSeconds() - cpu0) / seconds;
    std::printf("quiet   %6.2f %% of a core above idle (idle %.2f %%), %d polls, page builds %d, "
                "tab builds %d, model resets %d, changes %d, inserts %d\n",
                (quiet - idle) * 100, idle * 100, polls - polls0, page->builds() - builds0,
                tab->builds() - tabBuilds0, resets, changes, inserts);

    // 20 offers a second arrive.
    if (arrivalsFrom > count) {
        count = arrivalsFrom;
        // Both screens show the larger board before the phase starts (their replies are read on
        // a worker, after the plane answered).
        const auto shown = [&](const OffersFeed& feed) {
            return feed.board() && feed.board()->offers.size() >= count;
        };
        while (!(shown(page->feed()) && shown(tab->feed())))
            app.processEvents(QEventLoop::WaitForMoreEvents);
        // What showing them queued (new closed rows are shown a turn later) is done too.
        runFor(app, 1);
        inserts = 0;
        resets = 0;
    }
    const int countFrom = count;
    QTimer arrivals;
    arrivals.setInterval(50);
    QObject::connect(&arrivals, &QTimer::timeout, [&] { ++count; });
    StallProbe probe;
    arrivals.start();
    probe.start();
    app.timing = true;
    cpu0 = cpuSeconds();
    runFor(app, seconds);
    const double busy = (cpuSeconds() - cpu0) / seconds;
    probe.stop();
    arrivals.stop();
    app.timing = false;
    std::printf("arrivals %5.2f %% of a core above idle, longest UI-thread stall %.1f ms, %d "
                "-> %d offers, inserts %d, resets %d\n",
                (busy - idle) * 100, double(probe.longestNs) / 1e6, countFrom, count, inserts,
                resets);
    const auto [stallMedian, stalls] = probe.stallMedianMs();
    std::printf("probes: 99th percentile %.2f ms, 99.9th %.2f ms; %d stalls over 4 ms, median "
                "%.1f ms\n",
                probe.quantileMs(0.99), probe.quantileMs(0.999), stalls, stallMedian);
    app.printLongest(12);
    // What the UI thread did in the three longest stalls, from the probe before each.
    std::vector<std::pair<qint64, qint64>> longStalls = probe.stallsNs;
    std::sort(longStalls.rbegin(), longStalls.rend());
    for (size_t i = 0; i < longStalls.size() && i < 3; ++i) {
        std::printf("a stall of %.1f ms:\n", double(longStalls[i].first) / 1e6);
        app.printTimeline(longStalls[i].second - longStalls[i].first - 2000000,
                          longStalls[i].second);
    }
    // Where a poll's time goes at the end: the fake plane's answer, the client's reading of it.
    {
        QElapsedTimer t;
        t.start();
        const QByteArray bytes = QJsonDocument(boardJson(count)).toJson(QJsonDocument::Compact);
        const qint64 serve = t.nsecsElapsed();
        t.restart();
        const QJsonDocument parsed = QJsonDocument::fromJson(bytes);
        const OffersBoard board = OffersBoard::fromJson(parsed.object(), QStringLiteral("BOB"),
                                                        QDateTime::currentDateTime());
        const qint64 read = t.nsecsElapsed();
        t.restart();
        const bool same = board == *page->feed().board();
        const qint64 compare = t.nsecsElapsed();
        std::printf("one poll of %d offers (%lld kB): plane writes %.1f ms, studio reads %.1f ms, "
                    "compares %.1f ms (%s)\n",
                    count, qint64(bytes.size() / 1024), double(serve) / 1e6, double(read) / 1e6,
                    double(compare) / 1e6, same ? "same" : "differs");
    }
    std::printf("resident %ld kB\n", residentKb());
    return 0;
}
