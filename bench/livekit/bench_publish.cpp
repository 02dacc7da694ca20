// The publisher side of the LiveKit benchmark: our client publishing the virtual camera
// (a looped Y4M clip, ZOLVO_VIRTUAL_CAMERA_CLIP) with simulcast for a given time.
//   zolvo_bench_publish URL TOKEN [--seconds 60] [--width 1920] [--height 1080] [--fps 30]
//                       [--mic] [--stamps]
// --stamps prints, for every camera frame, the loop index stamped in its corner (see
// run_bench.py) and the wall time it was read, for the glass-to-glass latency.
#include "livekit/create_room.h"
#include "media/create_media_devices.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QImage>
#include <QTimer>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <chrono>
#include <cstdio>

using namespace zo;

namespace {

// The clip's stamp: nine cells in the top left corner, each 1/32 of the width and 1/18 of the
// height: white, black, six bits of the loop index, even parity. -1 when unreadable.
int readStamp(const QImage& image) {
    const int width = image.width();
    const int height = image.height();
    int bits[9];
    for (int j = 0; j < 9; ++j) {
        // Multiplying before dividing spreads the rounding over the cells when the width is no
        // multiple of 32.
        const int x0 = j * width / 32;
        const int x1 = (j + 1) * width / 32;
        const int y1 = height / 18;
        // Only the middle half of a cell counts, so blur at its borders does not shift the mean.
        // At 128x72 a cell is 4 px wide and high, dx and dy are 1, and the four pixels at offsets
        // 1 and 2 are averaged.
        const int dx = (x1 - x0) / 4;
        const int dy = y1 / 4;
        long sum = 0;
        int n = 0;
        for (int y = dy; y < y1 - dy; ++y)
            for (int x = x0 + dx; x < x1 - dx; ++x, ++n)
                sum += qGray(image.pixel(x, y));
        // No pixels were sampled: a null image, or one narrower than 32 px or lower than 18.
        // Returning here also keeps the division below from dividing by zero.
        if (n == 0)
            return -1;
        bits[j] = sum / n > 128 ? 1 : 0;
    }
    // The fixed white and black cells reject a picture without a stamp, such as an evenly bright
    // or dark corner.
    if (bits[0] != 1 || bits[1] != 0)
        return -1;
    int index = 0;
    int ones = 0;
    for (int b = 2; b < 8; ++b) {
        // The first bit cell is the highest, so the index runs from 0 to 63. Cells 0 0 0 1 0 1
        // give index 5 with two ones, and the parity cell must then be 0.
        index = index * 2 + bits[b];
        ones += bits[b];
    }
    // One misread bit breaks the parity and gives -1; two misread bits cancel out and pass.
    return ones % 2 == bits[8] ? index : -1;
}

// Returns the process's exit code: 2 for wrong arguments, 1 when the setup throws, 0 once the
// publishing time is over.
QCoro::Task<int> run(QStringList args) {
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("url"), QStringLiteral("server URL"));
    parser.addPositionalArgument(QStringLiteral("token"), QStringLiteral("access token"));
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("publish time"),
                                     QStringLiteral("s"), QStringLiteral("60"));
    const QCommandLineOption width(QStringLiteral("width"), QStringLiteral("width"),
                                   QStringLiteral("px"), QStringLiteral("1920"));
    const QCommandLineOption height(QStringLiteral("height"), QStringLiteral("height"),
                                    QStringLiteral("px"), QStringLiteral("1080"));
    const QCommandLineOption fps(QStringLiteral("fps"), QStringLiteral("frame rate"),
                                 QStringLiteral("n"), QStringLiteral("30"));
    const QCommandLineOption mic(QStringLiteral("mic"),
                                 QStringLiteral("also publish the virtual microphone"));
    const QCommandLineOption stamps(QStringLiteral("stamps"),
                                    QStringLiteral("print each camera frame's stamp and time"));
    parser.addOptions({seconds, width, height, fps, mic, stamps});
    parser.process(args);
    if (parser.positionalArguments().size() != 2) {
        std::fprintf(stderr, "usage: zolvo_bench_publish URL TOKEN [--seconds N]\n");
        co_return 2;
    }
    const QSize size(parser.value(width).toInt(), parser.value(height).toInt());
    const int rate = parser.value(fps).toInt();

    media::MediaOptions mediaOptions = media::MediaOptions::fromEnvironment();
    // Set after reading the environment, so the virtual devices are used whatever it says.
    mediaOptions.virtualDevices = true;
    auto devices = media::createMediaDevices(mediaOptions);
    // Locals are destroyed in reverse order: the room goes before the tracks published in it, and
    // the tracks before the devices that opened them.
    std::unique_ptr<media::LocalVideoTrack> camera;
    std::unique_ptr<media::LocalAudioTrack> microphone;
    std::unique_ptr<livekit::Room> room;
    QString publication;
    try {
        camera = co_await devices->openCamera({{}, size, rate});
        livekit::RoomOptions roomOptions = livekit::RoomOptions::fromEnvironment();
        // Loopback is only the fallback when the environment names no address; it suits a server
        // on this machine.
        if (roomOptions.iceLocalAddresses.isEmpty())
            roomOptions.iceLocalAddresses = {QStringLiteral("127.0.0.1")};
        room = livekit::createRoom(roomOptions);
        co_await room->connect(parser.positionalArguments().at(0),
                               parser.positionalArguments().at(1));
        livekit::VideoPublishOptions video;
        video.name = QStringLiteral("camera");
        video.codec = livekit::VideoCodec::vp8;
        video.encoding = {4500000, double(rate)};
        video.simulcast = true;
        // The two layers below the full size. At 1920x1080 and 30 fps they are 480x270 at 15 fps
        // with 300000, and 960x540 at 30 fps with 1125000. The bitrates stay the same for other
        // sizes.
        video.layers = {{size / 4, 15, 300000}, {size / 2, double(rate), 4500000 / 4}};
        video.degradation = livekit::DegradationPreference::maintainFramerate;
        publication = co_await room->publishVideo(*camera, video);
        if (parser.isSet(mic)) {
            // The studio's microphone: 32 kbit/s with discontinuous transmission.
            microphone = co_await devices->openMicrophone({});
            livekit::AudioPublishOptions audio;
            audio.name = QStringLiteral("microphone");
            co_await room->publishAudio(*microphone, audio);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench: %s\n", e.what());
        co_return 1;
    }
    // Every event is one JSON line, flushed at once: stdout into a pipe is block buffered, and a
    // reader would otherwise get the lines late.
    QObject::connect(room.get(), &livekit::Room::publicationBitrate, room.get(),
                     [](const QString&, qint64 bps) {
                         std::printf("{\"event\":\"bitrate\",\"bps\":%lld}\n", (long long)bps);
                         std::fflush(stdout);
                     });
    QObject::connect(room.get(), &livekit::Room::sendEstimateChanged, room.get(), [](qint64 bps) {
        std::printf("{\"event\":\"estimate\",\"bps\":%lld}\n", (long long)bps);
        std::fflush(stdout);
    });
    QObject::connect(room.get(), &livekit::Room::videoAdaptationChanged, room.get(),
                     [](const QString&, const livekit::VideoAdaptation& a) {
                         std::printf("{\"event\":\"adaptation\",\"step\":%d,\"width\":%d,"
                                     "\"height\":%d,\"fps\":%d,\"paused\":%s}\n",
                                     a.step, a.topSize.width(), a.topSize.height(), a.topFps,
                                     a.topPaused ? "true" : "false");
                         std::fflush(stdout);
                     });
    if (parser.isSet(stamps)) {
        // The preview, small: the stamp's cells are 4 px there. It is read on this thread
        // right after the camera delivered the frame.
        camera->setPreviewSize(QSize(128, 72));
        QObject::connect(camera.get(), &media::LocalVideoTrack::previewFrame, camera.get(),
                         [](const QImage& frame) {
                             // Taken before the stamp is decoded, so that work does not add to the
                             // time. It is wall time, which another process can compare with its
                             // own clock. An unreadable frame is still printed, with index -1.
                             const auto now = std::chrono::system_clock::now().time_since_epoch();
                             std::printf("{\"event\":\"sent\",\"index\":%d,\"at\":%.6f}\n",
                                         readStamp(frame),
                                         std::chrono::duration<double>(now).count());
                             std::fflush(stdout);
                         });
    }
    // Each layer's state once a second: what it encodes, at which bitrate, paused or not.
    QTimer layers;
    // The captured references point into this coroutine's frame; the timer is declared after both,
    // so it is gone before they are.
    QObject::connect(&layers, &QTimer::timeout, room.get(), [&room, &publication] {
        QStringList out;
        for (const livekit::VideoLayerState& l : room->videoLayers(publication))
            out << QStringLiteral("{\"rid\":\"%1\",\"frames\":%2,\"bitrate\":%3,"
                                  "\"subscribed\":%4,\"cpuPaused\":%5,\"linkPaused\":%6}")
                       .arg(l.rid)
                       .arg(l.encodedFrames)
                       .arg(l.targetBitrate)
                       .arg(l.subscribed ? QStringLiteral("true") : QStringLiteral("false"))
                       .arg(l.cpuPaused ? QStringLiteral("true") : QStringLiteral("false"))
                       .arg(l.linkPaused ? QStringLiteral("true") : QStringLiteral("false"));
        std::printf("{\"event\":\"layers\",\"layers\":[%s]}\n",
                    out.join(QLatin1Char(',')).toUtf8().constData());
        std::fflush(stdout);
    });
    layers.start(1000);
    // Nothing is awaited between starting the timer and this line, so no layers line can precede
    // it.
    std::printf("{\"event\":\"published\"}\n");
    std::fflush(stdout);
    // Only this coroutine waits here: the event loop keeps turning, and the handlers above print
    // meanwhile.
    co_await QCoro::sleepFor(std::chrono::seconds(parser.value(seconds).toInt()));
    co_await room->disconnect();
    co_return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int status = 0;
    // Started from inside the event loop, because exit() has no effect before exec(). Wrong
    // arguments make run() finish without suspending, and the program would then hang in exec().
    QTimer::singleShot(0, &app, [&] {
        // The values are passed as parameters, not captured: parameters are copied into the
        // coroutine's frame, while captures would die with the temporary lambda at the first
        // suspension.
        [](QStringList args, int* out) -> QCoro::Task<void> {
            *out = co_await run(args);
            QCoreApplication::exit(*out);
        }(app.arguments(), &status);
    });
    // The exit code travels through status, which is written before exit() ends this loop.
    app.exec();
    return status;
}
