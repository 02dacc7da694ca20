// The frame check's texts for the seller and the still it sends.
#include "studio/frame_check.h"

#include <QBuffer>
#include <QImageReader>
#include <QJsonObject>
#include <QTest>

using namespace zo;

namespace {

// Checks the path of a frame check: which track a frame is taken from, how the frame is scaled and
// encoded, and what text the seller gets for the verdict that comes back. Verdicts are built
// through their JSON form, so the parsing is covered along with the texts. Stills are made from a
// computed pattern and decoded again, which lets size and colour be checked without image files.
// The shrinking is a coroutine, and the slots wait for it with QCoro::waitFor.
FrameVerdict verdict(const QString& action, const QString& type, int grace) {
    QJsonObject json{{QStringLiteral("action"), action}, {QStringLiteral("grace_seconds"), grace}};
    // An empty type leaves the key out altogether, so the row for an unknown type covers a verdict
    // without contact_type, not one with an empty string.
    if (!type.isEmpty())
        json.insert(QStringLiteral("contact_type"), type);
    return FrameVerdict::fromJson(json);
}

// Bytes that are not a readable JPEG give a null image of size 0 x 0, so the size comparisons in
// the callers also catch a failed decode.
QImage decodeJpeg(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "JPEG");
    return reader.read();
}

// Red follows the column, green the row and blue their sum, each wrapping at 256, so the colour
// expected at a place can be worked out from its coordinates.
QImage pattern(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    return image;
}

} // namespace

class TestFrameCheck : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void source_data() {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<bool>("screen");
        QTest::addColumn<bool>("camera");
        QTest::addColumn<FrameSource>("expected");
        QTest::newRow("camera") << QStringLiteral("camera") << false << true << FrameSource::camera;
        // Both tracks exist here, so the scene decides and not which track happens to be there.
        QTest::newRow("camera with product sends the camera")
            << QStringLiteral("camera_product") << true << true << FrameSource::camera;
        QTest::newRow("screen with a shared screen")
            << QStringLiteral("screen") << true << true << FrameSource::screen;
        // The third column is the camera: with it false as well there would be nothing to fall
        // back to, as in the last row.
        QTest::newRow("screen without one falls back to the camera")
            << QStringLiteral("screen") << false << true << FrameSource::camera;
        QTest::newRow("pause sends nothing")
            << QStringLiteral("pause") << true << true << FrameSource::none;
        QTest::newRow("product sends nothing")
            << QStringLiteral("product") << false << true << FrameSource::none;
        QTest::newRow("no track at all")
            << QStringLiteral("camera") << false << false << FrameSource::none;
    }

    void source() {
        QFETCH(QString, scene);
        QFETCH(bool, screen);
        QFETCH(bool, camera);
        QFETCH(FrameSource, expected);
        QCOMPARE(frameSourceFor(scene, screen, camera), expected);
    }

    void warning_data() {
        QTest::addColumn<FrameVerdict>("verdict");
        QTest::addColumn<QString>("expected"); // empty: no banner
        QTest::newRow("warned phone with grace 20")
            << verdict(QStringLiteral("warned"), QStringLiteral("phone"), 20)
            << QStringLiteral("Se ve un número de teléfono en la imagen. Sacalo de cuadro en 20 s "
                              "o se corta el vivo.");
        // With no seconds left the time is dropped from the sentence; it must not read "en 0 s".
        QTest::newRow("warned phone with grace 0")
            << verdict(QStringLiteral("warned"), QStringLiteral("phone"), 0)
            << QStringLiteral("Se ve un número de teléfono en la imagen. Sacalo de cuadro o se "
                              "corta el vivo.");
        // The 30 seconds are given but must not show up: this text asks for another shot and names
        // no time.
        QTest::newRow("grace with a suggestive picture: attire, no grace part")
            << verdict(QStringLiteral("grace"), QStringLiteral("suggestive"), 30)
            << QStringLiteral("Se ve ropa interior o traje de baño puestos. En Zolvo no se "
                              "permite: cambiá la toma o se corta el vivo.");
        QTest::newRow("grace of 1 second")
            << verdict(QStringLiteral("grace"), QStringLiteral("email"), 1)
            << QStringLiteral(
                   "Se ve un correo en la imagen. Sacalo de cuadro en 1 s o se corta el vivo.");
        QTest::newRow("unknown contact type")
            << verdict(QStringLiteral("warned"), QString(), 5)
            << QStringLiteral("Se ve un dato de contacto en la imagen. Sacalo de cuadro en 5 s o "
                              "se corta el vivo.");
        QTest::newRow("none") << verdict(QStringLiteral("none"), QString(), 0) << QString();
        // The contact type is set, yet the action alone rules out a banner.
        QTest::newRow("ended") << verdict(QStringLiteral("ended"), QStringLiteral("email"), 0)
                               << QString();
    }

    void warning() {
        // Within this slot the fetched value hides the helper function verdict().
        QFETCH(FrameVerdict, verdict);
        QFETCH(QString, expected);
        const std::optional<QString> text = frameWarningText(verdict);
        // No banner means no value at all: an optional holding an empty string would fail here.
        QCOMPARE(text.has_value(), !expected.isEmpty());
        if (text)
            QCOMPARE(*text, expected);
    }

    void cutNotice_data() {
        QTest::addColumn<bool>("sexual");
        QTest::addColumn<QString>("text");
        QTest::newRow("nudity") << true
                                << QStringLiteral("Se vio desnudez o contenido sexual. Eso no se "
                                                  "permite en Zolvo y el vivo se cortó sin aviso.");
        QTest::newRow("contact data")
            << false
            << QStringLiteral("Siguió a la vista un dato de contacto después del aviso. Los datos "
                              "de contacto no se muestran en Zolvo.");
    }

    void cutNotice() {
        QFETCH(bool, sexual);
        QFETCH(QString, text);
        // Without zo:: the name would mean this slot and not the function under test.
        const CutNotice notice = zo::cutNotice(sexual);
        QCOMPARE(notice.title, QStringLiteral("Zolvo cortó el vivo"));
        QCOMPARE(notice.text, text);
        QCOMPARE(notice.button, QStringLiteral("Entendido"));
    }

    void shrink_data() {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QSize>("sent");
        // The width is always 640 and the height follows the shape: 1920 * 640 / 1080 = 1137.8,
        // rounded to 1138.
        QTest::newRow("vertical 1080p") << QSize(1080, 1920) << QSize(640, 1138);
        QTest::newRow("horizontal 720p") << QSize(1280, 720) << QSize(640, 360);
        QTest::newRow("a small frame grows to 640") << QSize(320, 240) << QSize(640, 480);
    }

    void shrink() {
        QFETCH(QSize, frame);
        QFETCH(QSize, sent);
        const QByteArray jpeg = QCoro::waitFor(shrinkFrame(pattern(frame.width(), frame.height())));
        // FF D8 is the marker every JPEG starts with.
        QVERIFY(jpeg.startsWith("\xFF\xD8"));
        const QImage decoded = decodeJpeg(jpeg);
        QCOMPARE(decoded.size(), sent);
        // Quality 80 keeps the picture recognisable.
        const QRgb corner = decoded.pixel(decoded.width() - 2, 1);
        QVERIFY(qAbs(qGreen(corner) - 0) < 40);
    }

    // A null image gives empty bytes in both the awaited and the direct form, so a caller can test
    // for emptiness instead of catching an error.
    void nothingToShrink() {
        QVERIFY(QCoro::waitFor(shrinkFrame(QImage())).isEmpty());
        QVERIFY(shrinkFrameNow(QImage()).isEmpty());
    }

    void encodingDoesNotBlockTheCaller() {
        // The caller gets a suspended task back while a worker scales and encodes.
        QCoro::Task<QByteArray> task = shrinkFrame(pattern(1920, 1080));
        // A QCoro task starts running as soon as it is called, so one that is ready here would
        // have done all its work on the calling thread.
        QVERIFY(!task.isReady());
        // A task can be moved but not copied, and it is used up by the wait.
        const QByteArray jpeg = QCoro::waitFor(std::move(task));
        QCOMPARE(decodeJpeg(jpeg).size(), QSize(640, 360));
    }
};

QTEST_GUILESS_MAIN(TestFrameCheck)
#include "tst_frame_check.moc"
