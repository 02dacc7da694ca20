// The freedesktop notifier against a notification service of our own on a private bus.
#include "freedesktop_notifier.h"

#include <QDBusConnection>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using zolvo::platform::FreedesktopNotifier;

namespace {

// One Notify call as it arrived over the bus, so the tests compare what was really sent and not
// what was handed to show().
struct Received {
    QString title;
    QString body;
    uint replaces = 0;
    QVariantMap hints;
};

// Records each Notify call and answers with an id. The class info gives the slots the interface
// name that callers address; without it QtDBus would export them under a name derived from the
// class.
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QList<Received> received;
    // Id for the next new notification. Clearing received does not reset it, so the replacement
    // test gets 100 only while no earlier test has shown a notification.
    uint next = 100;

public Q_SLOTS:
    // QtDBus sends the return value first and then the non-const references as further results, so
    // the reply is "fake", "test", "1", "1.2".
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
        vendor = QStringLiteral("test");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("fake");
    }
    // The parameter types make up the D-Bus signature susssasa{sv}i, and a call with other types
    // would not reach this slot. A non-zero replaces comes back as the id, so only new
    // notifications use up a number.
    uint Notify(const QString&, uint replaces, const QString&, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap& hints, int) {
        received.append({summary, body, replaces, hints});
        return replaces ? replaces : next++;
    }
};

} // namespace

class TestDesktopNotifier : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void initializeFindsTheService();
    void showsPlainTextAndReplacesBySameId();
    void noServiceMeansNoNotifier();

private:
    QProcess m_daemon;
    QString m_address;
    FakeNotificationService m_service;
};

void TestDesktopNotifier::initTestCase() {
    // With --nofork the daemon stays the child that QProcess started and can later end;
    // --print-address=1 writes the bus address to standard output.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")});
    QVERIFY2(m_daemon.waitForStarted(), "dbus-daemon is not installed");
    QTRY_VERIFY(m_daemon.canReadLine());
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    QDBusConnection server = QDBusConnection::connectToBus(m_address, QStringLiteral("service"));
    QVERIFY(server.isConnected());
    // The object is registered before the name, so a client that finds the name also finds
    // something that answers. QtDBus keeps only the pointer, hence a member that outlives the
    // tests.
    QVERIFY(server.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &m_service,
                                  QDBusConnection::ExportAllSlots));
    QVERIFY(server.registerService(QStringLiteral("org.freedesktop.Notifications")));
}

void TestDesktopNotifier::cleanupTestCase() {
    QDBusConnection::disconnectFromBus(QStringLiteral("service"));
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    m_daemon.terminate();
    m_daemon.waitForFinished();
}

void TestDesktopNotifier::initializeFindsTheService() {
    FreedesktopNotifier notifier(
        QDBusConnection::connectToBus(m_address, QStringLiteral("client")));
    // Stays empty until the callback runs, which tells an answer of false from no answer yet.
    std::optional<bool> ready;
    notifier.initialize([&](bool ok) { ready = ok; });
    QTRY_VERIFY(ready.has_value());
    QVERIFY(*ready);
}

void TestDesktopNotifier::showsPlainTextAndReplacesBySameId() {
    FreedesktopNotifier notifier(
        QDBusConnection::connectToBus(m_address, QStringLiteral("client")));
    m_service.received.clear();
    std::optional<bool> first, second;
    notifier.show(QStringLiteral("n1"), QStringLiteral("Nueva oferta de <b>Ana</b>"),
                  QStringLiteral("Bs 120 & envío"), true, [&](bool ok) { first = ok; });
    // The service's id arrives with the reply, so the second show must wait for the first to
    // finish before it can replace anything.
    QTRY_VERIFY(first.has_value());
    QVERIFY(*first);
    notifier.show(QStringLiteral("n1"), QStringLiteral("Otra"), QString(), false,
                  [&](bool ok) { second = ok; });
    QTRY_VERIFY(second.has_value());
    QCOMPARE(m_service.received.size(), 2);
    const Received& a = m_service.received[0];
    // Markup characters arrive escaped in title and body alike, so <b> is shown as typed and not
    // as bold text.
    QCOMPARE(a.title, QStringLiteral("Nueva oferta de &lt;b&gt;Ana&lt;/b&gt;"));
    QCOMPARE(a.body, QStringLiteral("Bs 120 &amp; envío"));
    QCOMPARE(a.replaces, 0u);
    QCOMPARE(a.hints.value(QStringLiteral("suppress-sound")).toBool(), true);
    const Received& b = m_service.received[1];
    // The first call got id 100, and the second show with the same "n1" must pass that id on.
    QCOMPARE(b.replaces, 100u);
    QCOMPARE(b.hints.value(QStringLiteral("suppress-sound")).toBool(), false);
}

void TestDesktopNotifier::noServiceMeansNoNotifier() {
    // A bus without the service: setting up fails instead of waiting.
    QProcess empty;
    empty.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"),
                 QStringLiteral("--print-address=1")});
    QVERIFY(empty.waitForStarted());
    QTRY_VERIFY(empty.canReadLine());
    const QString address = QString::fromUtf8(empty.readLine()).trimmed();
    {
        // The inner scope destroys the notifier before its connection is closed and its bus is
        // ended.
        FreedesktopNotifier notifier(
            QDBusConnection::connectToBus(address, QStringLiteral("empty")));
        std::optional<bool> ready;
        notifier.initialize([&](bool ok) { ready = ok; });
        QTRY_VERIFY_WITH_TIMEOUT(ready.has_value(), 8000);
        QVERIFY(!*ready);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("empty"));
    empty.terminate();
    empty.waitForFinished();
}

QTEST_GUILESS_MAIN(TestDesktopNotifier)
#include "tst_desktop_notifier.moc"
