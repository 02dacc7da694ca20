/*
 * Checks how the configuration is read and queried: its values against the JSON file of the build,
 * plane lookup by code, the order and completeness of the plane list, and page addresses. The
 * first test reads the file named by ZOLVO_CONFIG_FILE; the others use fixture configurations with
 * known contents, so changing those means changing the expected values here. No test depends on
 * the result of another.
 */
#include "core/config.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace zo::fixtures {
ZolvoConfig emptyPlanesConfig();
ZolvoConfig twoPlanesConfig();
} // namespace zo::fixtures

using zo::ZolvoConfig;

class TestConfig : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void buildConfigHoldsTheJsonFile();
    // Qt Test pairs this with the slot of the same name without _data and runs that slot once per
    // row.
    void planeLookupIsCaseSensitive_data();
    void planeLookupIsCaseSensitive();
    void emptyPlaneListIsIncomplete();
    void planesKeepTheirOrderAndSkipUnprovided();
    void sitePages();
};

void TestConfig::buildConfigHoldsTheJsonFile() {
    // The file the build was configured with, read here only to compare.
    QFile file(qEnvironmentVariable("ZOLVO_CONFIG_FILE"));
    // An unset or wrong variable ends the test here, since a failed QVERIFY returns from the
    // function.
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
    const ZolvoConfig config = ZolvoConfig::fromEnvironment();
    QCOMPARE(config.controlUrl(), json.value(QStringLiteral("controlUrl")).toString());
    QCOMPARE(config.anonKey(), json.value(QStringLiteral("anonKey")).toString());
    QCOMPARE(config.siteDomain(), json.value(QStringLiteral("siteDomain")).toString());
    QCOMPARE(config.speedTestUrl(), json.value(QStringLiteral("speedTestUrl")).toString());
    // Not compared with the file, so the value there may end in a slash; only its absence from the
    // result is checked.
    QVERIFY(!config.siteUrl().endsWith(QLatin1Char('/')));
    const QJsonArray planes = json.value(QStringLiteral("planes")).toArray();
    // Sizes come first: a mismatch returns here, so the loop does not index past the end of
    // config.planes().
    QCOMPARE(config.planes().size(), planes.size());
    for (int i = 0; i < planes.size(); ++i) {
        const QJsonObject p = planes[i].toObject();
        QCOMPARE(config.planes()[i].code, p.value(QStringLiteral("code")).toString());
        QCOMPARE(config.planes()[i].name, p.value(QStringLiteral("name")).toString());
        QCOMPARE(config.planes()[i].url, p.value(QStringLiteral("url")).toString());
        QCOMPARE(config.planes()[i].apiKey, p.value(QStringLiteral("apiKey")).toString());
        QCOMPARE(config.planes()[i].currency, p.value(QStringLiteral("currency")).toString());
    }
}

void TestConfig::planeLookupIsCaseSensitive_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("BO") << QStringLiteral("BO") << QStringLiteral("Bolivia");
    QTest::newRow("PE") << QStringLiteral("PE") << QStringLiteral("Perú");
    // An empty name means that the lookup must find nothing, as for these two codes that differ
    // from BO only in case.
    QTest::newRow("bo") << QStringLiteral("bo") << QString();
    QTest::newRow("Bo") << QStringLiteral("Bo") << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("not provided") << QStringLiteral("AR") << QString();
}

void TestConfig::planeLookupIsCaseSensitive() {
    QFETCH(QString, code);
    QFETCH(QString, name);
    const auto plane = zo::fixtures::twoPlanesConfig().plane(code);
    QCOMPARE(plane.has_value(), !name.isEmpty());
    if (plane) {
        QCOMPARE(plane->name, name);
        QCOMPARE(plane->code, code);
    }
}

void TestConfig::emptyPlaneListIsIncomplete() {
    const ZolvoConfig config = zo::fixtures::emptyPlanesConfig();
    QVERIFY(!config.isComplete());
    QVERIFY(config.planes().isEmpty());
    QVERIFY(!config.plane(QStringLiteral("BO")));
    // Other settings do not make it complete.
    QCOMPARE(config.controlUrl(), QStringLiteral("http://127.0.0.1:54320"));
    QVERIFY(!ZolvoConfig().isComplete());
}

void TestConfig::planesKeepTheirOrderAndSkipUnprovided() {
    const ZolvoConfig config = zo::fixtures::twoPlanesConfig();
    QVERIFY(config.isComplete());
    QCOMPARE(config.planes().size(), 2);
    // PE before BO is not alphabetical, so a list that had been sorted by code would fail here.
    QCOMPARE(config.planes()[0].code, QStringLiteral("PE"));
    QCOMPARE(config.planes()[0].currency, QStringLiteral("PEN"));
    QCOMPARE(config.planes()[1].code, QStringLiteral("BO"));
    QCOMPARE(config.planes()[1].apiKey, QStringLiteral("bo-key"));
}

void TestConfig::sitePages() {
    const ZolvoConfig config = zo::fixtures::twoPlanesConfig();
    QCOMPARE(config.siteUrl(), QStringLiteral("https://zolvo.test"));
    // The code goes into the path in lower case, BO as bo, although lookup by code is
    // case-sensitive.
    QCOMPARE(config.sitePage(QStringLiteral("BO"), QStringLiteral("vender")),
             QStringLiteral("https://zolvo.test/bo/vender"));
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
