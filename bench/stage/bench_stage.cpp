// The CPU of showing the camera on the live page's stage: the virtual camera captures
// 1080 × 1920 at 30 fps, the stage draws it in its box with a look (zoom, colours and a
// filter) and the viewer overlay. Measured as process CPU time against wall time, once with
// the camera captured but not shown (the baseline) and once shown; also the UI thread's
// own share and the frames drawn.
//   zolvo_bench_stage [--seconds 20] [--box 450x800] [--plain] [--mode show|capture|both]
#include "pages/live/frame_feed.h"
#include "pages/live/stage_preview.h"
#include "pages/live/stage_view.h"

#include "media/create_media_devices.h"
#include "ui/kit/kit.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QTimer>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <cstdio>
#include <ctime>
#include <sys/resource.h>

using namespace zo;

namespace {

double processSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Counts the stage's repaints.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

struct Figures {
    double cores = 0;   // process CPU seconds per second
    double uiCores = 0; // the UI thread's
    double frames = 0;  // preview frames arrived per second
    double paints = 0;  // stage repaints per second
};

QCoro::Task<Figures> measure(QWidget* window, FrameFeed* source, StageView* view, int seconds) {
    int frames = 0;
    auto connection =
        QObject::connect(source, &FrameFeed::frameArrived, window, [&frames] { ++frames; });
    PaintCounter counter;
    // The picture is painted by the view's box, a child of the view.
    QList<QWidget*> painted;
    if (view)
        painted = view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly) << view;
    for (QWidget* w : painted)
        w->installEventFilter(&counter);
    // Warm up: the first frames, caches, fonts.
    auto warmUp = QCoro::sleepFor(std::chrono::seconds(3));
    co_await std::move(warmUp);
    frames = 0;
    counter.paints = 0;
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = processSeconds();
    const double ui0 = threadSeconds();
    auto measured = QCoro::sleepFor(std::chrono::seconds(seconds));
    co_await std::move(measured);
    const double elapsed = wall.nsecsElapsed() / 1e9;
    Figures f;
    f.cores = (processSeconds() - cpu0) / elapsed;
    f.uiCores = (threadSeconds() - ui0) / elapsed;
    f.frames = frames / elapsed;
    f.paints = counter.paints / elapsed;
    QObject::disconnect(connection);
    for (QWidget* w : painted)
        w->removeEventFilter(&counter);
    co_return f;
}

void print(const char* mode, const Figures& f) {
    std::printf("{\"mode\":\"%s\",\"cores\":%.3f,\"ui_thread_cores\":%.3f,"
                "\"preview_fps\":%.1f,\"stage_paints_per_s\":%.1f}\n",
                mode, f.cores, f.uiCores, f.frames, f.paints);
    std::fflush(stdout);
}

QCoro::Task<int> run(QStringList args) {
    QCommandLineParser parser;
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("measured time"),
                                     QStringLiteral("s"), QStringLiteral("20"));
    const QCommandLineOption boxOption(QStringLiteral("box"), QStringLiteral("stage box"),
                                       QStringLiteral("WxH"), QStringLiteral("450x800"));
    const QCommandLineOption plain(QStringLiteral("plain"), QStringLiteral("no look"));
    const QCommandLineOption bare(QStringLiteral("bare"),
                                  QStringLiteral("no viewer overlay and no guides"));
    const QCommandLineOption mode(QStringLiteral("mode"), QStringLiteral("show, capture or both"),
                                  QStringLiteral("m"), QStringLiteral("both"));
    parser.addOptions({seconds, boxOption, plain, bare, mode});
    parser.process(args);
    const QStringList wh = parser.value(boxOption).split(QLatin1Char('x'));
    const QSize box(wh.value(0).toInt(), wh.value(1).toInt());
    const int secs = parser.value(seconds).toInt();

    ui::loadFonts();
    media::MediaOptions mediaOptions = media::MediaOptions::fromEnvironment();
    mediaOptions.virtualDevices = true;
    auto devices = media::createMediaDevices(mediaOptions);
    QString virtualCamera;
    for (const media::MediaDeviceInfo& d : devices->videoInputs()) {
        if (d.isVirtual)
            virtualCamera = d.deviceId;
    }
    std::unique_ptr<media::LocalVideoTrack> camera;
    try {
        // Tasks are made in plain statements: temporaries must not live across a suspension.
        auto opening = devices->openCamera({virtualCamera, QSize(1080, 1920), 30});
        camera = co_await std::move(opening);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench: %s\n", e.what());
        co_return 1;
    }

    QWidget window;
    ui::ThemeScope::attach(&window, ui::SC::theme());
    window.resize(box + QSize(40, 40));
    window.show();
    FrameFeed source;
    source.setTrack(camera.get());

    const QString which = parser.value(mode);
    if (which == QLatin1String("capture") || which == QLatin1String("both")) {
        // The camera runs, nothing asks for preview frames.
        auto run = measure(&window, &source, nullptr, secs);
        const Figures figures = co_await std::move(run);
        print("capture", figures);
    }
    if (which == QLatin1String("show") || which == QLatin1String("both")) {
        StagePreview preview(&source, nullptr, {}, &window);
        StageState state;
        state.content.camera = stage::CameraState::on;
        state.content.mirror = true;
        if (!parser.isSet(plain))
            state.content.look = VideoLook(1.4, 0.2, -0.1, 12, 18, 25, QStringLiteral("warm"));
        state.viewerPreview = !parser.isSet(bare);
        state.showGuides = !parser.isSet(bare);
        state.overlay.storeName = QStringLiteral("Tienda Sol");
        state.overlay.bubbles = overlay::bubbles(false, {}, {});
        state.overlay.product = StageProduct{QStringLiteral("Zapatillas Andes"),
                                             QStringLiteral("Bs. 420,00"), QString()};
        preview.setState(state);
        preview.setGeometry(20, 20, box.width(), box.height());
        preview.show();
        auto run = measure(&window, &source, preview.view(), secs);
        const Figures figures = co_await std::move(run);
        print(parser.isSet(plain) ? "show_plain" : "show_look", figures);
    }
    source.setTrack(nullptr);
    camera->stop();
    co_return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int code = 0;
    QTimer::singleShot(0, &app, [&] {
        auto task = run(app.arguments());
        QCoro::connect(std::move(task), &app, [&](int c) {
            code = c;
            app.quit();
        });
    });
    app.exec();
    return code;
}
