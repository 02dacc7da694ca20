// The chat on air under a busy live: a real zolvo_devserver whose simulated buyers write 20
// messages a second, a loopback livekit-server, the studio on air. First the idle studio (no
// chat screen), then the Chat section and the live chat tab shown: process CPU per phase, the
// longest stall of the UI thread, resident memory over time and the messages that arrived.
// See README.md.
#include "bench_measure.h"
#include "live_page_support.h"

#include "chat/chat_feed.h"
#include "pages/chat/chat_list.h"
#include "pages/chat/chat_list_model.h"
#include "pages/chat/chat_page.h"
#include "pages/chat/live_chat_tab.h"
#include "ui/theme/fonts.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

using namespace zo;
using namespace zo::test;
using zo::bench::cpuSeconds;
using zo::bench::residentKb;
using zo::bench::threadCpuSeconds;

namespace {

// Measures what the chat screens add to a studio that is on air. main() starts the fixture and the
// hub, goes live, asks the server for simulated messages, then measures the same figures twice:
// with no chat screen, and with two chat windows open. In each phase the application object times
// event dispatches, a short timer records the loop's lateness and a meter takes CPU time; all
// three are started together before the event loop runs and stopped before their figures are
// printed. The difference between the two CPU percentages is the cost of the open screens.
constexpr int kMessagesPerMinute = 20 * 60;

// One event handed out on the UI thread: how long it took, on the clock and in CPU.
struct Dispatch {
    // Clock time includes waiting for a core or for I/O; the CPU time next to it is that of the UI
    // thread alone.
    double wallMs = 0;
    double cpuMs = 0;
    // Kept as text, since the receiver may no longer exist when the list is printed.
    QByteArray receiver;
    int type = 0;
    // The paints inside it, the most CPU first: "class ms, ...".
    QByteArray paints;
};

// What the paint events of one kind of widget cost.
struct PaintCost {
    int count = 0;
    double cpuMs = 0;
};

// Who receives an event: the class, the window's title for a window (repaints are requested
// per window), the view's class for a scroll area's viewport.
QByteArray receiverName(QObject* receiver, QEvent::Type type) {
    // A window titled Chat that gets an update request reads QWidget "Chat"; the viewport of a
    // QListView reads QListView::viewport. Other widgets get their object name after a #, which is
    // left off viewports because Qt gives them all the same one.
    QByteArray name = receiver->metaObject()->className();
    if (!receiver->isWidgetType())
        return name;
    auto* w = static_cast<QWidget*>(receiver);
    if (type == QEvent::UpdateRequest && w->isWindow())
        name += " \"" + w->windowTitle().toUtf8() + '"';
    else if (w->parentWidget() &&
             receiver->objectName() == QLatin1StringView("qt_scrollarea_viewport"))
        name = w->parentWidget()->metaObject()->className() + QByteArray("::viewport");
    if (!receiver->objectName().isEmpty() && !name.endsWith("viewport"))
        name += " #" + receiver->objectName().toUtf8();
    return name;
}

// Times every outermost event dispatch of the UI thread, and every paint event by the kind
// of widget painted (a widget's paint event never contains its children's).
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    // Wraps Qt's delivery of each event. While timing is on, an event that arrives at depth 0 is
    // measured as a whole; events sent from inside it pass straight through and count as part of
    // it, except paints, which are also measured on their own.
    bool notify(QObject* receiver, QEvent* event) override {
        // Events of other threads' objects come through here too; they are passed on because the
        // depth and the tables belong to the UI thread.
        if (!m_timing || QThread::currentThread() != m_ui)
            return QApplication::notify(receiver, event);
        const bool paint = event->type() == QEvent::Paint;
        if (m_depth > 0 && !paint)
            return QApplication::notify(receiver, event);
        // The name is built before delivery, since the handler may delete the receiver, and before
        // the clocks start, so its cost is not in the figures.
        Dispatch d{.receiver =
                       m_depth == 0 || paint ? receiverName(receiver, event->type()) : QByteArray(),
                   .type = int(event->type()),
                   .paints = {}};
        // Has to be read before the depth goes up; afterwards no event would look outermost.
        const bool outermost = m_depth == 0;
        ++m_depth;
        QElapsedTimer wall;
        wall.start();
        const double cpu0 = threadCpuSeconds();
        const bool done = QApplication::notify(receiver, event);
        d.cpuMs = (threadCpuSeconds() - cpu0) * 1000.0;
        d.wallMs = double(wall.nsecsElapsed()) / 1e6;
        --m_depth;
        if (paint) {
            PaintCost& c = m_paints[d.receiver];
            ++c.count;
            c.cpuMs += d.cpuMs;
            // A paint that is itself the outermost event is left out, or it would be listed as
            // painted inside itself.
            if (!outermost)
                m_inside[d.receiver] += d.cpuMs;
        }
        if (outermost) {
            // The text is built for heavy dispatches alone. The map is cleared in either case, so
            // the next outermost event starts with no paints of this one.
            if (d.cpuMs > 16.0)
                d.paints = insideText();
            m_inside.clear();
            record(d);
        }
        return done;
    }

    // Call it on the UI thread: the calling thread becomes the one that is timed. Results of the
    // previous phase are dropped here.
    void startTiming() {
        m_ui = QThread::currentThread();
        m_longest.clear();
        m_busiest.clear();
        m_paints.clear();
        m_over16 = m_cpuOver16 = 0;
        m_timing = true;
    }
    // The lists and counters stay readable until the next startTiming().
    void stopTiming() { m_timing = false; }
    // The longest dispatches by clock time, longest first.
    const QList<Dispatch>& longest() const { return m_longest; }
    int over16() const { return m_over16; }
    // The same by the UI thread's CPU time: the work itself, whatever the machine's load.
    const QList<Dispatch>& busiest() const { return m_busiest; }
    int cpuOver16() const { return m_cpuOver16; }
    const QHash<QByteArray, PaintCost>& paints() const { return m_paints; }

private:
    // Pairs compare by their first member, so this sorts by CPU time, and by name on a tie. Up to
    // six entries are kept.
    QByteArray insideText() const {
        QList<std::pair<double, QByteArray>> sorted;
        for (auto it = m_inside.begin(); it != m_inside.end(); ++it)
            sorted.append({it.value(), it.key()});
        std::sort(sorted.begin(), sorted.end(), std::greater<>());
        QByteArrayList parts;
        for (const auto& [ms, name] : sorted.mid(0, 6))
            parts << name + ' ' + QByteArray::number(ms, 'f', 1);
        return parts.join(", ");
    }
    // Keeps the five longest dispatches by `by`, longest first.
    static void keep(QList<Dispatch>& list, const Dispatch& d, double Dispatch::*by) {
        // With 50, 40, 30, 20 and 10 in the list, a 25 goes in before the 20 and the 10 drops out;
        // another 10 is refused here. An equal value goes behind the ones already held.
        if (list.size() == 5 && d.*by <= list.last().*by)
            return;
        const auto at = std::find_if(list.begin(), list.end(),
                                     [&d, by](const Dispatch& o) { return o.*by < d.*by; });
        list.insert(at, d);
        if (list.size() > 5)
            list.removeLast();
    }
    // The two limits are tested apart: a dispatch of 30 ms on the clock with 2 ms of CPU raises
    // the first counter and not the second, and may enter one list without the other.
    void record(const Dispatch& d) {
        if (d.wallMs > 16.0)
            ++m_over16;
        if (d.cpuMs > 16.0)
            ++m_cpuOver16;
        keep(m_longest, d, &Dispatch::wallMs);
        keep(m_busiest, d, &Dispatch::cpuMs);
    }

    QThread* m_ui = nullptr;
    bool m_timing = false;
    // How many measured dispatches are running inside one another; 0 means the next event is an
    // outermost one.
    int m_depth = 0;
    int m_over16 = 0;
    int m_cpuOver16 = 0;
    QList<Dispatch> m_longest;
    QList<Dispatch> m_busiest;
    QHash<QByteArray, PaintCost> m_paints;
    QHash<QByteArray, double> m_inside; // paint CPU by class within the current dispatch
};

// A 5 ms timer that measures how late it fires: the event loop's lag. With each interval's
// CPU time of the UI thread, a late timer that spent little CPU was waiting for a core.
class LagMonitor : public QObject {
public:
    LagMonitor() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Time since the previous tick minus the 5 ms asked for: ticks 23 ms apart make the
            // second one 18 ms late, which counts as over 16.
            const double late = double(m_since.nsecsElapsed()) / 1e6 - 5.0;
            const double cpu = threadCpuSeconds();
            const double busy = (cpu - m_cpu) * 1000.0;
            m_since.restart();
            m_cpu = cpu;
            // The CPU figure is saved together with the worst lateness, so both describe the same
            // interval. The busiest interval is tracked apart and may be another one.
            if (late > m_worst) {
                m_worst = late;
                m_worstBusy = busy;
            }
            m_busiest = std::max(m_busiest, busy);
            if (late > 16.0)
                ++m_over16;
        });
    }
    // Both reference points are set before the timer starts, so the first tick measures from here
    // and not from an earlier phase.
    void start() {
        m_worst = m_worstBusy = m_busiest = 0;
        m_over16 = 0;
        m_since.start();
        m_cpu = threadCpuSeconds();
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    double worstMs() const { return m_worst; }
    // The UI thread's CPU in the latest interval.
    double worstBusyMs() const { return m_worstBusy; }
    // The most CPU the UI thread spent between two ticks.
    double busiestMs() const { return m_busiest; }
    int over16() const { return m_over16; }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    double m_cpu = 0;
    double m_worst = 0;
    double m_worstBusy = 0;
    double m_busiest = 0;
    int m_over16 = 0;
};

// Counts the distinct buyer messages a feed brings. A line that left the window of the last
// lines never comes back, so the ids of the previous reply are all it needs to remember.
class MessageCounter : public QObject {
public:
    // The feed is captured by reference and read on each change. Host lines are left out, so what
    // is counted can be set against the simulated buyers' messages.
    explicit MessageCounter(ChatFeed& feed) {
        connect(&feed, &ChatFeed::changed, this, [this, &feed] {
            QSet<QString> now;
            for (const ChatLine& l : feed.chat().messages) {
                if (!l.isHost)
                    now.insert(l.id);
            }
            // The first reply with buyer lines is a baseline: its messages were there before and
            // are not counted. Later, an id missing from the previous reply adds one. A message
            // that no reply carried cannot be seen here.
            if (m_primed) {
                for (const QString& id : now)
                    m_count += m_last.contains(id) ? 0 : 1;
            }
            // A reply without buyer lines clears the baseline, so the next one that has some is
            // not counted either.
            m_primed = !now.isEmpty();
            m_last = std::move(now);
        });
    }
    qint64 count() const { return m_count; }

private:
    QSet<QString> m_last;
    bool m_primed = false;
    qint64 m_count = 0;
};

// Flushed line by line, so progress shows at once even when the output goes to a pipe or a file.
void line(const QString& text) {
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

// Runs the event loop for `ms` without the sleeps QTest::qWait adds between its turns.
void runFor(qint64 ms) {
    // The loop sleeps until there are events, so waiting itself adds next to no CPU to the
    // measured phase.
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(ms), &loop, &QEventLoop::quit);
    loop.exec();
}

// The studio hub as the application starts it: real timers for the periodic jobs, the
// studio's own timing, the devices open.
std::unique_ptr<StudioHub> onAirHub(StudioFixture& fx, FakeNotifier& notifier,
                                    FakeLauncher& launcher) {
    // The hub receives plain pointers to the notifier and the launcher. main() declares both
    // before the hub, so they outlive it on the early returns as well.
    StudioServices services;
    services.controller = fx.platform();
    services.notifier = &notifier;
    services.launcher = &launcher;
    services.speedTestUrl = fx.server->siteUrl();
    auto hub = std::make_unique<StudioHub>(*fx.live, *fx.prefs, *fx.session,
                                           QStringLiteral("Tienda Luna"), services);
    hub->start();
    // Waits up to 30 s for a finished start, a camera track and a non-empty device list. A timeout
    // prints a warning and the run goes on.
    const bool ready = QTest::qWaitFor(
        [&hub] {
            return !hub->studio().starting() && hub->studio().cameraTrack() &&
                   !hub->studio().opening() && !hub->studio().listings().isEmpty();
        },
        30000);
    if (!ready)
        line(QStringLiteral("warning: the virtual devices did not open"));
    return hub;
}

// Gives a top-level widget the theme, studio and kit scopes before a page is created in it. The
// layout belongs to the widget; the caller owns the widget and adds the page.
std::unique_ptr<QWidget> window(StudioHub& hub, QSize size, const QString& title) {
    auto w = std::make_unique<QWidget>();
    w->setWindowTitle(title);
    w->setAutoFillBackground(true);
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, ui::SC::theme().colors.background);
    w->setPalette(palette);
    ui::ThemeScope::attach(w.get(), ui::SC::theme());
    StudioScope::attach(w.get(), hub);
    ui::KitScope::attach(w.get(), {});
    auto* fill = new QVBoxLayout(w.get());
    fill->setContentsMargins(0, 0, 0, 0);
    w->resize(size);
    return w;
}

// What one phase cost.
struct Phase {
    // Percentages are of one core: 3 s of CPU in 60 s is 5 %, and several busy threads can take
    // the process above 100. A phase of zero seconds has no valid percentage.
    double seconds = 0;
    double cpu = 0;   // process, all threads
    double uiCpu = 0; // the UI thread
    double percent() const { return 100.0 * cpu / seconds; }
    double uiPercent() const { return 100.0 * uiCpu / seconds; }
};

class Meter {
public:
    void start() {
        m_wall.start();
        m_cpu = cpuSeconds();
        m_ui = threadCpuSeconds();
    }
    // Takes differences from start() and changes nothing, so the readings keep running until the
    // next start().
    Phase stop() const {
        return {.seconds = double(m_wall.nsecsElapsed()) / 1e9,
                .cpu = cpuSeconds() - m_cpu,
                .uiCpu = threadCpuSeconds() - m_ui};
    }

private:
    QElapsedTimer m_wall;
    double m_cpu = 0;
    double m_ui = 0;
};

// Keeps the first three fields, the averages over 1, 5 and 15 minutes; empty when the file cannot
// be read.
QString loadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll().split(' ').mid(0, 3).join(' '));
}

// The seconds must be the length of the phase just measured, because the painting table is scaled
// by them: 600 paints in 120 s print as 300 per minute.
void printStalls(const TimedApplication& app, const LagMonitor& lag, double seconds) {
    line(QStringLiteral("  loop lag (5 ms timer): worst %1 ms late (UI thread CPU %2 ms in "
                        "that interval), %3 times over 16 ms; most CPU between two ticks %4 ms")
             .arg(lag.worstMs(), 0, 'f', 1)
             .arg(lag.worstBusyMs(), 0, 'f', 1)
             .arg(lag.over16())
             .arg(lag.busiestMs(), 0, 'f', 1));
    const auto list = [](const QString& title, const QList<Dispatch>& dispatches) {
        line(title);
        for (const Dispatch& d : dispatches) {
            line(QStringLiteral("    %1 ms (cpu %2 ms) event %3 to %4")
                     .arg(d.wallMs, 6, 'f', 1)
                     .arg(d.cpuMs, 6, 'f', 1)
                     .arg(d.type)
                     .arg(QString::fromUtf8(d.receiver)));
            if (!d.paints.isEmpty())
                line(QStringLiteral("      painted inside (ms CPU): ") +
                     QString::fromUtf8(d.paints));
        }
    };
    list(QStringLiteral("  event dispatch: %1 over 16 ms on the clock; longest:").arg(app.over16()),
         app.longest());
    list(QStringLiteral("  event dispatch: %1 over 16 ms of CPU; most CPU:").arg(app.cpuOver16()),
         app.busiest());
    QList<std::pair<QByteArray, PaintCost>> paints;
    for (auto it = app.paints().begin(); it != app.paints().end(); ++it)
        paints.append({it.key(), it.value()});
    // The painting table is the last part, so returning here skips nothing else.
    if (paints.isEmpty())
        return;
    std::sort(paints.begin(), paints.end(),
              [](const auto& a, const auto& b) { return a.second.cpuMs > b.second.cpuMs; });
    line(QStringLiteral("  painting, most CPU first (per minute):"));
    for (const auto& [name, cost] : paints.mid(0, 10)) {
        line(QStringLiteral("    %1 paints, %2 ms CPU  %3")
                 .arg(cost.count * 60.0 / seconds, 7, 'f', 1)
                 .arg(cost.cpuMs * 60.0 / seconds, 7, 'f', 1)
                 .arg(QString::fromUtf8(name)));
    }
}

} // namespace

int main(int argc, char** argv) {
    // Environment defaults go in before the application object exists, because Qt reads the
    // platform while constructing it. Values already set are kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("ZOLVO_SOURCE_DIR"))
        qputenv("ZOLVO_SOURCE_DIR", ZOLVO_SOURCE_DIR);
    if (qEnvironmentVariableIsEmpty("ZOLVO_BINARY_DIR"))
        qputenv("ZOLVO_BINARY_DIR", ZOLVO_BINARY_DIR);
    // Must be this class and not a plain QApplication: the event figures come from its notify()
    // override.
    TimedApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("minutes"),
                                 QStringLiteral("minutes with the chat screens open (10)"));
    const QCommandLineOption idleOption(QStringLiteral("idle"),
                                        QStringLiteral("seconds of the idle studio (60)"),
                                        QStringLiteral("seconds"), QStringLiteral("60"));
    const QCommandLineOption warmOption(QStringLiteral("warm-up"),
                                        QStringLiteral("seconds on air before measuring (30)"),
                                        QStringLiteral("seconds"), QStringLiteral("30"));
    const QCommandLineOption rateOption(
        QStringLiteral("per-minute"),
        QStringLiteral("messages a minute asked of the simulated buyers (1200)"),
        QStringLiteral("messages"), QString::number(kMessagesPerMinute));
    parser.addOption(idleOption);
    parser.addOption(warmOption);
    parser.addOption(rateOption);
    // Prints the help or an error and exits by itself when the arguments ask for it or are
    // unknown.
    parser.process(app);
    const double minutes = parser.positionalArguments().value(0, QStringLiteral("10")).toDouble();
    const int idleSeconds = parser.value(idleOption).toInt();
    const int warmSeconds = parser.value(warmOption).toInt();
    const int perMinute = parser.value(rateOption).toInt();

    // The exit code is 2 when the run cannot get as far as being on air; problems that merely
    // affect the figures print a warning.
    if (!liveKitInstalled()) {
        line(QStringLiteral("missing .tools/bin/livekit-server (run scripts/setup)"));
        return 2;
    }
    if (!ui::loadFonts().ok())
        line(QStringLiteral("warning: the fonts did not load"));

    // On air with the simulated buyers at 20 messages a second.
    StudioFixture fx(StudioFixture::Options{.liveKit = true, .simulate = true});
    if (!fx.start()) {
        line(QStringLiteral("could not start: ") + fx.failure);
        return 2;
    }
    FakeNotifier notifier;
    FakeLauncher launcher;
    std::unique_ptr<StudioHub> hub = onAirHub(fx, notifier, launcher);
    // Order matters from here: the studio is prepared, goes live within 60 s, and its phase is
    // checked before the session id is read or messages are requested.
    fx.prepare(hub->studio());
    int rulesRuns = 0;
    await(hub->studio().goLive(fx.acceptingRules(&rulesRuns)), std::chrono::seconds(60));
    if (hub->studio().phase() != StudioPhase::onAir) {
        line(QStringLiteral("could not go on air: ") + hub->studio().error().value_or(QString()));
        return 2;
    }
    const QString sessionId = *hub->sessionId();
    fx.server->admin(
        "POST", QStringLiteral("/admin/simulate"),
        {{QStringLiteral("running"), true}, {QStringLiteral("chat_per_minute"), perMinute}});
    // The server's own count of stored messages, the reference for what the two feeds receive.
    // Each phase uses the difference between two readings.
    const auto stored = [&] {
        return fx.server->admin("GET", QStringLiteral("/admin/live-sessions/") + sessionId)
            .object()
            .value(QStringLiteral("messages"))
            .toInteger();
    };
    line(QStringLiteral("on air, session %1; %2 messages a minute; load average %3")
             .arg(sessionId)
             .arg(perMinute)
             .arg(loadAverage()));

    LagMonitor lag;
    Meter meter;

    // Phase 1: the idle studio.
    runFor(qint64(warmSeconds) * 1000);
    // The server is asked before timing starts and again after it stops, so the requests do not
    // add to the measured CPU or dispatches.
    qint64 stored0 = stored();
    line(QStringLiteral("idle studio: %1 s (after %2 s warm-up), load average %3")
             .arg(idleSeconds)
             .arg(warmSeconds)
             .arg(loadAverage()));
    const long idleResident = residentKb();
    app.startTiming();
    lag.start();
    meter.start();
    runFor(qint64(idleSeconds) * 1000);
    const Phase idle = meter.stop();
    lag.stop();
    app.stopTiming();
    const qint64 idleStored = stored() - stored0;
    line(QStringLiteral("  process CPU %1 % of one core (UI thread %2 %); backend stored %3 "
                        "messages/s; load average %4")
             .arg(idle.percent(), 0, 'f', 2)
             .arg(idle.uiPercent(), 0, 'f', 2)
             .arg(double(idleStored) / idle.seconds, 0, 'f', 1)
             .arg(loadAverage()));
    printStalls(app, lag, idle.seconds);
    line(QStringLiteral("  resident kB: %1 at the start, %2 at the end")
             .arg(idleResident)
             .arg(residentKb()));

    // Phase 2: the Chat section and the live chat tab, each in a window.
    auto pageWindow = window(*hub, {1600, 900}, QStringLiteral("Chat"));
    auto* page = new ChatPage(pageWindow.get());
    pageWindow->layout()->addWidget(page);
    auto tabWindow = window(*hub, {440, 780}, QStringLiteral("En vivo"));
    auto* tab = new LiveChatTab(tabWindow.get());
    tabWindow->layout()->setContentsMargins(12, 12, 12, 12);
    tabWindow->layout()->addWidget(tab);
    // Connected before the windows are shown. Each screen has its own feed, so each one needs its
    // own counter.
    MessageCounter pageCount(page->feed());
    MessageCounter tabCount(tab->feed());
    pageWindow->show();
    tabWindow->show();
    if (!QTest::qWaitFor([&] { return page->feed().loaded() && tab->feed().loaded(); }, 15000))
        line(QStringLiteral("warning: the chat did not load"));
    // Five seconds for the first load, layout and paint, which are thus kept out of the running
    // cost.
    runFor(5000);
    line(QStringLiteral("chat screens open: %1 rows in the section, %2 in the tab")
             .arg(page->list()->model()->rowCount())
             .arg(tab->list()->model()->rowCount()));

    // The counters have been running since the windows opened, so their present values are
    // subtracted at the end.
    const qint64 pageCount0 = pageCount.count();
    const qint64 tabCount0 = tabCount.count();
    stored0 = stored();
    const qint64 total = qint64(minutes * 60000);
    // Memory and load are sampled once a minute. 2.5 minutes give steps of 60, 60 and 30 s,
    // printed as 1.0, 2.0 and 2.5 min; a shorter run has one step. With zero minutes the loop does
    // not run and the first sample is the single one.
    const qint64 step = std::min<qint64>(60000, total);
    QList<long> resident{residentKb()};
    QStringList loads{loadAverage()};
    app.startTiming();
    lag.start();
    meter.start();
    for (qint64 done = 0; done < total; done += step) {
        // The sampling and printing after each step happen while the meters run, so their small
        // cost is part of the phase.
        runFor(std::min(step, total - done));
        resident.append(residentKb());
        loads.append(loadAverage());
        line(QStringLiteral("  %1 min: resident %2 kB, load average %3")
                 .arg(double(std::min(done + step, total)) / 60000.0, 0, 'f', 1)
                 .arg(resident.last())
                 .arg(loads.last()));
    }
    const Phase open = meter.stop();
    lag.stop();
    app.stopTiming();
    const qint64 openStored = stored() - stored0;

    line(QStringLiteral("chat screens open: %1 min").arg(open.seconds / 60.0, 0, 'f', 1));
    line(QStringLiteral("  process CPU %1 % of one core (UI thread %2 %)")
             .arg(open.percent(), 0, 'f', 2)
             .arg(open.uiPercent(), 0, 'f', 2));
    // Both phases run with the same live and the same message rate, so the subtraction leaves what
    // the open chat screens cost.
    line(QStringLiteral("  above idle: %1 % of one core (target under 5), UI thread %2 %")
             .arg(open.percent() - idle.percent(), 0, 'f', 2)
             .arg(open.uiPercent() - idle.uiPercent(), 0, 'f', 2));
    printStalls(app, lag, open.seconds);
    // Growth is the last sample minus the first, so it can be negative when memory was given back.
    line(QStringLiteral("  resident kB: %1 (growth %2 kB)")
             .arg([&] {
                 QStringList s;
                 for (long kb : resident)
                     s << QString::number(kb);
                 return s.join(QStringLiteral(", "));
             }())
             .arg(resident.last() - resident.first()));
    line(QStringLiteral("  messages/s received: section %1, tab %2; backend stored %3")
             .arg(double(pageCount.count() - pageCount0) / open.seconds, 0, 'f', 1)
             .arg(double(tabCount.count() - tabCount0) / open.seconds, 0, 'f', 1)
             .arg(double(openStored) / open.seconds, 0, 'f', 1));
    line(QStringLiteral("  load average during the phase: %1")
             .arg(loads.join(QStringLiteral(" | "))));

    // The windows go first, while the hub their scopes refer to still exists. Then the simulated
    // buyers stop, the live is ended with up to 30 s to finish, and the hub is destroyed last.
    pageWindow.reset();
    tabWindow.reset();
    fx.server->admin("POST", QStringLiteral("/admin/simulate"),
                     {{QStringLiteral("running"), false}});
    await(hub->studio().end(), std::chrono::seconds(30));
    hub.reset();
    return 0;
}
