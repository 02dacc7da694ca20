/*
 * Checks what StudioPrefs reads from and writes to a QSettings file: defaults, repair of odd
 * stored values, survival across a restart, change signals and reset. keyTable() lists each key
 * with its default and one other value, and readKey() and writeKey() turn a key's name into the
 * matching getter or setter, so the same table drives several tests. Store supplies the file,
 * either empty or with prepared ini text, and can reopen it as a later run would. A new preference
 * needs a row in the table and a branch in both helpers.
 */
#include "prefs/studio_prefs.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace zo;

namespace {

// A store in its own file; `ini` is written to the file first, as another run left it.
struct Store {
    // Declared before settings so that it is destroyed after it: QSettings writes its pending
    // changes when it goes, and the directory must still exist then.
    QTemporaryDir dir;
    // A pointer, because reopen() has to destroy the object and build another on a different file.
    std::unique_ptr<QSettings> settings;

    explicit Store(const QByteArray& ini = {}) {
        const QString path = dir.filePath(QStringLiteral("prefs.ini"));
        // Without text no file is made, so the store starts with no keys at all, which the tests
        // of defaults rely on.
        if (!ini.isEmpty()) {
            QFile file(path);
            // QSettings keeps keys that have no group under [General], so the heading makes a line
            // such as studio.fps=24 readable as the key "studio.fps". The file is closed at the
            // end of this block, before QSettings opens it.
            if (file.open(QIODevice::WriteOnly))
                file.write("[General]\n" + ini);
        }
        settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    }
    // Writes to disk and opens what was written under a new name, so that nothing comes
    // from the store's in-process cache: as the next run of the program would see it.
    void reopen() {
        // The name has to be taken before the object that knows it is destroyed.
        const QString path = settings->fileName();
        // Destroying QSettings writes what is still pending to disk, so this must come before the
        // copy. A StudioPrefs built on the old object must not be used afterwards.
        settings.reset();
        // Counts up before use, so the first reopen copies to prefs-1.ini and the next to
        // prefs-2.ini; QFile::copy() refuses to overwrite a file that exists.
        const QString fresh = dir.filePath(QStringLiteral("prefs-%1.ini").arg(++generation));
        QVERIFY(QFile::copy(path, fresh));
        settings = std::make_unique<QSettings>(fresh, QSettings::IniFormat);
    }
    // Number of reopens so far; it keeps the file names distinct within one store.
    int generation = 0;
};

// Returns each value as a QVariant so that one table can hold texts, numbers, flags and lists. The
// keys are written without the "studio." prefix they have in the file.
QVariant readKey(const StudioPrefs& prefs, const QString& key) {
    // Every getter by its key's name.
    if (key == u"cameraId")
        return prefs.cameraId() ? QVariant(*prefs.cameraId()) : QVariant();
    // A device that is not chosen becomes an invalid QVariant, which is what the table lists as
    // the default for both devices.
    if (key == u"microphoneId")
        return prefs.microphoneId() ? QVariant(*prefs.microphoneId()) : QVariant();
    if (key == u"orientation")
        return prefs.orientation();
    if (key == u"mirror")
        return prefs.mirror();
    if (key == u"safeAreas")
        return prefs.safeAreas();
    if (key == u"resolution")
        return prefs.resolution();
    if (key == u"fps")
        return prefs.fps();
    if (key == u"bitrateKbps")
        return prefs.bitrateKbps();
    if (key == u"codec")
        return prefs.codec();
    if (key == u"lowBandwidth")
        return prefs.lowBandwidth();
    if (key == u"stability")
        return prefs.stability();
    if (key == u"autoGain")
        return prefs.autoGain();
    if (key == u"echoCancellation")
        return prefs.echoCancellation();
    if (key == u"noiseSuppression")
        return prefs.noiseSuppression();
    if (key == u"monitoring")
        return prefs.monitoring();
    if (key == u"micDb")
        return prefs.micDb();
    if (key == u"musicDb")
        return prefs.musicDb();
    if (key == u"autoFocus")
        return prefs.autoFocus();
    if (key == u"autoLight")
        return prefs.autoLight();
    if (key == u"sceneOrder")
        return prefs.sceneOrder();
    if (key == u"hiddenScenes")
        return prefs.hiddenScenes();
    if (key == u"sourceOrder")
        return prefs.sourceOrder();
    if (key == u"notifyDesktop")
        return prefs.notifyDesktop();
    if (key == u"notifyOffers")
        return prefs.notifyOffers();
    if (key == u"notifyOrders")
        return prefs.notifyOrders();
    if (key == u"notifyMessages")
        return prefs.notifyMessages();
    if (key == u"quietWhileLive")
        return prefs.quietWhileLive();
    if (key == u"notifySound")
        return prefs.notifySound();
    // The map is compared through its JSON text, so the table can hold it as an ordinary string;
    // the order of the actions and the spacing count too.
    if (key == u"shortcuts")
        return prefs.shortcuts().toJsonText();
    // Stops the whole run, so a key added to the table without a branch here cannot go unnoticed.
    qFatal("unknown key");
}

// The counterpart of readKey(): each branch converts the QVariant to the setter's type. The device
// setters also accept "none", but a text is passed here each time; noneDeviceIsNotWritten() covers
// the other case.
void writeKey(StudioPrefs& prefs, const QString& key, const QVariant& v) {
    if (key == u"cameraId")
        prefs.setCameraId(v.toString());
    else if (key == u"microphoneId")
        prefs.setMicrophoneId(v.toString());
    else if (key == u"orientation")
        prefs.setOrientation(v.toString());
    else if (key == u"mirror")
        prefs.setMirror(v.toBool());
    else if (key == u"safeAreas")
        prefs.setSafeAreas(v.toBool());
    else if (key == u"resolution")
        prefs.setResolution(v.toInt());
    else if (key == u"fps")
        prefs.setFps(v.toInt());
    else if (key == u"bitrateKbps")
        prefs.setBitrateKbps(v.toInt());
    else if (key == u"codec")
        prefs.setCodec(v.toString());
    else if (key == u"lowBandwidth")
        prefs.setLowBandwidth(v.toBool());
    else if (key == u"stability")
        prefs.setStability(v.toBool());
    else if (key == u"autoGain")
        prefs.setAutoGain(v.toBool());
    else if (key == u"echoCancellation")
        prefs.setEchoCancellation(v.toBool());
    else if (key == u"noiseSuppression")
        prefs.setNoiseSuppression(v.toBool());
    else if (key == u"monitoring")
        prefs.setMonitoring(v.toBool());
    else if (key == u"micDb")
        prefs.setMicDb(v.toDouble());
    else if (key == u"musicDb")
        prefs.setMusicDb(v.toDouble());
    else if (key == u"autoFocus")
        prefs.setAutoFocus(v.toBool());
    else if (key == u"autoLight")
        prefs.setAutoLight(v.toBool());
    else if (key == u"sceneOrder")
        prefs.setSceneOrder(v.toStringList());
    else if (key == u"hiddenScenes")
        prefs.setHiddenScenes(v.toStringList());
    else if (key == u"sourceOrder")
        prefs.setSourceOrder(v.toStringList());
    else if (key == u"notifyDesktop")
        prefs.setNotifyDesktop(v.toBool());
    else if (key == u"notifyOffers")
        prefs.setNotifyOffers(v.toBool());
    else if (key == u"notifyOrders")
        prefs.setNotifyOrders(v.toBool());
    else if (key == u"notifyMessages")
        prefs.setNotifyMessages(v.toBool());
    else if (key == u"quietWhileLive")
        prefs.setQuietWhileLive(v.toBool());
    else if (key == u"notifySound")
        prefs.setNotifySound(v.toBool());
    else if (key == u"shortcuts")
        prefs.setShortcuts(Shortcuts::fromJsonText(v.toString()));
    else
        qFatal("unknown key");
}

// Both the default order and the full set of scenes: the sceneOrder rows expect scenes missing
// from a stored list to be added in this order.
const QStringList kScenes{QStringLiteral("camera"), QStringLiteral("product"),
                          QStringLiteral("camera_product"), QStringLiteral("screen"),
                          QStringLiteral("pause")};
// The default order only, not the full set of sources: "music" and "screen" are accepted in a
// stored list although they do not appear here.
const QStringList kSources{QStringLiteral("camera"), QStringLiteral("logo"),
                           QStringLiteral("offer"), QStringLiteral("comments"),
                           QStringLiteral("product_card")};
// Must match toJsonText() character for character, hence no spaces and the actions in this order.
const QString kDefaultShortcuts =
    QStringLiteral(R"({"live":"Ctrl+Shift+L","pause":"Ctrl+Shift+P","products":"Ctrl+Shift+O"})");

struct KeyRow {
    QString key;
    QVariant fallback; // read from an empty store
    // Must also be a value that is read back unchanged. A scene order with only some of the scenes
    // would not do, since the missing ones are filled in on reading.
    QVariant other;    // a value other than the default
};

// Every key with its default.
QList<KeyRow> keyTable() {
    // Takes the values by value and moves them on, so that each row can be written as a plain list
    // of literals.
    const auto row = [](const char* key, QVariant fallback, QVariant other) {
        return KeyRow{QString::fromLatin1(key), std::move(fallback), std::move(other)};
    };
    // Some of the other values are picked for a harder round trip. "mic, USB" contains a comma,
    // which separates list items in an ini file, and must come back as one text. The scene order
    // is a rearrangement of all five scenes, while the source order has just three entries, two of
    // them from outside the default list.
    return {
        row("cameraId", QVariant(), QStringLiteral("cam-2")),
        row("microphoneId", QVariant(), QStringLiteral("mic, USB")),
        row("orientation", QStringLiteral("vertical"), QStringLiteral("horizontal")),
        row("mirror", false, true),
        row("safeAreas", true, false),
        row("resolution", 1080, 720),
        row("fps", 30, 60),
        row("bitrateKbps", 4500, 3000),
        row("codec", QStringLiteral("auto"), QStringLiteral("h264")),
        row("lowBandwidth", true, false),
        row("stability", true, false),
        row("autoGain", true, false),
        row("echoCancellation", false, true),
        row("noiseSuppression", true, false),
        row("monitoring", false, true),
        row("micDb", 0.0, -6.5),
        row("musicDb", -18.0, -3.25),
        row("autoFocus", true, false),
        row("autoLight", true, false),
        row("sceneOrder", kScenes,
            QStringList{QStringLiteral("pause"), QStringLiteral("screen"), QStringLiteral("camera"),
                        QStringLiteral("product"), QStringLiteral("camera_product")}),
        row("hiddenScenes", QStringList(), QStringList{QStringLiteral("screen")}),
        row("sourceOrder", kSources,
            QStringList{QStringLiteral("music"), QStringLiteral("screen"), QStringLiteral("logo")}),
        row("notifyDesktop", true, false),
        row("notifyOffers", true, false),
        row("notifyOrders", true, false),
        row("notifyMessages", true, false),
        row("quietWhileLive", false, true),
        row("notifySound", true, false),
        row("shortcuts", kDefaultShortcuts,
            QStringLiteral(
                R"({"live":"Ctrl+Alt+F5","pause":"Ctrl+Shift+P","products":"Ctrl+Shift+O"})")),
    };
}

// Creates the same three columns for both tests that use it; each of them fetches only the columns
// it needs. The row is named after its key, so a failure shows which preference broke.
void addKeyRows() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("fallback");
    QTest::addColumn<QVariant>("other");
    for (const KeyRow& row : keyTable())
        QTest::newRow(qPrintable(row.key)) << row.key << row.fallback << row.other;
}

} // namespace

class TestStudioPrefs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest calls a slot ending in _data first and then runs the test of the same name once for
    // each row.
    void defaults_data() { addKeyRows(); }
    void defaults();
    void writtenValueSurvivesRestart_data() { addKeyRows(); }
    void writtenValueSurvivesRestart();
    void storedTexts_data();
    void storedTexts();
    void sceneOrder_data();
    void sceneOrder();
    void sourceOrder_data();
    void sourceOrder();
    void shortcuts_data();
    void shortcuts();
    void changedOncePerRealChange();
    void noneDeviceIsNotWritten();
    void resetKeepsDevicesAndForeignKeys();
    void resetOfNothingAnnouncesNothing();
};

void TestStudioPrefs::defaults() {
    QFETCH(QString, key);
    QFETCH(QVariant, fallback);
    // A new, empty store for each row, so no key can be influenced by another one's test.
    Store store;
    const StudioPrefs prefs(*store.settings);
    QCOMPARE(readKey(prefs, key), fallback);
}

void TestStudioPrefs::writtenValueSurvivesRestart() {
    QFETCH(QString, key);
    QFETCH(QVariant, other);
    Store store;
    {
        // The inner block ends the life of prefs and the spy before reopen() destroys the settings
        // they depend on.
        StudioPrefs prefs(*store.settings);
        QSignalSpy changed(&prefs, &StudioPrefs::changed);
        writeKey(prefs, key, other);
        // The new value differs from the default, so the signal must come exactly once.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(readKey(prefs, key), other);
        // Looks into the raw store to pin the name on disk, for example "studio.mirror" for
        // mirror. Reading back through the getter alone would not notice a renamed key.
        QVERIFY(store.settings->contains(QStringLiteral("studio.") + key));
    }
    // From here the value can only come from the file, not from the QSettings cache in memory.
    store.reopen();
    const StudioPrefs reopened(*store.settings);
    QCOMPARE(readKey(reopened, key), other);
}

void TestStudioPrefs::storedTexts_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected");
    // An ini file holds only text, so QSettings returns "true" as a string and the getter has to
    // turn it into the right type. The same goes for the numbers below.
    QTest::newRow("bool text") << QByteArray("studio.mirror=true\n") << QStringLiteral("mirror")
                               << QVariant(true);
    QTest::newRow("bool false text")
        << QByteArray("studio.safeAreas=false\n") << QStringLiteral("safeAreas") << QVariant(false);
    QTest::newRow("int text") << QByteArray("studio.fps=24\n") << QStringLiteral("fps")
                              << QVariant(24);
    QTest::newRow("real text") << QByteArray("studio.musicDb=-7.5\n") << QStringLiteral("musicDb")
                               << QVariant(-7.5);
    // With no comma in it, the value comes back from QSettings as a single string rather than a
    // list, and must still be read as a list of one.
    QTest::newRow("one-item list")
        << QByteArray("studio.hiddenScenes=pause\n") << QStringLiteral("hiddenScenes")
        << QVariant(QStringList{QStringLiteral("pause")});
    // @Invalid() is how QSettings writes an empty string list: the key exists but has no items.
    QTest::newRow("empty list") << QByteArray("studio.hiddenScenes=@Invalid()\n")
                                << QStringLiteral("hiddenScenes") << QVariant(QStringList());
    // The orientation is not checked against known values; whatever text is stored comes back as
    // it is.
    QTest::newRow("any orientation but horizontal")
        << QByteArray("studio.orientation=sideways\n") << QStringLiteral("orientation")
        << QVariant(QStringLiteral("sideways"));
    // Wrong types read as the default instead of a made-up value.
    QTest::newRow("int garbage") << QByteArray("studio.resolution=abc\n")
                                 << QStringLiteral("resolution") << QVariant(1080);
    QTest::newRow("bool garbage") << QByteArray("studio.notifySound=maybe\n")
                                  << QStringLiteral("notifySound") << QVariant(true);
    QTest::newRow("real garbage") << QByteArray("studio.micDb=loud\n") << QStringLiteral("micDb")
                                  << QVariant(0.0);
    QTest::newRow("empty device") << QByteArray("studio.cameraId=\n") << QStringLiteral("cameraId")
                                  << QVariant();
}

void TestStudioPrefs::storedTexts() {
    QFETCH(QByteArray, ini);
    QFETCH(QString, key);
    QFETCH(QVariant, expected);
    // The text has to be in the file before QSettings opens it, which is why it goes through the
    // constructor.
    Store store(ini);
    StudioPrefs prefs(*store.settings);
    QCOMPARE(readKey(prefs, key), expected);
}

void TestStudioPrefs::sceneOrder_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("absent") << QByteArray() << kScenes;
    // The unknown "karaoke" is dropped, which leaves pause and camera in their stored order. Then
    // product, camera_product and screen follow in the order of kScenes, so the result has all
    // five scenes again.
    QTest::newRow("unknown dropped, missing appended")
        << QByteArray("studio.sceneOrder=pause, karaoke, camera\n")
        << QStringList{QStringLiteral("pause"), QStringLiteral("camera"), QStringLiteral("product"),
                       QStringLiteral("camera_product"), QStringLiteral("screen")};
    QTest::newRow("single") << QByteArray("studio.sceneOrder=screen\n")
                            << QStringList{QStringLiteral("screen"), QStringLiteral("camera"),
                                           QStringLiteral("product"),
                                           QStringLiteral("camera_product"),
                                           QStringLiteral("pause")};
    // The first occurrence decides the place: product, product, camera becomes product, camera,
    // and the three missing scenes follow.
    QTest::newRow("duplicates once")
        << QByteArray("studio.sceneOrder=product, product, camera\n")
        << QStringList{QStringLiteral("product"), QStringLiteral("camera"),
                       QStringLiteral("camera_product"), QStringLiteral("screen"),
                       QStringLiteral("pause")};
    // An empty list is filled up from nothing and so equals the default, unlike an empty source
    // order, which stays empty.
    QTest::newRow("empty") << QByteArray("studio.sceneOrder=@Invalid()\n") << kScenes;
}

void TestStudioPrefs::sceneOrder() {
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, expected);
    Store store(ini);
    QCOMPARE(StudioPrefs(*store.settings).sceneOrder(), expected);
}

void TestStudioPrefs::sourceOrder_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("absent") << QByteArray() << kSources;
    // Here the rule differs from the scenes: a source left out of the stored list stays out, so
    // the stored two are the whole result.
    QTest::newRow("missing not added")
        << QByteArray("studio.sourceOrder=music, camera\n")
        << QStringList{QStringLiteral("music"), QStringLiteral("camera")};
    QTest::newRow("unknown dropped")
        << QByteArray("studio.sourceOrder=screen, banner, logo\n")
        << QStringList{QStringLiteral("screen"), QStringLiteral("logo")};
    // A stored empty list and an absent key must be told apart: the first means no sources, the
    // second gives the default five.
    QTest::newRow("empty stays empty")
        << QByteArray("studio.sourceOrder=@Invalid()\n") << QStringList();
}

void TestStudioPrefs::sourceOrder() {
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, expected);
    Store store(ini);
    QCOMPARE(StudioPrefs(*store.settings).sourceOrder(), expected);
}

void TestStudioPrefs::shortcuts_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QStringList>("combinations");
    const QStringList three{QStringLiteral("live"), QStringLiteral("pause"),
                            QStringLiteral("products")};
    const QStringList defaults{QStringLiteral("Ctrl+Shift+L"), QStringLiteral("Ctrl+Shift+P"),
                               QStringLiteral("Ctrl+Shift+O")};
    // Stored actions are laid over the defaults: live changes, while pause and products keep their
    // usual combinations.
    QTest::newRow("only live stored")
        << QStringLiteral(R"({"live":"Ctrl+L"})") << three
        << QStringList{QStringLiteral("Ctrl+L"), QStringLiteral("Ctrl+Shift+P"),
                       QStringLiteral("Ctrl+Shift+O")};
    QTest::newRow("not JSON") << QStringLiteral("{live: Ctrl+L") << three << defaults;
    QTest::newRow("JSON array") << QStringLiteral(R"(["Ctrl+L"])") << three << defaults;
    // One bad value discards the whole text. The valid Ctrl+L for live is dropped along with the
    // 5, and all three defaults apply.
    QTest::newRow("a value that is not a text")
        << QStringLiteral(R"({"live":"Ctrl+L","pause":5})") << three << defaults;
    // The stored text names zoom first, yet it is listed after the three defaults; pause keeps its
    // place and only takes the new combination.
    QTest::newRow("extra action kept after the defaults")
        << QStringLiteral(R"({"zoom":"Ctrl+Z","pause":"Ctrl+Alt+P"})")
        << (three + QStringList{QStringLiteral("zoom")})
        << QStringList{QStringLiteral("Ctrl+Shift+L"), QStringLiteral("Ctrl+Alt+P"),
                       QStringLiteral("Ctrl+Shift+O"), QStringLiteral("Ctrl+Z")};
}

void TestStudioPrefs::shortcuts() {
    QFETCH(QString, stored);
    QFETCH(QStringList, actions);
    QFETCH(QStringList, combinations);
    Store store;
    // Written straight into the settings, because setShortcuts() takes a finished map and could
    // not store broken text.
    store.settings->setValue(QStringLiteral("studio.shortcuts"), stored);
    const Shortcuts read = StudioPrefs(*store.settings).shortcuts();
    QCOMPARE(read.actions(), actions);
    QStringList got;
    // An action that is missing from the map adds an empty text, so it shows up as a difference in
    // the comparison below.
    for (const QString& action : actions)
        got << read.combination(action).value_or(QString());
    QCOMPARE(got, combinations);
}

void TestStudioPrefs::changedOncePerRealChange() {
    Store store;
    StudioPrefs prefs(*store.settings);
    QSignalSpy changed(&prefs, &StudioPrefs::changed);
    prefs.setResolution(720);
    QCOMPARE(changed.count(), 1);
    // Setting the value that is already stored must stay silent, so the count remains at 1.
    prefs.setResolution(720);
    QCOMPARE(changed.count(), 1);
    // Writing the default over an absent key changes nothing that is read.
    prefs.setFps(30);
    QCOMPARE(changed.count(), 1);
    Shortcuts shortcuts = prefs.shortcuts();
    shortcuts.set(Shortcuts::live, QStringLiteral("Ctrl+Alt+L"));
    prefs.setShortcuts(shortcuts);
    QCOMPARE(changed.count(), 2);
    // The same rule holds for the map: an equal one brings no second signal.
    prefs.setShortcuts(shortcuts);
    QCOMPARE(changed.count(), 2);
    // The stored text contains all three actions, not just the changed one.
    QCOMPARE(store.settings->value(QStringLiteral("studio.shortcuts")).toString(),
             QStringLiteral(
                 R"({"live":"Ctrl+Alt+L","pause":"Ctrl+Shift+P","products":"Ctrl+Shift+O"})"));
}

void TestStudioPrefs::noneDeviceIsNotWritten() {
    Store store;
    StudioPrefs prefs(*store.settings);
    prefs.setCameraId(QStringLiteral("cam-1"));
    // Created after the first camera is set, because a spy counts from its construction on and
    // that signal is not of interest.
    QSignalSpy changed(&prefs, &StudioPrefs::changed);
    // Passing none neither clears the stored camera nor signals a change; the earlier choice
    // stays.
    prefs.setCameraId(std::nullopt);
    QCOMPARE(prefs.cameraId(), std::optional(QStringLiteral("cam-1")));
    QCOMPARE(changed.count(), 0);
}

void TestStudioPrefs::resetKeepsDevicesAndForeignKeys() {
    Store store;
    StudioPrefs prefs(*store.settings);
    // Moves every key away from its default, so the check after the reset would reveal any key
    // that was forgotten.
    for (const KeyRow& row : keyTable())
        writeKey(prefs, row.key, row.other);
    // Two keys that do not belong to the studio preferences. The slash puts the second into an ini
    // group named "session", whereas the dot in the first is just part of the name.
    store.settings->setValue(QStringLiteral("zolvo.market"), QStringLiteral("BO"));
    store.settings->setValue(QStringLiteral("session/refresh"), QStringLiteral("kept"));
    QSignalSpy changed(&prefs, &StudioPrefs::changed);

    prefs.resetDefaults();

    // A single signal covers the reset of all keys, rather than one for each.
    QCOMPARE(changed.count(), 1);
    store.reopen();
    const StudioPrefs reopened(*store.settings);
    for (const KeyRow& row : keyTable()) {
        // The two devices are the exception: they keep the value written above, while the other
        // keys fall back to their defaults.
        const bool device = row.key == u"cameraId" || row.key == u"microphoneId";
        QCOMPARE(readKey(reopened, row.key), device ? row.other : row.fallback);
    }
    QCOMPARE(store.settings->value(QStringLiteral("zolvo.market")).toString(),
             QStringLiteral("BO"));
    QCOMPARE(store.settings->value(QStringLiteral("session/refresh")).toString(),
             QStringLiteral("kept"));
}

void TestStudioPrefs::resetOfNothingAnnouncesNothing() {
    Store store;
    StudioPrefs prefs(*store.settings);
    QSignalSpy changed(&prefs, &StudioPrefs::changed);
    // Nothing is stored, so the reset changes no value and must not signal; compare the single
    // signal expected when there was something to reset.
    prefs.resetDefaults();
    QCOMPARE(changed.count(), 0);
}

// Runs with a plain QCoreApplication, so these tests need no display. The moc include after it is
// required because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestStudioPrefs)
#include "tst_studio_prefs.moc"
