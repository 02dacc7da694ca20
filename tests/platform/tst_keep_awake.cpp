// The keep-awake lock against a screen saver service on a private session bus.
#include "keepawake/create_keep_awake.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

using namespace zo::keepawake;

// Stands in for the desktop's screen saver: counts inhibitions.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    int active = 0;
    QString lastApp;
    QString lastReason;
public Q_SLOTS:
    // Every caller gets the same cookie, so active is what shows how many inhibitions are open.
    uint Inhibit(const QString& app, const QString& reason) {
        ++active;
        lastApp = app;
        lastReason = reason;
        return 42;
    }
    void UnInhibit(uint cookie) {
        // An unknown cookie is ignored, so active only falls when the lock hands back the one it
        // was given.
        if (cookie == 42)
            --active;
    }
};

// Qt Test runs the slots in the order they are declared, and the order matters: the test without a
// screen saver must run before the other one registers the service name on the same bus.
class TestKeepAwake : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        // Skipping in initTestCase skips all the tests that follow.
        if (daemon.isEmpty())
            QSKIP("dbus-daemon is not installed");
        m_bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                             QStringLiteral("--print-address")});
        QVERIFY(m_bus.waitForReadyRead(5000));
        m_address = QString::fromUtf8(m_bus.readLine().trimmed());
        QVERIFY(!m_address.isEmpty());
        // Must be set before anything in this process asks for the session bus, because QtDBus
        // opens that connection once and then keeps using it.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    }

    void cleanupTestCase() {
        m_bus.kill();
        m_bus.waitForFinished(3000);
    }

    void withoutAScreenSaverItSaysNo() {
        auto lock = createKeepAwake();
        QVERIFY(!lock->acquire(QStringLiteral("En vivo")));
        QVERIFY(!lock->isHeld());
        lock->release(); // harmless
    }

    void holdsAndReleases() {
        FakeScreenSaver saver;
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver,
                                   QDBusConnection::ExportAllSlots));
        {
            auto lock = createKeepAwake();
            // The service answers from this same thread's loop, so call from a helper thread.
            bool ok = false;
            QThread* worker =
                QThread::create([&] { ok = lock->acquire(QStringLiteral("En vivo")); });
            worker->start();
            // Waiting this way keeps the event loop turning, so Inhibit can be answered; a plain
            // wait() on the thread would block the service the thread is waiting for. The thread
            // must have finished before it is deleted.
            QTRY_VERIFY(worker->isFinished());
            delete worker;
            QVERIFY(ok);
            QVERIFY(lock->isHeld());
            QCOMPARE(saver.active, 1);
            QCOMPARE(saver.lastReason, QStringLiteral("En vivo"));
            // This call comes from the main thread, which works because the lock is already held:
            // the count stays at 1, so no second Inhibit was made.
            QVERIFY(lock->acquire(QStringLiteral("again"))); // idempotent
            QCOMPARE(saver.active, 1);
            lock->release();
            QVERIFY(!lock->isHeld());
            // UnInhibit is also delivered through this thread's loop, so the count falls some time
            // after release() returns.
            QTRY_COMPARE(saver.active, 0);

            worker = QThread::create([&] { ok = lock->acquire(QStringLiteral("En vivo")); });
            worker->start();
            QTRY_VERIFY(worker->isFinished());
            delete worker;
            QCOMPARE(saver.active, 1);
        } // destroying a held lock releases it
        // The saver was created before the scope and is still registered here, so it can receive
        // the release sent by the destructor.
        QTRY_COMPARE(saver.active, 0);
        bus.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
        bus.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
    }

private:
    QProcess m_bus;
    QString m_address;
};

QTEST_GUILESS_MAIN(TestKeepAwake)
#include "tst_keep_awake.moc"
