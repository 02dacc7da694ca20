// Pictures from outside: decoding under limits, the cache's memory bound, and the file-size cap
// on a real HTTP answer.
#include "ui/kit/media.h"

#include <QBuffer>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>
#include <QtTest>

using namespace zo::ui;

namespace {

// Encodes in memory. The format is named outright because a buffer has no file suffix to infer it
// from, and the buffer must be open before the image is saved into it.
QByteArray encoded(const QImage& image, const char* format) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return out;
}

// One flat colour at 4 bytes a pixel, so the memory a picture takes is simply w × h × 4: 200 × 200
// makes 160,000 bytes.
QImage filled(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(40, 160, 90));
    return image;
}

// The bitwise CRC-32 that PNG chunks carry: lowest bit first, starting from all ones and inverted
// at the end. In the inner step, 0 - (crc & 1) is all ones or zero, so the polynomial is applied
// only when the bit shifted out was set.
quint32 crc32(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A small PNG whose header claims a picture of w × h: decoding it would need w × h × 4 bytes.
QByteArray pngClaiming(quint32 w, quint32 h) {
    QByteArray png = encoded(filled(8, 8), "PNG");
    // Signature (8), IHDR length (4), "IHDR" (4), then width and height.
    qToBigEndian(w, png.data() + 16);
    qToBigEndian(h, png.data() + 20);
    // The checksum covers the chunk type and its 13 data bytes, 4 + 13 = 17 from offset 12, and
    // sits right after them at 12 + 17 = 29. It has to be computed after both sizes are written;
    // with a stale one the picture could be refused for its checksum instead of its claimed size.
    const quint32 crc = crc32(png.mid(12, 17));
    qToBigEndian(crc, png.data() + 29);
    return png;
}

// Answers GET /<n> with n bytes of a PNG's beginning and a Content-Length of n, and /small.png
// with a real picture.
class PictureServer : public QTcpServer {
public:
    PictureServer() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Takes all waiting connections, since several may be pending by the time the slot
            // runs.
            while (QTcpSocket* s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [s] {
                    const QByteArray head = s->readAll();
                    // The second word of the request line: "GET /small.png HTTP/1.1" gives
                    // "/small.png".
                    const QByteArray path = head.split(' ').value(1);
                    // Other paths get the same whole picture padded with 'x' up to the requested
                    // length. Padding never shortens, so a number below the picture's own size
                    // leaves it as it is.
                    QByteArray body = encoded(filled(64, 48), "PNG");
                    if (path != "/small.png")
                        body = body.leftJustified(path.mid(1).toLongLong(), 'x');
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                             QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n");
                    s->write(body);
                    // Closes only once the queued bytes have been written, so a large body still
                    // goes out whole.
                    s->disconnectFromHost();
                });
            }
        });
    }
    // Valid only after listen(), which picks the port.
    QUrl url(const QString& path) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path));
    }
};

} // namespace

class TestNetImages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The damaged pictures below make the image reader complain on purpose.
    void initTestCase() {
        QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio=false"));
    }

    void decode_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size"); // empty: refused
        const NetImageCache::Limits limits;
        QTest::newRow("png") << encoded(filled(64, 48), "PNG") << QSize(64, 48);
        QTest::newRow("jpeg") << encoded(filled(64, 48), "JPEG") << QSize(64, 48);
        // The height follows the width: 2000 × 1024 / 3000 = 682.67, cut to 682.
        QTest::newRow("large photo, decoded at most 1024 wide")
            << encoded(filled(3000, 2000), "JPEG") << QSize(1024, 682);
        QTest::newRow("decompression bomb") << pngClaiming(60000, 60000) << QSize();
        QTest::newRow("just over the memory bound")
            << pngClaiming(6000, 5600) << QSize(); // 134.4 MB at 4 bytes a pixel
        // The header ends at byte 33, so the size is still readable and it is the rest of the file
        // that is missing.
        QTest::newRow("truncated png") << encoded(filled(64, 48), "PNG").left(60) << QSize();
        QTest::newRow("not a picture") << QByteArray("<html>no</html>") << QSize();
        QTest::newRow("empty") << QByteArray() << QSize();
        QTest::newRow("zeros") << QByteArray(4096, '\0') << QSize();
        // The picture at the front is intact, so the length is what sets this row apart from the
        // first one.
        QTest::newRow("file over the size cap")
            << encoded(filled(64, 48), "PNG").leftJustified(limits.maxFileBytes + 1, 'x')
            << QSize();
    }
    void decode() {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        const QImage image = NetImageCache::decode(bytes, NetImageCache::Limits{});
        // A default QSize is -1 × -1, which counts as empty and marks the rows that expect a null
        // image.
        if (size.isEmpty())
            QVERIFY(image.isNull());
        else
            QCOMPARE(image.size(), size);
    }

    // Damaged pictures never crash the reader: every prefix and a few thousand corrupted
    // copies of a real JPEG and PNG.
    void damagedPicturesAreSafe() {
        const NetImageCache::Limits limits;
        // Counts the inputs that still gave a picture, so that the test can't pass with a decoder
        // that refuses everything.
        int decoded = 0;
        for (const char* format : {"JPEG", "PNG"}) {
            const QByteArray good = encoded(filled(96, 64), format);
            for (qsizetype n = 0; n < good.size(); n += 7)
                decoded += !NetImageCache::decode(good.left(n), limits).isNull();
            // A fixed seed repeats the same sequence of positions and values on every run, so a
            // failure can be reproduced.
            QRandomGenerator random(12345);
            for (int i = 0; i < 1500; ++i) {
                QByteArray bad = good;
                // Overwrites 1 to 8 bytes. A position can come up twice or receive the value it
                // already had.
                for (int flips = 1 + int(random.bounded(8)); flips > 0; --flips)
                    bad[random.bounded(bad.size())] = char(random.bounded(256));
                const QImage image = NetImageCache::decode(bad, limits);
                QVERIFY(image.isNull() || image.width() <= limits.maxSide);
                decoded += !image.isNull();
            }
        }
        QVERIFY(decoded > 0);
    }

    // Scrolling through thousands of distinct pictures holds no more than the bound; the ones
    // in use stay.
    void cacheStaysWithinItsBound() {
        NetImageCache::Limits limits;
        // 8,388,608 bytes hold 52 pictures of 160,000 bytes, while the loop inserts 2000, about
        // 320 MB in all.
        limits.cacheBytes = 8 << 20;
        NetImageCache cache(limits);
        const QUrl kept(QStringLiteral("https://x.test/kept.png"));
        cache.insert(kept, filled(200, 200));
        for (int i = 0; i < 2000; ++i) {
            cache.insert(QUrl(QStringLiteral("https://x.test/%1.png").arg(i)), filled(200, 200));
            // This lookup in every round is what keeps the first picture in use while the others
            // pass through.
            QVERIFY(!cache.image(kept).isNull()); // shown all along
            QVERIFY(cache.cachedBytes() <= limits.cacheBytes);
        }
        // Rules out a cache that meets the bound by holding next to nothing.
        QVERIFY(cache.cachedBytes() > limits.cacheBytes / 2);
        QVERIFY(!cache.image(QUrl(QStringLiteral("https://x.test/1999.png"))).isNull());
        // A picture that was inserted must not be reported as failed, even once it has made room
        // for others.
        QVERIFY(cache.failed(QUrl(QStringLiteral("https://x.test/0.png"))) == false);
        cache.clear();
        QCOMPARE(cache.cachedBytes(), qint64(0));
    }

    void loadsOverHttp_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("ok");
        QTest::newRow("a picture") << QStringLiteral("/small.png") << true;
        QTest::newRow("a file over the size cap") << QStringLiteral("/12000000") << false;
    }
    // The server runs on the test's own thread, so nothing is answered until the timed wait below
    // spins the event loop.
    void loadsOverHttp() {
        QFETCH(QString, path);
        QFETCH(bool, ok);
        PictureServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        NetImageCache cache;
        const QUrl url = server.url(path);
        // Has to be watching before the first lookup, which is what starts the download.
        QSignalSpy loaded(&cache, &NetImageCache::loaded);
        QVERIFY(cache.image(url).isNull());
        // The signal is expected once in both rows, so it means the load has finished, not that it
        // succeeded; failed() tells the two apart.
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 15000);
        QCOMPARE(cache.failed(url), !ok);
        QCOMPARE(cache.image(url).isNull(), !ok);
    }
};

QTEST_MAIN(TestNetImages)
#include "tst_net_images.moc"
