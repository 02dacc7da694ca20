// The world shapes reader and the Spanish country names.
#include "analytics/country_names.h"
#include "analytics/world_shapes.h"

#include <QFile>
#include <QTest>

using namespace zo;
using namespace Qt::StringLiterals;

// Most tests parse small maps written inline, so the expected shapes can be worked out by hand.
// Only one reads the real asset, and it relies on being the first in the process to call load().
class TestWorldMapData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A ring is a flat list of x, y pairs and needs at least three points. The first ring of AR
    // has two, so it is dropped while the country keeps its second ring.
    void readsRings() {
        const auto s = WorldShapes::parse(R"({"w": 100, "h": 50, "c": {
            "BO": [[10, 10, 20, 10, 20, 20, 10, 20]],
            "AR": [[0, 0, 5, 0], [30, 30, 40, 30, 40, 40, 7]],
            "XX": [[1, 2, 3, 4]],
            "_": [[50, 0, 60, 0, 60, 10]]}})");
        QVERIFY(s);
        QCOMPARE(s->width, 100.0);
        QCOMPARE(s->height, 50.0);
        // The codes come out as AR, BO, _ although the text lists BO first, because QJsonObject
        // keeps its keys sorted.
        QStringList codes;
        for (const WorldCountry& c : s->countries)
            codes << c.code;
        // A short ring is skipped (XX had only that one); "_" is kept for drawing.
        QCOMPARE(codes, (QStringList{u"AR"_s, u"BO"_s, u"_"_s}));
        const WorldCountry* ar = s->find(QStringLiteral("AR"));
        // The box starts at 30,30, so the dropped ring at 0,0 must not widen it.
        QVERIFY(ar);
        // The odd trailing 7 is ignored: a triangle 30,30 40,30 40,40.
        QCOMPARE(ar->bounds, QRectF(30, 30, 10, 10));
        QCOMPARE(ar->path.elementCount(), 4); // 3 points and back to the first
    }

    void hitTest_data() {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QString>("code");
        QTest::newRow("inside") << QPointF(12, 12) << u"BO"_s;
        // The hole runs in the same direction as the outer square. With the winding rule the point
        // 15.5,15.5 would count as inside BO; only the even-odd rule leaves it out.
        QTest::newRow("in the hole (even-odd)") << QPointF(15.5, 15.5) << u""_s;
        QTest::newRow("outside") << QPointF(90, 40) << u""_s;
        // The point lies inside the "_" square, from 50,0 to 60,10, so this row checks that the
        // shape is passed over and not merely missed.
        QTest::newRow("'_' is never hovered") << QPointF(55, 2) << u""_s;
    }
    void hitTest() {
        QFETCH(QPointF, point);
        QFETCH(QString, code);
        const auto s = WorldShapes::parse(R"({"w": 100, "h": 50, "c": {
            "BO": [[10, 10, 20, 10, 20, 20, 10, 20], [15, 15, 16, 15, 16, 16, 15, 16]],
            "_": [[50, 0, 60, 0, 60, 10, 50, 10]]}})");
        QVERIFY(s);
        const WorldCountry* c = s->hit(point);
        // No hit becomes a null QString, which compares equal to the empty text of the rows.
        QCOMPARE(c ? c->code : QString(), code);
    }

    // The size is strict and the countries are lenient. Without a positive numeric w and h nothing
    // is returned, and the text "5" is not converted. A wrong type under c, or inside a ring, does
    // not make the whole map fail.
    void badFiles_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("read");
        QTest::newRow("not JSON") << QByteArray("{\"w\": 1") << false;
        QTest::newRow("an array") << QByteArray("[]") << false;
        QTest::newRow("no size") << QByteArray(R"({"c": {}})") << false;
        QTest::newRow("zero width") << QByteArray(R"({"w": 0, "h": 5, "c": {}})") << false;
        QTest::newRow("text size") << QByteArray(R"({"w": "5", "h": 5})") << false;
        QTest::newRow("c not an object") << QByteArray(R"({"w": 5, "h": 5, "c": [1]})") << true;
        QTest::newRow("rings of texts")
            << QByteArray(R"({"w": 5, "h": 5, "c": {"BO": [["a","b","c","d","e","f"]], "AR": 4}})")
            << true;
    }
    void badFiles() {
        QFETCH(QByteArray, json);
        QTEST(WorldShapes::parse(json).has_value(), "read");
    }

    void theAssetReadsOnce() {
        // ZOLVO_SOURCE_DIR must point at the source tree when the test runs. Unset, it reads as
        // empty and the path starts at /assets.
        const QString path = qEnvironmentVariable("ZOLVO_SOURCE_DIR") +
                             QStringLiteral("/assets/world/countries.json");
        auto first = WorldShapes::load(path);
        first.waitForFinished();
        const std::shared_ptr<const WorldShapes> shapes = first.result();
        QVERIFY(shapes);
        QVERIFY(shapes->countries.size() > 150);
        for (const QString& code : {u"BO"_s, u"AR"_s, u"BR"_s, u"US"_s, u"ES"_s, u"CN"_s, u"_"_s})
            QVERIFY2(shapes->find(code), qPrintable(code));
        // La Paz, in map units of the equirectangular asset.
        const QPointF laPaz((-68.1 + 180) * 1000 / 360, (84 + 16.5) * 1000 / 360);
        QCOMPARE(shapes->hit(laPaz)->code, QStringLiteral("BO"));
        // The path does not exist, so getting the same pointer back proves that the first result
        // is kept and later paths are not read. The read count stays at 1 because the other tests
        // use parse().
        auto second = WorldShapes::load(QStringLiteral("/elsewhere.json"));
        second.waitForFinished();
        QCOMPARE(second.result(), shapes);
        QCOMPARE(WorldShapes::reads(), 1);
    }

    void countryName_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("??") << u"??"_s << u"Desconocido"_s;
        QTest::newRow("AD") << u"AD"_s << u"Andorra"_s;
        QTest::newRow("AE") << u"AE"_s << u"Emiratos Árabes Unidos"_s;
        QTest::newRow("AQ") << u"AQ"_s << u"Antártida"_s;
        QTest::newRow("AX") << u"AX"_s << u"Åland"_s;
        QTest::newRow("BO") << u"BO"_s << u"Bolivia"_s;
        QTest::newRow("BQ") << u"BQ"_s << u"Caribe Neerlandés"_s;
        QTest::newRow("CD") << u"CD"_s << u"Congo (Rep. Dem.)"_s;
        QTest::newRow("CZ") << u"CZ"_s << u"República Checa"_s;
        QTest::newRow("EU") << u"EU"_s << u"Unión Europea"_s;
        QTest::newRow("FK") << u"FK"_s << u"Islas Malvinas"_s;
        QTest::newRow("GB") << u"GB"_s << u"Reino Unido"_s;
        QTest::newRow("GS") << u"GS"_s << u"Islas Georgias del Sur y Sándwich del Sur"_s;
        QTest::newRow("lower case") << u"ar"_s << u"Argentina"_s;
        QTest::newRow("unknown") << u"zz"_s << u"ZZ"_s;
        QTest::newRow("empty") << u""_s << u""_s;
    }
    void countryName() {
        QFETCH(QString, code);
        QTEST(viewers::countryName(code), "name");
    }

    // Every ISO 3166-1 code has a name of its own (249 codes and u"EU"_s).
    void everyCodeHasAName() {
        // All 676 pairs of letters are tried. A code without a name returns itself, so a different
        // answer counts as a name. The pairs are built in capitals, or the change of case alone
        // would count.
        int named = 0;
        for (char a = 'A'; a <= 'Z'; ++a)
            for (char b = 'A'; b <= 'Z'; ++b) {
                const QString code = QString(QLatin1Char(a)) + QLatin1Char(b);
                named += viewers::countryName(code) != code;
            }
        // The limit is 249 + 1 = 250. It is a minimum, so extra names do not fail the test; the
        // count found is printed when it is too low.
        QVERIFY2(named >= 250, qPrintable(QString::number(named)));
    }
};

// As the pointer tests and paths use no window, a core application is enough here too.
QTEST_GUILESS_MAIN(TestWorldMapData)
#include "tst_world_map_data.moc"
