// The Ajustes page from its creation to its first paint, opened again and again in a
// studio on the local backend with the virtual camera open: the time to the first paint,
// when the camera preview started (it must come after that paint) and the time to the
// first camera frame in the preview. See README.md.
//   zolvo_bench_settings_open [--runs 30] [--size 1600x1000]
#include "settings_support.h"

#include "pages/live/frame_feed.h"
#include "pages/settings/settings_devices.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLayout>

#include <algorithm>
#include <cstdio>

using namespace zo;
using namespace zo::test;

namespace {

// Notes when the page's first paint begins; the loop below notes when it is over.
class FirstPaint : public QObject {
public:
    // Stays true once set, which is why each run makes a new watcher.
    bool painting = false;
    // A filter sees the event before the page does, so the flag marks the start of the paint.
    // Returning false lets the page go on to handle it.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            painting = true;
        return false;
    }
};

// Works on its own copy. The default 30 runs leave 29 values after the warm-up, so index 14 is the
// exact middle; an empty list gives 0.
double median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    // Fills in a platform where the caller set none, so the bench can still run on a real display.
    // It must precede the QApplication, which reads the variable.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("ZOLVO_SOURCE_DIR"))
        qputenv("ZOLVO_SOURCE_DIR", ZOLVO_SOURCE_DIR);
    if (qEnvironmentVariableIsEmpty("ZOLVO_BINARY_DIR"))
        qputenv("ZOLVO_BINARY_DIR", ZOLVO_BINARY_DIR);
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption runsOption(QStringLiteral("runs"),
                                        QStringLiteral("times the page is opened (30)"),
                                        QStringLiteral("n"), QStringLiteral("30"));
    const QCommandLineOption sizeOption(QStringLiteral("size"),
                                        QStringLiteral("window size (1600x1000)"),
                                        QStringLiteral("WxH"), QStringLiteral("1600x1000"));
    parser.addOption(runsOption);
    parser.addOption(sizeOption);
    parser.process(app);
    const int runs = std::max(1, parser.value(runsOption).toInt());
    const QStringList wh = parser.value(sizeOption).split(u'x');
    const QSize size(wh.value(0).toInt(), wh.value(1).toInt());

    if (!ui::loadFonts().ok()) {
        std::fprintf(stderr, "fonts did not load\n");
        return 1;
    }
    StudioFixture fx(StudioFixture::Options{});
    if (!fx.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(fx.failure));
        return 1;
    }
    SystemHost host(fx.messenger);
    FakeNotifier notifier;
    FakeLauncher launcher;
    zolvo::platform::FakeFileSelector files;
    std::map<StudioJob, ManualTicker*> tickers;
    auto hub = settingsHub(fx, notifier, launcher, &files, tickers);
    // Without a camera track no preview frame could arrive, and each run would wait out its whole
    // 5 seconds.
    if (!hub->studio().cameraTrack()) {
        std::fprintf(stderr, "the virtual camera did not open\n");
        return 1;
    }
    await(hub->loadSettings());

    QList<double> firstPaint;
    QList<double> previewAfterPaint;
    QList<double> firstFrame;
    int previewBeforePaint = 0;
    for (int run = 0; run < runs; ++run) {
        auto window = settingsHost(*hub, size);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return 1;
        QElapsedTimer clock;
        FirstPaint watch;
        qint64 paintedNs = -1;
        // Started once the window is exposed, so mapping the window is left out and constructing
        // the page is counted.
        clock.start();
        auto* page = new SettingsPage(window.get());
        // Installed before the page joins the layout, so that its first paint cannot slip by
        // unseen.
        page->installEventFilter(&watch);
        auto* general = static_cast<settings::GeneralCard*>(page->card(settings::Card::general));
        window->layout()->addWidget(page);
        qint64 previewNs = -1;
        qint64 frameNs = -1;
        while (clock.elapsed() < 5000 && (previewNs < 0 || frameNs < 0)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            // The paint runs inside processEvents, so once that call has returned with the flag
            // set, the paint is over. The time noted therefore includes the painting and whatever
            // else that turn handled.
            if (paintedNs < 0 && watch.painting)
                paintedNs = clock.nsecsElapsed();
            if (previewNs < 0 && general->previewStarted()) {
                previewNs = clock.nsecsElapsed();
                // The paint check comes first in each pass, and the order matters: when paint and
                // preview start fall in the same turn, the paint time is already set and the
                // preview counts as later. A preview seen while nothing has been painted raises
                // the counter.
                if (paintedNs < 0 || !watch.painting)
                    ++previewBeforePaint;
            }
            if (frameNs < 0 && !general->previewFeed().latest().isNull())
                frameNs = clock.nsecsElapsed();
        }
        if (run > 0) { // the first run warms the caches
            firstPaint << paintedNs / 1e6;
            previewAfterPaint << (previewNs - paintedNs) / 1e6;
            firstFrame << frameNs / 1e6;
        }
        // The old page goes before the next run, and the events its closing leaves behind are
        // handled here rather than on the next run's clock.
        window.reset();
        QCoreApplication::processEvents();
    }
    const double worst = *std::max_element(firstPaint.begin(), firstPaint.end());
    std::printf("runs %d, window %dx%d\n", int(firstPaint.size()), size.width(), size.height());
    std::printf("first_paint_ms median %.1f max %.1f\n", median(firstPaint), worst);
    std::printf("preview_start_after_paint_ms median %.1f\n", median(previewAfterPaint));
    std::printf("first_camera_frame_ms median %.1f\n", median(firstFrame));
    // Unlike the lists above, this counter includes the warm-up run, so 30 runs can give up to 30.
    std::printf("preview_started_before_paint %d\n", previewBeforePaint);
    hub.reset();
    return 0;
}
