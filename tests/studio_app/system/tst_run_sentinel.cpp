// The run's sentinel: a mark left behind tells of an unclean end, a clean end removes it; and
// what the studio keeps on disk (preferences, the mark) survives being killed mid-write.
#include "platform/prefs/settings_prefs_store.h"
#include "system/run_sentinel.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace zo;

namespace {

// Shared by the seeding, the writer child and the check after each kill, so all three agree on the
// keys studio/k0 to studio/k39.
constexpr int kKeys = 40;

// The child's side of the kill test: rewrites every preference and the mark, over and over,
// until it is killed.
int writeUntilKilled(const QString& dir) {
    // The names prefs.ini and running.json must match those the parent opens in the same folder,
    // or the test would check files nobody wrote.
    auto prefs = platform::SettingsPrefsStore::openFile(dir + QStringLiteral("/prefs.ini"));
    RunSentinel sentinel(dir + QStringLiteral("/running.json"));
    sentinel.begin();
    // No exit condition: only the kill ends this loop. One round sets 40 values of over 2000
    // characters each, so more than 80,000 characters pass through the store between two updates
    // of the mark.
    for (qint64 round = 0;; ++round) {
        for (int k = 0; k < kKeys; ++k)
            prefs->setValue(QStringLiteral("studio/k%1").arg(k),
                            QString(QStringLiteral("valor %1 de la vuelta %2 ").arg(k).arg(round) +
                                    QString(2000, QLatin1Char('x'))));
        // Both fields change between rounds: round 0 gives live and off air, round 1 chat and on
        // air, round 2 live and on air, round 3 chat and off air.
        sentinel.update(round % 2 ? QStringLiteral("chat") : QStringLiteral("live"), round % 3);
    }
}

} // namespace

class TestRunSentinel : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString mark() const { return m_dir.filePath(QStringLiteral("running.json")); }
    // A failed QVERIFY here returns from this helper only, and the calling test runs on. The file
    // closes when f goes out of scope, so the bytes are written before a sentinel looks.
    void leave(const QByteArray& bytes) {
        QFile f(mark());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row. Without it the mark that one
    // row's begin() makes would count as left behind in the next.
    void cleanup() { QFile::remove(mark()); }

    void whatTheLastRunLeft_data() {
        QTest::addColumn<QByteArray>("left"); // "-": nothing
        QTest::addColumn<bool>("unclean");
        QTest::addColumn<QString>("section");
        QTest::addColumn<bool>("onAir");
        QTest::newRow("nothing: it was closed") << QByteArray("-") << false << QString() << false;
        QTest::newRow("killed on air in the chat")
            << QByteArray(
                   R"({"started":"2026-12-15T10:00:00.000Z","section":"chat","on_air":true})")
            << true << QStringLiteral("chat") << true;
        QTest::newRow("crashed off air")
            << QByteArray(R"({"started":"2026-12-15T10:00:00.000Z","section":"products"})") << true
            << QStringLiteral("products") << false;
        // The explicit length is needed because the bytes start with a NUL, where QByteArray would
        // otherwise stop and leave an empty file. Nothing here parses, yet the run still counts as
        // unclean: the mark's presence is enough.
        QTest::newRow("damaged mark")
            << QByteArray("\x00\xff{\"sec", 6) << true << QString() << false;
        // Fields are judged one by one: the odd section comes back empty while on_air is still
        // believed.
        QTest::newRow("a section that is not a key")
            << QByteArray(R"({"section":"../../etc","on_air":true})") << true << QString() << true;
    }
    void whatTheLastRunLeft() {
        QFETCH(QByteArray, left);
        QFETCH(bool, unclean);
        QFETCH(QString, section);
        QFETCH(bool, onAir);
        if (left != "-")
            leave(left);
        RunSentinel sentinel(mark());
        sentinel.begin();
        QCOMPARE(sentinel.unclean().has_value(), unclean);
        // Without an unclean end there is no value to look into, so the fields are compared only
        // in the rows that expect one.
        if (unclean) {
            QCOMPARE(sentinel.unclean()->section, section);
            QCOMPARE(sentinel.unclean()->onAir, onAir);
        }
        // Told once.
        QCOMPARE(sentinel.takeUnclean().has_value(), unclean);
        QVERIFY(!sentinel.takeUnclean());
        // This run is marked now, whatever the last one left.
        QVERIFY(QFile::exists(mark()));
    }

    void aCleanEndLeavesNothingBehind() {
        {
            RunSentinel sentinel(mark());
            sentinel.begin();
            sentinel.update(QStringLiteral("offers"), true);
            // Read while the sentinel is still running, so update() must have put the new state on
            // disk by the time it returns.
            QFile f(mark());
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
            QCOMPARE(o.value(QStringLiteral("section")).toString(), QStringLiteral("offers"));
            QCOMPARE(o.value(QStringLiteral("on_air")).toBool(), true);
            sentinel.end();
            QVERIFY(!QFile::exists(mark()));
        }
        RunSentinel next(mark());
        next.begin();
        QVERIFY(!next.unclean());
    }

    // Killed at any moment while writing, the studio leaves whole files behind: every
    // preference is there, and the mark reads.
    void killedWhileWritingLeavesWholeFiles() {
        // A folder apart from m_dir, kept for all 25 kills, so each child starts on the files the
        // previous one left.
        QTemporaryDir dir;
        {
            // Every preference exists before the first kill; a lost one is a cut file.
            auto prefs =
                platform::SettingsPrefsStore::openFile(dir.filePath(QStringLiteral("prefs.ini")));
            // "valor 7 inicial" and the child's "valor 7 de la vuelta 3" share the prefix "valor 7
            // ", so one check accepts either. The space after the number keeps key 1 from passing
            // with the value of key 10.
            for (int k = 0; k < kKeys; ++k)
                prefs->setValue(QStringLiteral("studio/k%1").arg(k),
                                QStringLiteral("valor %1 inicial").arg(k));
        }
        // The fixed seed repeats the same delays on each run, though where in a write the kill
        // lands still depends on scheduling.
        QRandomGenerator random(2026);
        for (int kill = 0; kill < 25; ++kill) {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("ZOLVO_SENTINEL_WRITER"), dir.path());
            child.setProcessEnvironment(env);
            child.start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(child.waitForStarted(5000));
            // bounded(150) gives 0 to 149, so the child lives for 20 to 169 ms after it has
            // started.
            QTest::qWait(20 + int(random.bounded(150)));
            ::kill(pid_t(child.processId()), SIGKILL);
            // The files are read only once the child is gone, so nothing writes to them during the
            // checks. CrashExit confirms that the signal ended it and not a return of its own.
            QVERIFY(child.waitForFinished(5000));
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);

            QSettings prefs(dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
            QCOMPARE(prefs.status(), QSettings::NoError);
            // An INI file cut short can still parse without error, so the status is not enough. A
            // lost key reads as an empty string and fails the prefix.
            for (int k = 0; k < kKeys; ++k)
                QVERIFY2(prefs.value(QStringLiteral("studio/k%1").arg(k))
                             .toString()
                             .startsWith(QStringLiteral("valor %1 ").arg(k)),
                         qPrintable(QStringLiteral("key %1 after kill %2").arg(k).arg(kill)));
            QFile f(dir.filePath(QStringLiteral("running.json")));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(QJsonDocument::fromJson(f.readAll()).isObject());
            // And the next start knows.
            RunSentinel next(f.fileName());
            next.begin();
            QVERIFY(next.unclean());
        }
    }
};

int main(int argc, char** argv) {
    // The test starts its own executable again with this variable set. It must be checked before
    // the tests run, or each child would run the whole suite and start children of its own.
    if (qEnvironmentVariableIsSet("ZOLVO_SENTINEL_WRITER")) {
        QCoreApplication app(argc, argv);
        return writeUntilKilled(qEnvironmentVariable("ZOLVO_SENTINEL_WRITER"));
    }
    QCoreApplication app(argc, argv);
    TestRunSentinel test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_run_sentinel.moc"
