/*
 * Checks that a VideoLook turns its adjustments into a colour matrix, its zoom and position into a
 * transform, and itself into JSON. Colour matrices are 4x5 and row by row, with the offset in each
 * row's last column, on a 0 to 1 scale until withByteOffsets rescales it. The colour tests first
 * pin the matrix entries and the order of composition, then apply matrices to single pixels and to
 * an image. The framing tests map known points of a preview box through the transform. Looks are
 * mostly derived from a plain one with copyWith, so a row names only what it changes.
 */
#include "studio/video_look.h"

#include <QJsonDocument>
#include <QTest>

using namespace zo;

// Lets looks and matrices serve as table columns; like the enum declarations of other Qt tests, it
// must stay at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(zo::VideoLook)
Q_DECLARE_METATYPE(zo::ColorMatrix)

namespace {

// Absolute tolerance, since the expected entries are often products such as 1.2 · 1.5 that
// floating point doesn't hold exactly.
bool near(double a, double b) {
    return std::abs(a - b) < 1e-9;
}

// Compares two matrices entry by entry and names the first difference.
void compareMatrix(const ColorMatrix& got, const ColorMatrix& expected) {
    // Four rows of five: entry 14 is row 2, column 4, the blue offset. QFAIL returns from this
    // helper only, so the calling test is marked as failed but carries on with its next statement.
    for (int i = 0; i < 20; ++i) {
        if (!near(got[i], expected[i]))
            QFAIL(qPrintable(QStringLiteral("entry %1 (row %2, column %3): %4 instead of %5")
                                 .arg(i)
                                 .arg(i / 5)
                                 .arg(i % 5)
                                 .arg(got[i], 0, 'g', 12)
                                 .arg(expected[i], 0, 'g', 12)));
    }
}

ColorMatrix diagonal(double s, double offset = 0) {
    // The gain lands on entries 0, 6 and 12 and the offset on 4, 9 and 14. The alpha row stays 0,
    // 0, 0, 1, 0, so alpha passes through.
    return {s, 0, 0, 0, offset, 0, s, 0, 0, offset, 0, 0, s, 0, offset, 0, 0, 0, 1, 0};
}

} // namespace

class TestVideoLook : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void colorMatrix_data();
    void colorMatrix();
    void compositionOrder();
    void byteOffsets();
    void applyToColor();
    void applyToImage();
    void filters();
    void plain_data();
    void plain();
    void copyWith();
    void framing_data();
    void framing();
    void json_data();
    void json();
};

void TestVideoLook::colorMatrix_data() {
    QTest::addColumn<VideoLook>("look");
    QTest::addColumn<ColorMatrix>("expected");
    const VideoLook plain;
    QTest::newRow("plain: identity") << plain << identityMatrix();
    QTest::newRow("brightness +20 alone: diagonal 1.2")
        << plain.copyWith({.brightness = 20}) << diagonal(1.2);
    QTest::newRow("brightness -50") << plain.copyWith({.brightness = -50}) << diagonal(0.5);
    // A contrast of +40 gives c = 1.4 and an offset of 0.5 - 0.7 = -0.2. That keeps mid grey
    // fixed: 0.5 · 1.4 - 0.2 = 0.5.
    QTest::newRow("contrast +40: offset 0.5 - 0.5c")
        << plain.copyWith({.contrast = 40}) << diagonal(1.4, 0.5 - 0.7);
    // The gains multiply to 1.8, but the offset comes from contrast alone: 0.5 - 0.5 · 1.5 =
    // -0.25. Were brightness applied last, it would scale the offset to -0.3.
    QTest::newRow("brightness then contrast")
        << plain.copyWith({.brightness = 20, .contrast = 50}) << diagonal(1.2 * 1.5, -0.25);
    // Saturation -100 is grey: every row holds the luminance weights.
    QTest::newRow("saturation -100")
        << plain.copyWith({.saturation = -100})
        << ColorMatrix{0.213, 0.715, 0.072, 0, 0, 0.213, 0.715, 0.072, 0, 0,
                       0.213, 0.715, 0.072, 0, 0, 0,     0,     0,     1, 0};
    QTest::newRow("unknown filter acts as none")
        << plain.copyWith({.filter = QStringLiteral("sepia")}) << identityMatrix();
    // With all adjustments at zero the look's matrix must be the filter's own, with nothing mixed
    // in.
    QTest::newRow("mono filter") << plain.copyWith({.filter = QStringLiteral("mono")})
                                 << lookFilter(QStringLiteral("mono")).matrix;
}

void TestVideoLook::colorMatrix() {
    QFETCH(VideoLook, look);
    QFETCH(ColorMatrix, expected);
    compareMatrix(look.colorMatrix(), expected);
}

void TestVideoLook::compositionOrder() {
    // Brightness acts first, the filter after it: the filter's offsets are not scaled by the
    // brightness, while its gains are.
    const VideoLook look =
        VideoLook().copyWith({.brightness = 20, .filter = QStringLiteral("warm")});
    const ColorMatrix m = look.colorMatrix();
    // 1.08 and 0.04 are the warm filter's red row gains, giving 1.296 and 0.048 after brightness.
    // Its offset stays 0.02; the opposite order would make it 0.024.
    QVERIFY(near(m[0], 1.08 * 1.2));
    QVERIFY(near(m[1], 0.04 * 1.2));
    QVERIFY(near(m[4], 0.02));
    QVERIFY(near(m[9], 0.01));
    compareMatrix(m, composeMatrices(lookFilter(QStringLiteral("warm")).matrix, diagonal(1.2)));

    // The rule itself: after·first, with the after matrix's offset added once.
    const ColorMatrix first = diagonal(2.0, 0.1);
    // composeMatrices takes the later step as its first argument. In the first check below, the
    // earlier offset 0.1 passes through the later gain of 3 before 0.2 is added: 0.3 + 0.2 = 0.5.
    const ColorMatrix after = diagonal(3.0, 0.2);
    compareMatrix(composeMatrices(after, first), diagonal(6.0, 3.0 * 0.1 + 0.2));
    compareMatrix(composeMatrices(first, after), diagonal(6.0, 2.0 * 0.2 + 0.1));
}

void TestVideoLook::byteOffsets() {
    // Only the offset column depends on the channel scale, so -0.25 becomes -63.75 for 0 to 255
    // channels while the gain of 1.5 stays as it is.
    const ColorMatrix m = withByteOffsets(VideoLook().copyWith({.contrast = 50}).colorMatrix());
    QVERIFY(near(m[0], 1.5));
    for (int i : {4, 9, 14})
        QVERIFY(near(m[i], -0.25 * 255.0));
    QVERIFY(near(m[19], 0.0));
}

void TestVideoLook::applyToColor() {
    const ColorMatrix brighter = VideoLook().copyWith({.brightness = 20}).colorMatrix();
    // 100 and 200 become 120 and 240; 250 · 1.2 = 300 is capped at 255. Alpha stays 128, untouched
    // by brightness.
    QCOMPARE(applyColorMatrix(brighter, qRgba(100, 200, 250, 128)), qRgba(120, 240, 255, 128));
    const ColorMatrix grey = lookFilter(QStringLiteral("mono")).matrix;
    // Pure red leaves just the red weight of each row in play, so three equal channels show that
    // the rows share that weight. 54.213 ends up as 54.
    const QRgb g = applyColorMatrix(grey, qRgb(255, 0, 0));
    QCOMPARE(qRed(g), 54); // 0.2126 · 255
    QCOMPARE(qGreen(g), qRed(g));
    QCOMPARE(qBlue(g), qRed(g));
}

void TestVideoLook::applyToImage() {
    // Width and height differ and the odd pixel sits in the last corner, so a mix-up of x and y or
    // a skipped last row or column would show.
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(qRgb(10, 100, 200));
    image.setPixel(2, 1, qRgb(0, 0, 0));
    // Contrast 100 doubles the gain with an offset of -0.5, that is -127.5 in bytes. The fill
    // colour then reaches both limits: 10 falls below 0 and 200 rises above 255.
    const ColorMatrix m = VideoLook().copyWith({.contrast = 100}).colorMatrix();
    const QImage out = applyColorMatrix(m, image);
    QCOMPARE(out.size(), image.size());
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x)
            QCOMPARE(out.pixel(x, y), applyColorMatrix(m, image.pixel(x, y)));
    }
}

void TestVideoLook::filters() {
    QStringList keys;
    QStringList names;
    for (const LookFilter& filter : lookFilters()) {
        keys << filter.key;
        names << filter.name;
    }
    // The order is checked as well as the content, so inserting or moving a filter means updating
    // both lists in step.
    QCOMPARE(keys, (QStringList{QStringLiteral("none"), QStringLiteral("warm"),
                                QStringLiteral("cool"), QStringLiteral("vivid"),
                                QStringLiteral("soft"), QStringLiteral("mono")}));
    QCOMPARE(names, (QStringList{QStringLiteral("Natural"), QStringLiteral("Cálido"),
                                 QStringLiteral("Frío"), QStringLiteral("Vívido"),
                                 QStringLiteral("Suave"), QStringLiteral("Blanco y negro")}));
    // An unknown key yields the "none" entry, so lookups always have a matrix to return.
    QCOMPARE(lookFilter(QStringLiteral("nope")).key, QStringLiteral("none"));
    const ColorMatrix vivid = lookFilter(QStringLiteral("vivid")).matrix;
    QVERIFY(near(vivid[0], 1.32) && near(vivid[4], -0.03) && near(vivid[12], 1.36));
}

void TestVideoLook::plain_data() {
    QTest::addColumn<VideoLook>("look");
    QTest::addColumn<bool>("plain");
    QTest::addColumn<bool>("framed");
    const VideoLook plain;
    QTest::newRow("plain") << plain << true << false;
    // Plainness goes by value: setting a field to its default still counts as plain.
    QTest::newRow("zoom 1, all else plain") << plain.copyWith({.zoom = 1.0}) << true << false;
    QTest::newRow("zoom") << plain.copyWith({.zoom = 1.5}) << false << true;
    // A position counts as framed even at zoom 1, although framing then moves nothing, as a row of
    // framing_data shows.
    QTest::newRow("x alone") << plain.copyWith({.x = 0.2}) << false << true;
    QTest::newRow("brightness") << plain.copyWith({.brightness = 1}) << false << false;
    QTest::newRow("filter") << plain.copyWith({.filter = QStringLiteral("cool")}) << false << false;
}

void TestVideoLook::plain() {
    QFETCH(VideoLook, look);
    QFETCH(bool, plain);
    QFETCH(bool, framed);
    QCOMPARE(look.isPlain(), plain);
    QCOMPARE(look.isFramed(), framed);
    if (!framed)
        QVERIFY(look.framing(QSizeF(400, 700)).isIdentity());
}

void TestVideoLook::copyWith() {
    const VideoLook look(2.0, 0.5, -0.25, 10, -20, 30, QStringLiteral("soft"));
    // Fields left out keep the source's value, and the source itself stays unchanged. Designated
    // initialisers have to follow the order in which the fields are declared.
    const VideoLook changed = look.copyWith({.y = 0.75, .saturation = -5});
    QCOMPARE(changed, VideoLook(2.0, 0.5, 0.75, 10, -20, -5, QStringLiteral("soft")));
    QCOMPARE(look.copyWith({}), look);
}

void TestVideoLook::framing_data() {
    QTest::addColumn<VideoLook>("look");
    QTest::addColumn<QSizeF>("preview");
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<QPointF>("centreGoesTo");
    QTest::addColumn<QPointF>("cornerGoesTo");
    const VideoLook plain;
    // The offset is -(zoom - 1) · width / 2 · x, here -1 · 200 · 0.5 = -100. Scaling is about the
    // centre, so the centre moves only by the offset, 200 - 100 = 100, and the left edge goes to
    // 200 - 400 - 100 = -300.
    QTest::newRow("zoom 2, x 0.5, 400 wide: 100 left")
        << plain.copyWith({.zoom = 2.0, .x = 0.5}) << QSizeF(400, 700) << QPointF(-100, 0)
        << QPointF(100, 350) << QPointF(-300, -350);
    QTest::newRow("zoom 2 centred") << plain.copyWith({.zoom = 2.0}) << QSizeF(400, 700)
                                    << QPointF(0, 0) << QPointF(200, 350) << QPointF(-200, -350);
    // x = 1 and y = 1 show the zoomed picture's bottom right corner in the box's.
    QTest::newRow("zoom 3, bottom right")
        << plain.copyWith({.zoom = 3.0, .x = 1.0, .y = 1.0}) << QSizeF(300, 500)
        << QPointF(-300, -500) << QPointF(-150, -250) << QPointF(-600, -1000);
    // At zoom 1 the factor zoom - 1 is zero, so there is no hidden part of the picture to move to.
    QTest::newRow("position without zoom moves nothing")
        << plain.copyWith({.x = 1.0}) << QSizeF(300, 500) << QPointF(0, 0) << QPointF(150, 250)
        << QPointF(0, 0);
}

void TestVideoLook::framing() {
    QFETCH(VideoLook, look);
    QFETCH(QSizeF, preview);
    QFETCH(QPointF, offset);
    QFETCH(QPointF, centreGoesTo);
    QFETCH(QPointF, cornerGoesTo);
    const QPointF got = look.framingOffset(preview);
    // qFuzzyCompare is relative and useless when a value is 0, which several rows expect; adding 1
    // to both sides moves the comparison away from zero.
    QVERIFY2(qFuzzyCompare(got.x() + 1, offset.x() + 1) &&
                 qFuzzyCompare(got.y() + 1, offset.y() + 1),
             qPrintable(QStringLiteral("%1, %2").arg(got.x()).arg(got.y())));
    const QTransform t = look.framing(preview);
    QCOMPARE(t.map(QPointF(preview.width() / 2, preview.height() / 2)), centreGoesTo);
    QCOMPARE(t.map(QPointF(0, 0)), cornerGoesTo);
    // At the far end of both axes the picture's corner must meet the box's corner: for the zoom 3
    // row, 150 + 3 · 150 - 300 = 300, the box's width.
    if (look.x() == 1.0 && look.y() == 1.0)
        QCOMPARE(t.map(QPointF(preview.width(), preview.height())),
                 QPointF(preview.width(), preview.height()));
}

void TestVideoLook::json_data() {
    QTest::addColumn<VideoLook>("look");
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("plain")
        << VideoLook()
        << QByteArray(
               R"({"brightness":0,"contrast":0,"filter":"none","saturation":0,"x":0,"y":0,"zoom":1})");
    // 1.23456 becomes 1.23, 0.12345 becomes 0.123 and -0.98765 becomes -0.988.
    QTest::newRow("rounding: zoom 2 decimals, x and y 3")
        << VideoLook(1.23456, 0.12345, -0.98765, 12, -7, 100, QStringLiteral("vivid"))
        << QByteArray(
               R"({"brightness":12,"contrast":-7,"filter":"vivid","saturation":100,"x":0.123,"y":-0.988,"zoom":1.23})");
}

void TestVideoLook::json() {
    QFETCH(VideoLook, look);
    QFETCH(QByteArray, json);
    const QJsonObject object = look.toJson();
    // Comparing bytes works because QJsonObject keeps its keys sorted, so the text doesn't depend
    // on the order in which toJson inserts them.
    QCOMPARE(QJsonDocument(object).toJson(QJsonDocument::Compact), json);
    // Reals stay reals on the wire, adjustments are integers.
    QVERIFY(object.value(QStringLiteral("zoom")).isDouble());
    QCOMPARE(object.value(QStringLiteral("zoom")).toDouble(), std::round(look.zoom() * 100) / 100);
}

QTEST_GUILESS_MAIN(TestVideoLook)
#include "tst_video_look.moc"
