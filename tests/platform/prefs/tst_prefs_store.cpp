/*
 * Checks that preferences keep their type and content, in a store backed by a file and in one held
 * in memory. The file tests share one path in a temporary folder, so each deletes the file before
 * opening a store. The data-driven test writes through one store, destroys it and reads through a
 * second, which shows what really reached the file. Reads give optionals, so a missing key is told
 * apart from a stored false or zero.
 */
#include "await.h"
#include "platform/prefs/prefs_store.h"
#include "platform/prefs/settings_prefs_store.h"

#include <QTemporaryDir>
#include <QTest>

using namespace zo::platform;
using zo::test::await;

class TestPrefsStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void typesSurviveAReopen_data();
    void typesSurviveAReopen();
    void removeAndKeys();
    void memoryStore();

private:
    QTemporaryDir m_dir;
    QString file() const { return m_dir.filePath(QStringLiteral("prefs.ini")); }
};

void TestPrefsStore::typesSurviveAReopen_data() {
    // Each row runs typesSurviveAReopen once; kind picks the typed getter that reads the value
    // back.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("kind");
    QTest::newRow("text") << QVariant(QStringLiteral("BO")) << QStringLiteral("text");
    // In Qt's INI files an unquoted comma separates list entries; this text must still come back
    // as one string.
    QTest::newRow("text with comma") << QVariant(QStringLiteral("a, b")) << QStringLiteral("text");
    QTest::newRow("true") << QVariant(true) << QStringLiteral("flag");
    QTest::newRow("false") << QVariant(false) << QStringLiteral("flag");
    QTest::newRow("integer") << QVariant(qint64(4500)) << QStringLiteral("integer");
    QTest::newRow("negative number") << QVariant(-18.5) << QStringLiteral("number");
    QTest::newRow("list") << QVariant(
                                 QStringList{QStringLiteral("pause"), QStringLiteral("camera")})
                          << QStringLiteral("texts");
    // A list with a single entry is easily mistaken for plain text when read back, so it gets a
    // row of its own.
    QTest::newRow("one-element list")
        << QVariant(QStringList{QStringLiteral("music")}) << QStringLiteral("texts");
}

void TestPrefsStore::typesSurviveAReopen() {
    QFETCH(QVariant, value);
    QFETCH(QString, kind);
    QFile::remove(file());
    {
        // The scope ends the first store before the second one opens the file, so the value cannot
        // come from the first store's memory.
        auto store = SettingsPrefsStore::openFile(file());
        await(store->setValue(QStringLiteral("studio.x"), value));
    }
    auto store = SettingsPrefsStore::openFile(file());
    if (kind == QLatin1String("text")) {
        QCOMPARE(store->text(QStringLiteral("studio.x")), std::optional<QString>(value.toString()));
    } else if (kind == QLatin1String("flag")) {
        QCOMPARE(store->flag(QStringLiteral("studio.x")), std::optional<bool>(value.toBool()));
    } else if (kind == QLatin1String("integer")) {
        QCOMPARE(store->integer(QStringLiteral("studio.x")),
                 std::optional<qint64>(value.toLongLong()));
    } else if (kind == QLatin1String("number")) {
        QCOMPARE(store->number(QStringLiteral("studio.x")),
                 std::optional<double>(value.toDouble()));
    } else {
        // Takes "texts" and any kind not named above, so a new kind needs its own branch.
        QCOMPARE(store->texts(QStringLiteral("studio.x")),
                 std::optional<QStringList>(value.toStringList()));
    }
}

void TestPrefsStore::removeAndKeys() {
    QFile::remove(file());
    auto store = SettingsPrefsStore::openFile(file());
    await(store->setValue(QStringLiteral("zolvo.market"), QStringLiteral("BO")));
    await(store->setValue(QStringLiteral("studio.fps"), 30));
    QCOMPARE(store->keys().size(), 2);
    await(store->remove(QStringLiteral("studio.fps")));
    QCOMPARE(store->keys(), QStringList{QStringLiteral("zolvo.market")});
    QVERIFY(!store->contains(QStringLiteral("studio.fps")));
    // A removed integer reads as empty, not as 0.
    QVERIFY(!store->integer(QStringLiteral("studio.fps")).has_value());
}

void TestPrefsStore::memoryStore() {
    MemoryPrefsStore store;
    await(store.setValue(QStringLiteral("a"), true));
    QCOMPARE(store.flag(QStringLiteral("a")), std::optional<bool>(true));
    // Getters do not convert: a stored true is no integer, although the key exists.
    QVERIFY(!store.integer(QStringLiteral("a")).has_value());
    QVERIFY(!store.text(QStringLiteral("missing")).has_value());
    await(store.remove(QStringLiteral("a")));
    QVERIFY(store.keys().isEmpty());
    // Removing counts as a write too: one setValue and one remove make 2, while the reads add
    // nothing.
    QCOMPARE(store.writes(), 2);
}

QTEST_GUILESS_MAIN(TestPrefsStore)
#include "tst_prefs_store.moc"
