// The Ajustes section's rules: the recommended bitrate for every resolution and frame rate,
// the bitrate list, the microphone readings, the watermark and safe-zone choices, the health
// check for each combination of monitor states, the shortcut recorder and the logo fitting.
#include "data/hub_records.h"
#include "pages/live/stage_watermark.h"
#include "pages/settings/settings_rules.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QTest>
#include <QtEndian>

using namespace zo;
using namespace zo::settings;

// Runs the settings rule functions and the stage watermark functions against fixed expectations
// under Qt Test, without any window. Most checks are table driven: a slot ending in _data declares
// typed columns and rows, and Qt Test then calls the slot of the same base name once per row,
// where QFETCH reads the columns back by name and type. Both enums are registered as metatypes so
// that they can be column types in those tables. The logo checks make their pictures in memory
// with the helpers in the anonymous namespace, so no image files are needed. Expected texts are
// spelled out in full, so a change of wording in the rules has to be made here too.
Q_DECLARE_METATYPE(zo::LinkGrade)
Q_DECLARE_METATYPE(zo::settings::Tone)

namespace {

// The writer works through a QBuffer onto the returned array. A negative quality leaves the
// format's own default in force, and a format Qt has no writer for yields an empty array instead
// of an error.
QByteArray encoded(const QImage& image, const char* format, int quality = -1) {
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    QImageWriter w(&b, format);
    if (quality >= 0)
        w.setQuality(quality);
    w.write(image);
    return out;
}

// The yellow block covers the left third of the top half, which makes the picture asymmetric so
// that a turn can be detected. Integer division leaves very small pictures plain: at 2 x 2 the
// block is 2 / 3 = 0 pixels wide.
QImage filled(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w / 3; ++x)
            image.setPixel(x, y, qRgb(250, 200, 10));
    return image;
}

// Measures what the bytes really decode to, independently of any size reported beside them. Bytes
// that cannot be decoded give a null image, whose size is 0 x 0 and so differs from a default
// QSize().
QSize decodedSize(const QByteArray& bytes) {
    QImage image;
    image.loadFromData(bytes);
    return image.size();
}

// Bit-by-bit form of the CRC-32 that PNG chunks carry: start from all ones, shift right eight
// times per byte, and invert at the end.
quint32 crc32(const char* data, int size) {
    quint32 crc = 0xFFFFFFFFu;
    for (int i = 0; i < size; ++i) {
        // The cast to quint8 matters where char is signed: a byte such as 0x89 would otherwise be
        // sign-extended and disturb the upper 24 bits. In the loop below, 0 - (crc & 1) is all
        // ones when the low bit is set and zero otherwise, so the polynomial is applied without a
        // branch.
        crc ^= quint8(data[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A small PNG whose header claims these dimensions (with a valid checksum).
QByteArray pngClaiming(quint32 w, quint32 h) {
    QByteArray png = encoded(filled(2, 2), "png");
    // IHDR's width and height follow the 8-byte signature, the length and the chunk type;
    // its checksum covers the type and the 13 data bytes.
    qToBigEndian(w, png.data() + 16);
    // The width sits at 8 + 4 + 4 = 16 and the height four bytes later. Both are big-endian, as
    // PNG requires.
    qToBigEndian(h, png.data() + 20);
    // Must come after both dimensions are written, because they are part of the summed range. That
    // range starts at the chunk type, offset 12, and spans 4 + 13 = 17 bytes, so the checksum
    // itself is stored at 12 + 17 = 29.
    qToBigEndian(crc32(png.constData() + 12, 17), png.data() + 29);
    return png;
}

// A JPEG with an EXIF orientation of 6 (turn 90° clockwise to show it upright).
QByteArray jpegRotated(int w, int h) {
    // w and h are the stored, unturned dimensions; a reader that honours the orientation shows the
    // picture as h x w.
    QByteArray jpeg = encoded(filled(w, h), "jpeg", 95);
    // The explicit length keeps the two trailing zero bytes, which a plain C string conversion
    // would drop.
    QByteArray exif("Exif\0\0", 6);
    // Little-endian TIFF header, one IFD entry: Orientation (0x0112), SHORT, 1, value 6.
    exif += QByteArray::fromHex("49492a00080000000100120103000100000006000000000000000000");
    QByteArray app1("\xFF\xE1", 2);
    // A JPEG segment length counts its own two bytes but not the marker, hence the + 2. It is
    // written high byte first, although the TIFF data inside is little-endian.
    const quint16 len = quint16(exif.size() + 2);
    app1.append(char(len >> 8)).append(char(len & 0xFF));
    app1 += exif;
    // Offset 2 is right behind the two-byte start-of-image marker, so the new segment comes before
    // everything else in the file.
    jpeg.insert(2, app1);
    return jpeg;
}

} // namespace

// Qt Test finds the tests through the private slots, so a new check only has to be declared in
// this section. The slots share no members; each one builds its own inputs and can be run alone.
class TstSettingsRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The frame rate only matters above 30 here, and not at every resolution: 720p goes from 2500
    // to 4500 at 60 FPS, while 540p stays at 2500.
    void recommendedBitrate_data() {
        QTest::addColumn<int>("resolution");
        QTest::addColumn<int>("fps");
        QTest::addColumn<int>("kbps");
        QTest::newRow("1080p24") << 1080 << 24 << 4500;
        QTest::newRow("1080p30") << 1080 << 30 << 4500;
        QTest::newRow("1080p60") << 1080 << 60 << 6000;
        QTest::newRow("720p24") << 720 << 24 << 2500;
        QTest::newRow("720p30") << 720 << 30 << 2500;
        QTest::newRow("720p60") << 720 << 60 << 4500;
        QTest::newRow("540p24") << 540 << 24 << 2500;
        QTest::newRow("540p30") << 540 << 30 << 2500;
        QTest::newRow("540p60") << 540 << 60 << 2500;
    }
    void recommendedBitrate() {
        QFETCH(int, resolution);
        QFETCH(int, fps);
        QFETCH(int, kbps);
        // The settings:: qualifier is required. Inside the class the plain name finds this slot,
        // which takes no arguments and hides the free function.
        QCOMPARE(settings::recommendedBitrate(resolution, fps), kbps);
        // The chosen bitrate passed here equals the recommended one, which selects the confirming
        // wording; bitrateAdvice covers a choice that differs.
        QCOMPARE(bitrateNote(resolution, fps, kbps),
                 QStringLiteral("Recomendado para %1p a %2 FPS").arg(resolution).arg(fps));
        QCOMPARE(bitrateLabel(kbps, kbps), QStringLiteral("%1 Kbps (Recomendado)").arg(kbps));
    }

    // The four standard bitrates are always offered, and a stored value outside them is added at
    // its sorted place. For example 3000 lands between 2500 and 4500, and 12000 goes last.
    void bitrateList_data() {
        QTest::addColumn<int>("current");
        QTest::addColumn<QList<int>>("choices");
        QTest::newRow("listed") << 4500 << QList<int>{2500, 4500, 6000, 8000};
        QTest::newRow("between") << 3000 << QList<int>{2500, 3000, 4500, 6000, 8000};
        QTest::newRow("above") << 12000 << QList<int>{2500, 4500, 6000, 8000, 12000};
        QTest::newRow("below") << 800 << QList<int>{800, 2500, 4500, 6000, 8000};
    }
    void bitrateList() {
        QFETCH(int, current);
        QFETCH(QList<int>, choices);
        QCOMPARE(bitrateChoices(current), choices);
    }

    // The other side of both texts: 8000 is not the 4500 recommended for 1080p at 30 FPS, so the
    // note names the better value, and a label whose two arguments differ gets no suffix.
    void bitrateAdvice() {
        QCOMPARE(bitrateNote(1080, 30, 8000),
                 QStringLiteral("Para 1080p a 30 FPS recomendamos 4500 Kbps"));
        QCOMPARE(bitrateLabel(6000, 4500), QStringLiteral("6000 Kbps"));
    }

    // Entries are checked by index, so reordering a list fails here as well as renaming an entry.
    void choiceLists() {
        QCOMPARE(resolutionChoices().size(), 3);
        QCOMPARE(resolutionChoices()[1].label, QStringLiteral("720p (1280 x 720)"));
        QCOMPARE(fpsChoices()[2].value, QStringLiteral("60"));
        QCOMPARE(fpsChoices()[2].label, QStringLiteral("60 FPS"));
        QCOMPARE(codecChoices()[0].label, QStringLiteral("Automático (VP8)"));
        QCOMPARE(codecChoices()[3].value, QStringLiteral("vp9"));
    }

    void deviceNames() {
        // An empty name and one made of spaces both count as missing and are replaced by a number.
        // The number is the position in the list starting at 1, and the hexadecimal id in brackets
        // is cut from a real name.
        const QList<media::MediaDeviceInfo> cams{
            {QStringLiteral("a"), QString()},
            {QStringLiteral("b"), QStringLiteral("  ")},
            {QStringLiteral("c"), QStringLiteral("HD Webcam (046d:0825)")}};
        QCOMPARE(deviceLabels(cams, true),
                 (QStringList{QStringLiteral("Cámara 1"), QStringLiteral("Cámara 2"),
                              QStringLiteral("HD Webcam")}));
        // The flag picks the noun: true numbers cameras, false microphones.
        QCOMPARE(deviceLabels(cams.mid(0, 1), false), QStringList{QStringLiteral("Micrófono 1")});
    }

    void level_data() {
        QTest::addColumn<bool>("track");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<double>("meter");
        QTest::addColumn<QString>("text");
        // The first two rows carry a meter of 0.5, which would read -27 dB on its own. They show
        // that a missing track and a muted one both take precedence over the reading.
        QTest::newRow("no track") << false << false << 0.5 << QStringLiteral("—");
        QTest::newRow("muted") << true << true << 0.5 << QStringLiteral("Mudo");
        QTest::newRow("half") << true << false << 0.5 << QStringLiteral("-27 dB");
        QTest::newRow("quiet") << true << false << 0.01 << QStringLiteral("< -60 dB");
        QTest::newRow("floor") << true << false << 0.02 << QStringLiteral("< -60 dB");
        // 0.021 still gets the same text as 0.02, so a figure in dB first appears somewhere above
        // this value.
        QTest::newRow("just above floor") << true << false << 0.021 << QStringLiteral("< -60 dB");
        // The top end is open like the bottom one: 0.9 still reads as a figure, -17 dB, while
        // 0.999 becomes a bound.
        QTest::newRow("loud") << true << false << 0.999 << QStringLiteral("> -16 dB");
        QTest::newRow("strong") << true << false << 0.9 << QStringLiteral("-17 dB");
    }
    void level() {
        QFETCH(bool, track);
        QFETCH(bool, muted);
        QFETCH(double, meter);
        QFETCH(QString, text);
        QCOMPARE(levelText(track, muted, meter), text);
    }

    // Gains are shown in whole dB, 3.4 becoming +3. A positive value gets an explicit plus sign
    // and zero gets no sign at all.
    void gain_data() {
        QTest::addColumn<double>("db");
        QTest::addColumn<QString>("text");
        QTest::newRow("up") << 3.4 << QStringLiteral("+3 dB");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0 dB");
        QTest::newRow("down") << -6.0 << QStringLiteral("-6 dB");
    }
    void gain() {
        QFETCH(double, db);
        QFETCH(QString, text);
        QCOMPARE(gainText(db), text);
    }

    void watermark_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("label");
        // Qt Test turns a plain string literal streamed into a row into a QString, so these rows
        // match their QString columns without QStringLiteral.
        QTest::newRow("tl") << "top_left"
                            << "Superior izquierda";
        QTest::newRow("tr") << "top_right"
                            << "Superior derecha";
        QTest::newRow("bl") << "bottom_left"
                            << "Inferior izquierda";
        QTest::newRow("br") << "bottom_right"
                            << "Inferior derecha";
        QTest::newRow("small") << "small"
                               << "Pequeño";
        QTest::newRow("medium") << "medium"
                                << "Mediano";
        QTest::newRow("large") << "large"
                               << "Grande";
    }
    void watermark() {
        QFETCH(QString, value);
        QFETCH(QString, label);
        // Joining the two lists lets one table cover positions and sizes. This works because no
        // value occurs in both.
        QList<Choice> all = watermarkPositions() + watermarkSizes();
        QCOMPARE(choiceLabel(all, value), label);
    }

    // The logo on the stage: where each choice puts it and how large.
    void stageLogo_data() {
        // In these rows the margin is 20 and the widths are 70, 100 and 140, with heights half of
        // that from the 2:1 logo. Bottom right at medium size is therefore x = 1000 - 20 - 100 =
        // 880 and y = 500 - 20 - 50 = 430.
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QRectF>("rect");
        // A 1000 × 500 box (shorter side 500) and a 2:1 logo.
        QTest::newRow("bottom right medium") << "bottom_right"
                                             << "medium" << QRectF(880, 430, 100, 50);
        QTest::newRow("top left small") << "top_left"
                                        << "small" << QRectF(20, 20, 70, 35);
        QTest::newRow("top right large") << "top_right"
                                         << "large" << QRectF(840, 20, 140, 70);
        QTest::newRow("bottom left medium") << "bottom_left"
                                            << "medium" << QRectF(20, 430, 100, 50);
        // Unrecognised stored values do not hide the logo: the rectangle is the same as for bottom
        // right and medium.
        QTest::newRow("unknown") << "middle"
                                 << "huge" << QRectF(880, 430, 100, 50);
    }
    void stageLogo() {
        QFETCH(QString, position);
        QFETCH(QString, size);
        QFETCH(QRectF, rect);
        // The picture's own size is not what gets drawn: 200 x 100 comes out as 100 x 50 at
        // medium, with the proportions kept.
        QCOMPARE(watermarkRect(QRectF(0, 0, 1000, 500), QSizeF(200, 100), position, size), rect);
    }
    void stageLogoShown() {
        // Relies on default settings having the watermark enabled at opacity 70, as the first
        // visible result below confirms.
        StudioSettings s;
        const auto url = std::optional<QString>(QStringLiteral("https://x/logo.png"));
        // Three conditions are needed together: an address, the third argument being true, and the
        // setting enabled. This line and the next each drop one of them, and the last check drops
        // the setting.
        QVERIFY(!stageWatermark(s, std::nullopt, true));
        QVERIFY(!stageWatermark(s, url, false));
        QCOMPARE(stageWatermark(s, url, true)->opacity, 70);
        // An out-of-range stored value is limited when the watermark is built, 500 becoming 100,
        // so the stage does not depend on the settings page having corrected it.
        s.watermarkOpacity = 500;
        QCOMPARE(stageWatermark(s, url, true)->opacity, 100);
        s.watermarkEnabled = false;
        QVERIFY(!stageWatermark(s, url, true));
    }

    void opacity_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("inside") << 70 << 70;
        // The lower limit is 10 rather than 0, so an enabled watermark cannot be shown as fully
        // invisible.
        QTest::newRow("under") << 0 << 10;
        QTest::newRow("over") << 150 << 100;
    }
    void opacity() {
        QFETCH(int, stored);
        QFETCH(int, shown);
        QCOMPARE(shownOpacity(stored), shown);
        // Both inputs lie right beside the midpoint of a step of 5: 47.6 is just past 47.5 and
        // goes up to 50, and 12.4 is just short of 12.5 and goes down to 10.
        QCOMPARE(opacityFromSlider(47.6), 50);
        QCOMPARE(opacityFromSlider(12.4), 10);
    }

    // Heights are fractions of the preview: the full height for both, 0.46 for a single zone and
    // nothing for none. An unknown value gets the same zone as title_products.
    void zones_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<double>("height");
        QTest::newRow("both") << "title_products"
                              << "Título + productos"
                              << "Área segura\n(títulos y productos)" << 1.0;
        QTest::newRow("title") << "title"
                               << "Solo título"
                               << "Área segura\n(título)" << 0.46;
        QTest::newRow("products") << "products"
                                  << "Solo productos"
                                  << "Área segura\n(productos)" << 0.46;
        QTest::newRow("none") << "none"
                              << "Sin zona"
                              << "Sin zona segura" << 0.0;
        QTest::newRow("unknown") << "weird"
                                 << "Título + productos"
                                 << "Área segura\n(títulos y productos)" << 1.0;
    }
    void zones() {
        QFETCH(QString, value);
        QFETCH(QString, label);
        QFETCH(QString, preview);
        QFETCH(double, height);
        const SafeZone z = safeZoneFor(value);
        QCOMPARE(z.label, label);
        QCOMPARE(z.preview, preview);
        // QCOMPARE allows doubles a small relative error, but against 0.0 that tolerance is zero,
        // so the row without a zone needs an exact 0.
        QCOMPARE(z.height, height);
        // The products zone has to touch the bottom edge: with a height of 0.46 its top must be at
        // 0.54.
        if (value == QLatin1String("products"))
            QCOMPARE(z.top + z.height, 1.0);
    }

    // Every combination of the monitors' states the card tells apart.
    void health_data() {
        // A negative cpu or ram is a marker of this table only; health() turns it into an unset
        // value.
        QTest::addColumn<bool>("available");
        QTest::addColumn<double>("cpu"); // -1: unknown
        QTest::addColumn<double>("ram");
        QTest::addColumn<LinkGrade>("grade");
        QTest::addColumn<bool>("testing");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<QString>("pill");
        QTest::addColumn<Tone>("verdict");
        const QString cpu86 = QStringLiteral(
            "Tu procesador está al 86%. Cerrá programas que no uses o bajá la resolución a 720p.");
        const QString ram95 = QStringLiteral(
            "La memoria está casi llena (95%). Cerrá pestañas y programas que no uses.");
        // The 0.8 in this text is the upload speed that health() sets for every row, so the two
        // must be changed together.
        const QString poor = QStringLiteral(
            "Tu conexión está débil (0.8 Mbps de subida). Acercate al router o usá cable, y "
            "prendé «Optimizar para poca conexión».");
        const QString fair =
            QStringLiteral("Tu conexión está regular. Si se traba, prendé «Optimizar para poca "
                           "conexión» o bajá el bitrate.");
        const QString failedText = QStringLiteral(
            "No pudimos medir tu conexión. Revisá que tengas internet y medí de nuevo.");
        using L = LinkGrade;
        QTest::newRow("all fine") << true << 0.3 << 0.5 << L::excellent << false << false
                                  << QStringList{} << "Todo en orden" << Tone::green;
        QTest::newRow("good link") << true << 0.3 << 0.5 << L::good << false << false
                                   << QStringList{} << "Todo en orden" << Tone::green;
        // Exactly 0.85 and 0.9 give no warning, while 0.86 and 0.95 in the next row do. The bars
        // follow a different boundary: healthBars expects red at 0.85 and 0.9 already.
        QTest::newRow("cpu at the edge") << true << 0.85 << 0.9 << L::good << false << false
                                         << QStringList{} << "Todo en orden" << Tone::green;
        QTest::newRow("cpu and ram") << true << 0.86 << 0.95 << L::good << false << false
                                     << QStringList{cpu86, ram95} << "2 avisos" << Tone::amber;
        // Warnings come in a fixed order, processor, memory, then connection, and the pill counts
        // them.
        QTest::newRow("all bad") << true << 0.86 << 0.95 << L::poor << false << false
                                 << QStringList{cpu86, ram95, poor} << "3 avisos" << Tone::amber;
        QTest::newRow("fair") << true << 0.2 << 0.2 << L::fair << false << false
                              << QStringList{fair} << "1 aviso" << Tone::amber;
        // Readings that are still unset on a system that can deliver them keep the verdict at
        // measuring, even though the connection is good.
        QTest::newRow("cpu unknown") << true << -1.0 << -1.0 << L::good << false << false
                                     << QStringList{} << "Midiendo" << Tone::violet;
        QTest::newRow("link unknown") << true << 0.2 << 0.2 << L::unknown << true << false
                                      << QStringList{} << "Midiendo" << Tone::violet;
        // A failed test counts as a warning only while no new one is running. The next row repeats
        // the same state with testing set, and the failure gives way to measuring.
        QTest::newRow("test failed") << true << 0.2 << 0.2 << L::unknown << false << true
                                     << QStringList{failedText} << "1 aviso" << Tone::amber;
        QTest::newRow("failed, testing again") << true << 0.2 << 0.2 << L::unknown << true << true
                                               << QStringList{} << "Midiendo" << Tone::violet;
        QTest::newRow("no system channel")
            << false << -1.0 << -1.0 << L::excellent << false << false << QStringList{}
            << "Todo en orden" << Tone::green;
        // Without the system channel, processor and memory values are left out of the verdict
        // altogether: 99% on both still reads as fine, and unset values do not hold it at
        // measuring.
        QTest::newRow("no channel, high values ignored")
            << false << 0.99 << 0.99 << L::excellent << false << false << QStringList{}
            << "Todo en orden" << Tone::green;
        QTest::newRow("no channel, link unknown")
            << false << -1.0 << -1.0 << L::unknown << false << false << QStringList{} << "Midiendo"
            << Tone::violet;
    }
    void health() {
        QFETCH(bool, available);
        QFETCH(double, cpu);
        QFETCH(double, ram);
        QFETCH(LinkGrade, grade);
        QFETCH(bool, testing);
        QFETCH(bool, failed);
        QFETCH(QStringList, warnings);
        QFETCH(QString, pill);
        QFETCH(Tone, verdict);
        HealthInput in;
        in.systemAvailable = available;
        // Leaving the member untouched is what stands for unknown; storing the -1 would hand the
        // rule a real reading.
        if (cpu >= 0)
            in.cpu = cpu;
        if (ram >= 0)
            in.ram = ram;
        in.grade = grade;
        in.testing = testing;
        in.lastTestFailed = failed;
        in.uploadMbps = 0.8;
        const HealthReport r = healthReport(in);
        QCOMPARE(r.warnings, warnings);
        QCOMPARE(r.pill, pill);
        QCOMPARE(r.verdictTone, verdict);
        // The headline repeats the first warning, so the order of the warnings also decides what
        // the user reads first. Without warnings the headline is not compared.
        if (!warnings.isEmpty())
            QCOMPARE(r.verdictText, warnings.first());
        // The row order is fixed and other tests index into it: processor, memory, upload,
        // latency.
        QCOMPARE(r.rows.size(), 4);
        if (!available) {
            QCOMPARE(r.rows[0].value, QStringLiteral("No disponible"));
            QCOMPARE(r.rows[0].help,
                     QStringLiteral("Este equipo no informa el uso del procesador."));
            QCOMPARE(r.rows[1].help, QStringLiteral("Este equipo no informa el uso de memoria."));
        } else if (cpu < 0) {
            QCOMPARE(r.rows[0].value, QStringLiteral("Midiendo…"));
        }
    }

    // The rows sit on the limits. Processor turns amber at 0.7 and red at 0.85, memory at 0.8 and
    // 0.9, with the limit itself in the higher tone. Latency works the other way round at its
    // upper limit: 160 is still amber and 161 is red.
    void healthBars_data() {
        QTest::addColumn<double>("cpu");
        QTest::addColumn<double>("ram");
        QTest::addColumn<int>("latency");
        QTest::addColumn<Tone>("cpuTone");
        QTest::addColumn<Tone>("ramTone");
        QTest::addColumn<Tone>("latencyTone");
        QTest::newRow("low") << 0.2 << 0.2 << 40 << Tone::green << Tone::green << Tone::green;
        QTest::newRow("edges") << 0.85 << 0.9 << 90 << Tone::red << Tone::red << Tone::green;
        QTest::newRow("amber") << 0.7 << 0.8 << 120 << Tone::amber << Tone::amber << Tone::amber;
        QTest::newRow("160") << 0.69 << 0.79 << 160 << Tone::green << Tone::green << Tone::amber;
        QTest::newRow("161") << 0.5 << 0.5 << 161 << Tone::green << Tone::green << Tone::red;
    }
    void healthBars() {
        QFETCH(double, cpu);
        QFETCH(double, ram);
        QFETCH(int, latency);
        QFETCH(Tone, cpuTone);
        QFETCH(Tone, ramTone);
        QFETCH(Tone, latencyTone);
        HealthInput in;
        in.cpu = cpu;
        in.ram = ram;
        in.latencyMs = latency;
        in.grade = LinkGrade::good;
        const HealthReport r = healthReport(in);
        QCOMPARE(r.rows[0].tone, cpuTone);
        QCOMPARE(r.rows[1].tone, ramTone);
        QCOMPARE(r.rows[3].tone, latencyTone);
        QCOMPARE(r.rows[3].value, QStringLiteral("%1 ms").arg(latency));
        // The latency bar is full at 250 ms, so 40 ms fills 0.16 of it.
        QCOMPARE(r.rows[3].fraction, latency / 250.0);
    }

    void healthNetwork() {
        // This one input is changed step by step through measured, on air, testing and unmeasured.
        // Each step inherits whatever the earlier ones left set, so their order matters.
        HealthInput in;
        in.cpu = 0.1;
        in.ram = 0.1;
        in.ramUsedMb = 6144;
        in.ramTotalMb = 16384;
        in.uploadMbps = 12.5;
        in.latencyMs = 30;
        in.testedAt = QDateTime::currentDateTime();
        in.grade = LinkGrade::excellent;
        HealthReport r = healthReport(in);
        // Memory is given in MB and divided by 1024: 6144 becomes 6.0 and 16384 becomes 16.0.
        QCOMPARE(r.rows[1].help, QStringLiteral("6.0 GB usados de 16.0 GB"));
        QCOMPARE(r.rows[2].value, QStringLiteral("12.5 Mbps"));
        // 12.5 Mbps is beyond the 10 Mbps end of the bar, so the fraction is held at 1.0 while the
        // text keeps the real figure.
        QCOMPARE(r.rows[2].fraction, 1.0);
        QCOMPARE(r.footer, FooterLine::tested);
        QVERIFY(r.canTest);

        // On air the network row is the live bitrate and the test link is off.
        in.onAir = true;
        // The measured 12.5 Mbps is still set at this point, which shows that the live bitrate
        // wins on air. It is converted by 1000, so 3200 Kbps reads as 3.2 Mbps.
        in.liveKbps = 3200;
        r = healthReport(in);
        QCOMPARE(r.rows[2].value, QStringLiteral("3.2 Mbps"));
        QCOMPARE(
            r.rows[2].help,
            QStringLiteral("Lo que está mandando el vivo ahora (la barra llega hasta 10 Mbps)."));
        QCOMPARE(r.footer, FooterLine::live);
        QVERIFY(!r.canTest);

        // All earlier results have to be cleared, otherwise the rows would go on showing them
        // instead of the measuring text.
        in.onAir = false;
        in.liveKbps.reset();
        in.uploadMbps.reset();
        in.latencyMs.reset();
        in.testedAt.reset();
        in.testing = true;
        r = healthReport(in);
        QCOMPARE(r.rows[2].value, QStringLiteral("Midiendo…"));
        QCOMPARE(r.rows[3].value, QStringLiteral("Midiendo…"));
        QCOMPARE(r.footer, FooterLine::testing);
        QVERIFY(!r.canTest);
        // Neither running nor measured is a state of its own: the upload row says so and the
        // footer stays empty.
        in.testing = false;
        r = healthReport(in);
        QCOMPARE(r.rows[2].value, QStringLiteral("Sin medir"));
        QCOMPARE(r.footer, FooterLine::none);
    }

    void shortcutRules_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("stored"); // empty: unchanged
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("stillRecording");
        // The table stores modifiers and keys as int to avoid further metatypes; shortcutRules()
        // converts the modifiers back.
        const int ctrlShift = int(Qt::ControlModifier | Qt::ShiftModifier);
        QTest::newRow("no ctrl") << "live" << int(Qt::ShiftModifier) << int(Qt::Key_L) << ""
                                 << "El atajo tiene que llevar Ctrl (o Cmd en Mac). Probá de "
                                    "nuevo."
                                 << true;
        // Ctrl+Shift+L is the default of the live action, so pause may not take it. A refusal
        // leaves the stored combination alone and keeps recording, so the user can try again at
        // once.
        QTest::newRow("clash") << "pause" << ctrlShift << int(Qt::Key_L) << ""
                               << "Ctrl + Shift + L ya es «Iniciar/Detener transmisión». Elegí "
                                  "otra combinación."
                               << true;
        // The same combination is accepted for its own action, so the clash check has to skip the
        // action being recorded.
        QTest::newRow("own combination") << "live" << ctrlShift << int(Qt::Key_L) << "Ctrl+Shift+L"
                                         << "" << false;
        // Pressing only a modifier is the start of a combination and not a mistake: no error, and
        // recording goes on.
        QTest::newRow("modifier alone")
            << "live" << int(Qt::ControlModifier) << int(Qt::Key_Control) << ""
            << "" << true;
        QTest::newRow("ctrl+k") << "products" << int(Qt::ControlModifier) << int(Qt::Key_K)
                                << "Ctrl+K"
                                << "" << false;
        // Meta without Ctrl is enough and is stored under the name Cmd.
        QTest::newRow("cmd only") << "pause" << int(Qt::MetaModifier) << int(Qt::Key_J) << "Cmd+J"
                                  << "" << false;
        // Escape ends recording without an error and without changing anything, although it has no
        // Ctrl.
        QTest::newRow("escape") << "live" << 0 << int(Qt::Key_Escape) << ""
                                << "" << false;
    }
    void shortcutRules() {
        QFETCH(QString, action);
        QFETCH(int, modifiers);
        QFETCH(int, key);
        QFETCH(QString, stored);
        QFETCH(QString, error);
        QFETCH(bool, stillRecording);
        ShortcutRecorder r(Shortcuts::defaults());
        QVERIFY(!r.press(Qt::ControlModifier, Qt::Key_K)); // not recording: passes through
        r.toggle(action);
        QCOMPARE(r.recording(), std::optional<QString>(action));
        // While recording, the press is reported as handled in every row, including the refused
        // ones, so those keys do not reach anything else.
        QVERIFY(r.press(Qt::KeyboardModifiers(modifiers), key));
        QCOMPARE(r.error().value_or(QString()), error);
        QCOMPARE(r.recording().has_value(), stillRecording);
        // An empty stored column means the action must still have its default combination.
        const QString expected =
            stored.isEmpty() ? *Shortcuts::defaults().combination(action) : stored;
        QCOMPARE(r.working().combination(action), std::optional<QString>(expected));
    }

    void shortcutEditorButtons() {
        ShortcutRecorder r(Shortcuts::defaults());
        QVERIFY(!r.canReset());
        QVERIFY(!r.canSave());
        r.toggle(Shortcuts::live);
        r.press(Qt::ControlModifier, Qt::Key_Shift); // Ctrl alone, then L
        QVERIFY(r.recording());
        r.press(Qt::ControlModifier, Qt::Key_L);
        QCOMPARE(r.working().combination(Shortcuts::live), QStringLiteral("Ctrl+L"));
        QVERIFY(r.canSave());
        QVERIFY(r.canReset());
        // Starting to record another action blocks saving although live has already changed.
        // Toggling the same action again stops recording and keeps that earlier change.
        r.toggle(Shortcuts::pause);
        QVERIFY(!r.canSave()); // recording
        r.toggle(Shortcuts::pause);
        QVERIFY(r.canSave());
        // Reset goes to the defaults, which here are also what the recorder was opened with.
        // Saving compares against the opened state and resetting against the defaults, so both
        // become unavailable.
        r.reset();
        QVERIFY(!r.canSave()); // back to what it was opened with
        QVERIFY(!r.canReset());

        // Opening with a custom set separates the two comparisons: reset is possible at once but
        // there is nothing to save, and after the reset there is something to save.
        Shortcuts custom = Shortcuts::defaults();
        custom.set(Shortcuts::live, QStringLiteral("Ctrl+K"));
        custom.set(QStringLiteral("extra"), QStringLiteral("Ctrl+E"));
        ShortcutRecorder changed(custom);
        QVERIFY(changed.canReset());
        QVERIFY(!changed.canSave());
        changed.reset();
        QVERIFY(changed.canSave());
        // Equality with the defaults also shows that reset drops the additional action instead of
        // keeping it.
        QCOMPARE(changed.working(), Shortcuts::defaults());
        // An action without a label of its own is shown by its identifier.
        QCOMPARE(actionLabel(QStringLiteral("extra")), QStringLiteral("extra"));
    }

    void notifyTooltips() {
        QCOMPARE(notifySwitches().size(), 6);
        // The flag tells whether system notices are on. Switch 0 is that switch itself, so it
        // never asks the user to turn it on; switch 1 adds the hint only while the flag is false.
        QCOMPARE(notifyTooltip(0, false),
                 QStringLiteral("Avisos de Windows o macOS, también con Studio minimizado."));
        QCOMPARE(notifyTooltip(1, true), QStringLiteral("Que el aviso suene."));
        QCOMPARE(notifyTooltip(1, false),
                 QStringLiteral("Que el aviso suene. (Prendé «Avisos del sistema» para "
                                "recibirlos.)"));
    }

    void layout() {
        // A window this narrow gets the minimum width instead of a smaller one.
        QCOMPARE(usableWidth(900, 48), kMinUsableWidth);
        // The layout turns wide somewhere between these two window widths, with the second
        // argument unchanged.
        QVERIFY(!wideLayout(usableWidth(1400, 48)));
        QVERIFY(wideLayout(usableWidth(1448, 48)));
        // The column does not grow in step with the page: 1120 gives 290 and 1535 gives 313, while
        // 3000 gives no more than 360.
        QCOMPARE(healthColumnWidth(1535), 313);
        QCOMPARE(healthColumnWidth(1120), 290);
        QCOMPARE(healthColumnWidth(3000), 360);
        QCOMPARE(navEntries().size(), 7);
        // The first two navigation entries lead to the same target, so targets cannot serve as
        // unique keys.
        QCOMPARE(navEntries()[0].target, navEntries()[1].target);
    }

    void logoFitting_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("unchanged");
        // The logo has to fit 300 x 300 with its proportions kept: 1000 x 500 is scaled by 0.3 to
        // 300 x 150.
        QTest::newRow("wide png") << encoded(filled(1000, 500), "png") << true << "png"
                                  << QSize(300, 150) << false;
        // A picture that already fits is neither enlarged nor encoded again; the bytes come back
        // identical, which spares a JPEG another lossy pass.
        QTest::newRow("small jpeg")
            << encoded(filled(200, 250), "jpeg") << true << "jpg" << QSize(200, 250) << true;
        QTest::newRow("tall jpeg")
            << encoded(filled(400, 800), "jpeg") << true << "jpg" << QSize(150, 300) << false;
        // The stored 800 x 400 is 400 x 800 once upright, so the result is 150 x 300. Scaling
        // without the turn would give 300 x 150.
        QTest::newRow("exif rotated")
            << jpegRotated(800, 400) << true << "jpg" << QSize(150, 300) << false;
        QTest::newRow("gif") << encoded(filled(20, 20), "gif") << false << "" << QSize() << false;
        // BMP is well-formed input that Qt itself can read, and it still has to be refused.
        QTest::newRow("bmp") << encoded(filled(20, 20), "bmp") << false << "" << QSize() << false;
        // Sixty bytes contain the complete 33-byte signature and header but not the whole pixel
        // data, so the size is readable and the decoding is what fails.
        QTest::newRow("truncated png")
            << encoded(filled(400, 400), "png").left(60) << false << "" << QSize() << false;
        // The length of 9 is given because the literal ends in a zero byte that should be part of
        // the input.
        QTest::newRow("signature only")
            << QByteArray("\x89PNG\r\n\x1A\n\0", 9) << false << "" << QSize() << false;
        // Decoded at four bytes per pixel, 60000 x 60000 would need 14.4 GB, from a file of a few
        // dozen bytes.
        QTest::newRow("bomb") << pngClaiming(60000, 60000) << false << "" << QSize() << false;
        QTest::newRow("empty") << QByteArray() << false << "" << QSize() << false;
    }
    void logoFitting() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, accepted);
        QFETCH(QString, ext);
        QFETCH(QSize, size);
        QFETCH(bool, unchanged);
        QElapsedTimer clock;
        clock.start();
        const auto fitted = fitLogo(bytes);
        // The limit is generous for a slow machine, but it catches an input that is decoded at its
        // claimed size.
        QVERIFY2(clock.elapsed() < 5000, "fitting took too long");
        QCOMPARE(fitted.has_value(), accepted);
        // Refused inputs end here, so the remaining columns of those rows are only placeholders.
        if (!fitted)
            return;
        QCOMPARE(fitted->ext, ext);
        QCOMPARE(fitted->size, size);
        // Decoding the result again confirms that the reported size belongs to the bytes and was
        // not merely calculated.
        QCOMPARE(decodedSize(fitted->bytes), size);
        QCOMPARE(fitted->bytes == bytes, unchanged);
        QCOMPARE(sniffLogo(fitted->bytes).has_value(), true);
    }

    // The rotated logo is stored upright: the yellow block drawn in the top-left corner of
    // the landscape picture is in the top-right corner once turned clockwise.
    void logoUpright() {
        const auto fitted = fitLogo(jpegRotated(800, 400));
        QVERIFY(fitted);
        QImage image;
        image.loadFromData(fitted->bytes);
        // After the turn and the scaling by 300 / 800, the block covers about the right 75 of 150
        // columns and the top 99 of 300 rows, so the pixel at (140, 10) is well inside it. The
        // limits below leave room for JPEG losses; the dark cyan background has no red at all.
        const QColor corner = image.pixelColor(image.width() - 10, 10);
        QVERIFY2(corner.red() > 180 && corner.green() > 150, qPrintable(corner.name()));
    }

    // The bomb's header reads as huge, so the size check is what refuses it.
    void logoBombHeader() {
        QByteArray bomb = pngClaiming(60000, 60000);
        QBuffer buffer(&bomb);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "png");
        QCOMPARE(reader.size(), QSize(60000, 60000));
        QVERIFY(!fitLogo(bomb));
        // The counterpart with truthful dimensions goes through the same header patching and is
        // accepted, so the refusal above is not caused by a bad checksum.
        QVERIFY(fitLogo(pngClaiming(2, 2)));
    }

    // Random bytes behind a PNG or JPEG signature never crash or hang the fitting.
    void logoRandomInput() {
        // The fixed seed gives the same 300 inputs on every run, so a failure can be repeated.
        QRandomGenerator random(42);
        const QByteArray png = encoded(filled(64, 64), "png");
        const QByteArray jpeg = encoded(filled(64, 64), "jpeg");
        for (int i = 0; i < 300; ++i) {
            QByteArray b = (i % 2 ? png : jpeg);
            // Between 1 and 20 bytes are overwritten in a copy of the picture, leaving the
            // originals intact for the next round. Positions are drawn independently and may
            // repeat.
            const int flips = 1 + int(random.bounded(20));
            for (int f = 0; f < flips; ++f)
                b[int(random.bounded(b.size()))] = char(random.bounded(256));
            // Every fifth input is also cut, possibly to nothing. As odd rounds use the PNG and
            // even ones the JPEG, both formats get cut.
            if (i % 5 == 0)
                b.truncate(int(random.bounded(b.size())));
            const auto fitted = fitLogo(b);
            // Either outcome is allowed, since some damage leaves a readable picture. Whatever is
            // accepted must still respect the 300 x 300 limit.
            if (fitted)
                QVERIFY(fitted->size.width() <= 300 && fitted->size.height() <= 300);
        }
    }

    void logoTexts() {
        // Sizes are counted in units of 1024 x 1024 bytes: 2621440 / 1048576 = 2.5.
        QCOMPARE(logoTooLargeText(2621440),
                 QStringLiteral("El logo pesa 2.5 MB: el máximo es 2 MB."));
        QCOMPARE(logoPath(QStringLiteral("u1"), 1700000000000, QStringLiteral("png")),
                 QStringLiteral("u1/logo-1700000000000.png"));
    }
};

// The guiless main creates only a QCoreApplication, so the tests run without a display; QImage and
// its readers and writers do not need more. The moc include below is necessary because the
// Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TstSettingsRules)
#include "tst_settings_rules.moc"
