// Camera frames prepared for the stage: what part is shown, mirrored and framed, and the
// colours of the look on the small picture.
#include "pages/live/stage_frame.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace zo;
using namespace zo::stage;

namespace {

// A picture whose every pixel tells where it came from: red = x / 4, green = y / 4.
QImage positions(QSize size) {
    // Four neighbouring pixels share a value, and values wrap at 1024: column 1024 looks like
    // column 0. Blue stays at 128, so it says nothing about position.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x / 4) % 256, (y / 4) % 256, 128));
    }
    return image;
}

} // namespace

// layout() is used where the rectangles are enough; prepare() is used where pixels have to be
// read. In both results, source is the part of the picture taken and target is where it lands in
// the box.
class TestStageFrame : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameShapeShowsEverything() {
        const PreparedFrame p = layout(QSize(450, 800), {QSize(450, 800)});
        QCOMPARE(p.source, QRectF(0, 0, 450, 800));
        QCOMPARE(p.target, QRectF(0, 0, 450, 800));
    }

    void coverCutsTheSides() {
        // The full height of 800 is kept, so the box needs a width of 450. The remaining 1150 is
        // cut evenly, 575 from either side.
        const PreparedFrame p = layout(QSize(1600, 800), {QSize(450, 800)});
        QCOMPARE(p.source, QRectF(575, 0, 450, 800));
        QCOMPARE(p.target, QRectF(0, 0, 450, 800));
    }

    void fitLeavesBars() {
        // With cover off nothing is cut. The scale is 450 / 1920, which makes the picture about
        // 253 high, centred in the 800 with empty bars above and below.
        FrameRequest r{QSize(450, 800)};
        r.cover = false;
        const PreparedFrame p = layout(QSize(1920, 1080), r);
        QCOMPARE(p.source, QRectF(0, 0, 1920, 1080));
        QCOMPARE(p.target.width(), 450.0);
        QCOMPARE(p.target.center(), QPointF(225, 400));
    }

    void framingPicksThePart_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<QRectF>("source");
        // At zoom 2 the part shown is 200 wide and can move 100 either way from the middle, so
        // left is 100 + 100 · x: 150 for 0.5, 200 for 1 and 0 for -1. The top follows y in the
        // same way.
        QTest::newRow("zoom 2, x 0.5") << 2.0 << 0.5 << 0.0 << QRectF(150, 100, 200, 200);
        QTest::newRow("zoom 2, right edge") << 2.0 << 1.0 << 0.0 << QRectF(200, 100, 200, 200);
        QTest::newRow("zoom 2, bottom left") << 2.0 << -1.0 << 1.0 << QRectF(0, 200, 200, 200);
        QTest::newRow("zoom 1 is untouched") << 1.0 << 0.0 << 0.0 << QRectF(0, 0, 400, 400);
    }
    void framingPicksThePart() {
        QFETCH(double, zoom);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(QRectF, source);
        // Frame and box are both square, so covering cuts nothing and the source rectangle comes
        // from the framing alone.
        FrameRequest r{QSize(400, 400)};
        r.look = VideoLook().copyWith({.zoom = zoom, .x = x, .y = y});
        const PreparedFrame p = layout(QSize(400, 400), r);
        QCOMPARE(p.source, source);
        QCOMPARE(p.target, QRectF(0, 0, 400, 400));
    }

    void framingIgnoredWithoutTheLook() {
        FrameRequest r{QSize(400, 400)};
        r.look = VideoLook().copyWith({.zoom = 2.0});
        // The zoom stays in the request but must have no effect, so the whole frame is the source
        // again.
        r.applyLook = false;
        QCOMPARE(layout(QSize(400, 400), r).source, QRectF(0, 0, 400, 400));
    }

    void largeFramesComeDownBeforeTheColours() {
        FrameRequest r{QSize(225, 400)};
        r.look = VideoLook().copyWith({.filter = QStringLiteral("mono")});
        // Frame and box have the same shape, four to one. After prepare() the source rectangle is
        // measured in the small picture, not in the original frame.
        const PreparedFrame p = prepare(positions(QSize(900, 1600)), r);
        QCOMPARE(p.image.size(), QSize(225, 400));
        QCOMPARE(p.source, QRectF(0, 0, 225, 400));
        // Grey everywhere: the filter ran on the small picture.
        const QRgb c = p.image.pixel(100, 200);
        // Before the filter this spot is about red 100, green 200 and blue 128, so equal channels
        // can't come from the test picture itself.
        QCOMPARE(qRed(c), qGreen(c));
        QCOMPARE(qGreen(c), qBlue(c));
    }

    void mirrorFlipsLeftAndRight() {
        FrameRequest r{QSize(400, 400)};
        r.mirror = true;
        const QImage frame = positions(QSize(400, 400));
        const PreparedFrame p = prepare(frame, r);
        // The last column, with red 99, must land in the first, where the frame itself has red 0.
        // Both edges are checked so that a shift by one pixel can't pass.
        QCOMPARE(p.image.pixel(0, 0), frame.pixel(399, 0));
        QCOMPARE(p.image.pixel(399, 10), frame.pixel(0, 10));
    }

    void mirrorOfAFramedPictureIsTheMirrorOfWhatViewersSee() {
        FrameRequest r{QSize(400, 400)};
        r.look = VideoLook().copyWith({.zoom = 2.0, .x = 1.0});
        const QImage frame = positions(QSize(400, 400));
        const PreparedFrame plain = prepare(frame, r);
        r.mirror = true;
        const PreparedFrame mirrored = prepare(frame, r);
        // Viewers see the right half; the mirrored preview shows that half flipped.
        QCOMPARE(layout(frame.size(), {QSize(400, 400), false, r.look}).source,
                 QRectF(200, 100, 200, 200));
        // Finds the pixel seen at a point of the box by going back from target to source. Two
        // prepared frames may differ in image size and rectangles, so comparing their pixels
        // directly would not be enough.
        const auto seen = [](const PreparedFrame& p, double bx, double by) {
            const double sx =
                p.source.left() + (bx - p.target.left()) * p.source.width() / p.target.width();
            const double sy =
                p.source.top() + (by - p.target.top()) * p.source.height() / p.target.height();
            return p.image.pixel(int(sx), int(sy));
        };
        // In a box 400 wide, column 10 of the mirror is column 399 - 10 = 389 of the plain view.
        QCOMPARE(seen(mirrored, 10, 50), seen(plain, 389, 50));
    }

    void fastMatrixMatchesTheReference_data() {
        QTest::addColumn<VideoLook>("look");
        QTest::newRow("brightness") << VideoLook().copyWith({.brightness = 20});
        QTest::newRow("contrast") << VideoLook().copyWith({.contrast = -35});
        QTest::newRow("saturation") << VideoLook().copyWith({.saturation = 60});
        // One row for each filter in the list, so a new filter is tested as soon as it is added
        // there.
        for (const LookFilter& f : lookFilters())
            QTest::newRow(qPrintable(f.key)) << VideoLook().copyWith({.filter = f.key});
        QTest::newRow("everything") << VideoLook(1, 0, 0, 30, 40, -50, QStringLiteral("vivid"));
        // Pushes every adjustment to -100, where results are likely to reach the bottom of the
        // range. Zoom and position stay neutral, as they don't matter to colours.
        QTest::newRow("darkest") << VideoLook(1, 0, 0, -100, -100, -100, QStringLiteral("soft"));
    }
    void fastMatrixMatchesTheReference() {
        QFETCH(VideoLook, look);
        QImage image(64, 64, QImage::Format_RGB32);
        // The seed is fixed, so a failure comes back with the same pixels on the next run.
        QRandomGenerator random(42);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x)
                image.setPixel(x, y, 0xFF000000u | (random.generate() & 0xFFFFFFu));
        }
        const ColorMatrix m = look.colorMatrix();
        // QImage shares its data until one side is written to. The fast version therefore gets its
        // own pixels, and the original stays intact for the reference below.
        QImage fast = image;
        applyMatrixInPlace(m, fast);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const QRgb want = applyColorMatrix(m, image.pixel(x, y));
                const QRgb got = fast.pixel(x, y);
                // The two ways of calculating may round differently, so one step per channel is
                // allowed. Alpha gets no such room: it must stay fully opaque.
                QVERIFY(std::abs(qRed(got) - qRed(want)) <= 1);
                QVERIFY(std::abs(qGreen(got) - qGreen(want)) <= 1);
                QVERIFY(std::abs(qBlue(got) - qBlue(want)) <= 1);
                QCOMPARE(qAlpha(got), 255);
            }
        }
    }

    void cacheWorksEachFrameOnce() {
        FrameCache cache;
        FrameRequest r{QSize(100, 100)};
        r.look = VideoLook().copyWith({.brightness = 10});
        const QImage frame = positions(QSize(100, 100));
        // The key identifies the image data, so getting the same key twice means the stored
        // picture was returned and not made again.
        const qint64 first = cache.get(frame, r).image.cacheKey();
        QCOMPARE(cache.get(frame, r).image.cacheKey(), first);
        // The frame is the same but the look is not, so the request must be part of what the cache
        // compares.
        r.look = VideoLook().copyWith({.brightness = 20});
        QVERIFY(cache.get(frame, r).image.cacheKey() != first);
        // A null frame gives a null result, not the last stored picture.
        QVERIFY(cache.get(QImage(), r).isNull());
    }
};

// No window is needed: the pictures are plain QImage data in memory.
QTEST_GUILESS_MAIN(TestStageFrame)
#include "tst_stage_frame.moc"
