// The desktop file selector against a file-chooser portal of the test's own on a private bus.
#include "desktop_file_selector.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFileDialog>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

using zolvo::platform::DesktopFileSelector;
using zolvo::platform::FileRequest;
using Mode = DesktopFileSelector::Mode;

// Puts a portal and the selector in one process, on two connections to a dbus-daemon started for
// the run, so that requests and answers really cross a bus. FakePortal records each call in asked,
// exports a Request object at the handle and sends Response at once, a turn later or when the test
// says so. The portal lives for the whole run, so init() resets its settings and cleanup() puts
// its bus name back. The selector, window and m_answers are fresh for each data row. Both sides
// depend on the test's event loop, hence the QTRY macros after each request.
Q_DECLARE_METATYPE(DesktopFileSelector::Mode)

namespace {

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
// This and kClient are names in Qt's own table of connections, not names on the bus.
// connectToBus() files a connection under such a name, and QDBusConnection(name) finds it again
// later.
const QString kServer = QStringLiteral("portal");
const QString kClient = QStringLiteral("client");

// One request the portal was asked, as its Request object at the handle.
class FakeRequest : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")
public:
    // Set when the selector calls Close on the handle. Closing sends no Response here, so a test
    // can still answer a closed request by hand.
    bool closed = false;
public Q_SLOTS:
    void Close() { closed = true; }
};

// A call as the portal received it. The caller is the sender's unique bus name, which answer()
// needs to address the signal, and the handle is the object path that the signal comes from.
struct Asked {
    QString method;
    QString parentWindow;
    QString title;
    QVariantMap options;
    QString caller;
    QString handle;
};

// A filter as it travels: its label and its (kind, pattern) pairs.
using WireFilter = QPair<QString, QList<QPair<uint, QString>>>;

// Unpacks the filters option by hand, since it arrives as a raw QDBusArgument. An option that is
// missing or of another shape gives an empty list, which then fails the caller's comparison.
QList<WireFilter> filtersOf(const QVariant& value) {
    QList<WireFilter> filters;
    // Must stay const: QDBusArgument overloads beginStructure() and its kin, and the const
    // versions read while the others write.
    const auto arg = value.value<QDBusArgument>();
    // The signature reads as an array of structures, each a string and an array of (uint, string)
    // pairs. Checking it first keeps the loops below from reading types that are not there.
    if (arg.currentSignature() != QLatin1String("a(sa(us))"))
        return filters;
    arg.beginArray();
    // atEnd() speaks of the innermost container opened, so each begin needs its matching end
    // before the outer loop asks again. A filter with two patterns takes two inner rounds, then
    // one endArray() and one endStructure().
    while (!arg.atEnd()) {
        WireFilter filter;
        arg.beginStructure();
        arg >> filter.first;
        arg.beginArray();
        while (!arg.atEnd()) {
            QPair<uint, QString> pattern;
            arg.beginStructure();
            arg >> pattern.first >> pattern.second;
            arg.endStructure();
            filter.second.append(pattern);
        }
        arg.endArray();
        arg.endStructure();
        filters.append(filter);
    }
    arg.endArray();
    return filters;
}

// The settings are read when a request comes in, so a test must change them before it asks. The
// public slots are what the bus exports; answer() and ask() are not slots and stay out of reach of
// callers.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")
public:
    explicit FakePortal(QDBusConnection bus)
        : m_bus(std::move(bus)) {}

    // The answer given on the turn after each request; none: the test answers by hand.
    std::optional<uint> response = 0u;
    QStringList uris;
    // Like portals older than the handle_token key: a handle of the portal's own choosing.
    bool ownHandles = false;
    // The answer sent before the reply that names its handle.
    bool answerFirst = false;
    // In order of arrival. Appending may move the elements, so a reference into the list holds
    // only until the next request.
    QList<Asked> asked;
    // Owns the exported Request objects, as registerObject() does not take ownership. They outlive
    // the answer, which lets a test look at closed afterwards.
    std::map<QString, std::unique_ptr<FakeRequest>> requests;

    void answer(const Asked& request, uint code, const QStringList& chosen) {
        // Targeted at the caller's unique name, so the bus delivers it to that one connection
        // instead of broadcasting it.
        QDBusMessage signal = QDBusMessage::createTargetedSignal(
            request.caller, request.handle, QStringLiteral("org.freedesktop.portal.Request"),
            QStringLiteral("Response"));
        // The uris go along whatever the code is, so a cancelled answer can still carry files,
        // which the selector must then ignore.
        signal << code << QVariantMap{{QStringLiteral("uris"), chosen}};
        m_bus.send(signal);
    }

public Q_SLOTS:
    // Qt fills in the trailing QDBusMessage itself; it is not part of the method's signature on
    // the bus. It is the way to learn who called.
    QDBusObjectPath OpenFile(const QString& parentWindow, const QString& title,
                             const QVariantMap& options, const QDBusMessage& message) {
        return ask(QStringLiteral("OpenFile"), parentWindow, title, options, message);
    }
    QDBusObjectPath SaveFile(const QString& parentWindow, const QString& title,
                             const QVariantMap& options, const QDBusMessage& message) {
        return ask(QStringLiteral("SaveFile"), parentWindow, title, options, message);
    }

private:
    QDBusObjectPath ask(const QString& method, const QString& parentWindow, const QString& title,
                        const QVariantMap& options, const QDBusMessage& message) {
        // Builds the handle that a caller can work out beforehand from its own bus name and token.
        // A sender of :1.5 loses the colon and has its dot replaced, giving 1_5, so with token abc
        // the path ends in /request/1_5/abc.
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        // With handles of its own the portal numbers them by the calls recorded so far: r0 for the
        // first after init(), r1 for the next. Such a path has nothing of the token in it.
        const QString handle =
            ownHandles
                ? QStringLiteral("/org/freedesktop/portal/desktop/request/own/r%1")
                      .arg(asked.size())
                : QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender +
                      QLatin1Char('/') + options.value(QStringLiteral("handle_token")).toString();
        const Asked request{method, parentWindow, title, options, message.service(), handle};
        asked.append(request);
        auto object = std::make_unique<FakeRequest>();
        // Exported before the handle is returned, so the object is already there when the caller
        // first learns its path.
        m_bus.registerObject(handle, object.get(), QDBusConnection::ExportAllSlots);
        requests[handle] = std::move(object);
        // Sent from within the call, the signal leaves ahead of the method's reply on the same
        // connection, and the caller sees Response before it has been told the handle.
        if (response && answerFirst) {
            answer(request, *response, uris);
        } else if (response) {
            // Copied now, because the test may change the settings before the timer fires. A delay
            // of zero is enough: the reply goes out when this call returns, before the event loop
            // comes to the timer.
            const uint code = *response;
            const QStringList chosen = uris;
            QTimer::singleShot(0, this,
                               [this, request, code, chosen] { answer(request, code, chosen); });
        }
        return QDBusObjectPath(handle);
    }

    // The connection that the portal is exported on. Sending signals through the same one is what
    // fixes their order relative to the replies.
    QDBusConnection m_bus;
};

} // namespace

class TestFilePortal : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void localPathsOnly_data();
    void localPathsOnly();
    void asksThePortal_data();
    void asksThePortal();
    void answersWhatThePortalChose_data();
    void answersWhatThePortalChose();
    void parentGoneFirstClosesTheDialogAndAnswersNothing();
    void portalGoneMidwayAnswersNothing();
    void withoutThePortalTheToolkitAsks();

private:
    void ask(Mode mode, QWidget* parent, const FileRequest& request);

    QProcess m_daemon;
    QString m_address;
    std::unique_ptr<FakePortal> m_portal;
    std::unique_ptr<DesktopFileSelector> m_selector;
    std::unique_ptr<QWidget> m_window;
    QList<QStringList> m_answers;
};

void TestFilePortal::initTestCase() {
    // With --nofork the daemon remains the very process started here, so terminate() reaches it
    // later. It prints its address on standard output, which is waited for as a whole line.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")});
    QVERIFY2(m_daemon.waitForStarted(), "dbus-daemon is not installed");
    QTRY_VERIFY(m_daemon.canReadLine());
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    QDBusConnection server = QDBusConnection::connectToBus(m_address, kServer);
    QVERIFY(server.isConnected());
    m_portal = std::make_unique<FakePortal>(server);
    // The object is exported before the name is taken, so whoever finds the name on the bus finds
    // the chooser behind it.
    QVERIFY(server.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), m_portal.get(),
                                  QDBusConnection::ExportAllSlots));
    QVERIFY(server.registerService(kPortal));
    // The connection stays open in Qt's table after this temporary goes; init() hands it to each
    // selector by name.
    QVERIFY(QDBusConnection::connectToBus(m_address, kClient).isConnected());
}

void TestFilePortal::cleanupTestCase() {
    // The portal holds a copy of the server connection, so it goes before the connections are
    // closed, and the daemon is stopped last.
    m_portal.reset();
    QDBusConnection::disconnectFromBus(kServer);
    QDBusConnection::disconnectFromBus(kClient);
    m_daemon.terminate();
    m_daemon.waitForFinished();
}

void TestFilePortal::init() {
    // Back to a portal that accepts with no files, so a test that sets nothing still gets an
    // answer, an empty one.
    m_portal->response = 0u;
    m_portal->uris.clear();
    m_portal->ownHandles = false;
    m_portal->answerFirst = false;
    m_portal->asked.clear();
    m_selector = std::make_unique<DesktopFileSelector>(QDBusConnection(kClient));
    m_window = std::make_unique<QWidget>();
    m_window->show();
    m_answers.clear();
}

void TestFilePortal::cleanup() {
    m_window.reset();
    m_selector.reset();
    // Some tests take the portal's name off the bus. Restoring it here and not in those tests
    // covers the case where one fails halfway and returns early.
    if (!QDBusConnection(kServer).interface()->isServiceRegistered(kPortal))
        QVERIFY(QDBusConnection(kServer).registerService(kPortal));
}

void TestFilePortal::ask(Mode mode, QWidget* parent, const FileRequest& request) {
    auto done = [this](const QStringList& paths) { m_answers.append(paths); };
    switch (mode) {
    case Mode::open:
        m_selector->openFile(parent, request, done);
        break;
    case Mode::openMany:
        m_selector->openFiles(parent, request, done);
        break;
    case Mode::save:
        m_selector->saveFile(parent, request, done);
        break;
    }
}

void TestFilePortal::localPathsOnly_data() {
    QTest::addColumn<QStringList>("uris");
    QTest::addColumn<QStringList>("paths");
    QTest::newRow("a local file") << QStringList{QStringLiteral("file:///home/ana/ventas.csv")}
                                  << QStringList{QStringLiteral("/home/ana/ventas.csv")};
    // Percent escapes are decoded as UTF-8: %20 becomes a space and the pair %C3%B1 becomes the
    // single letter ñ.
    QTest::newRow("escaped characters")
        << QStringList{QStringLiteral("file:///home/ana/fotos%20de%20julio/ni%C3%B1a.png")}
        << QStringList{QString::fromUtf8("/home/ana/fotos de julio/niña.png")};
    QTest::newRow("this machine by name")
        << QStringList{QStringLiteral("file://localhost/tmp/a.csv")}
        << QStringList{QStringLiteral("/tmp/a.csv")};
    QTest::newRow("another machine")
        << QStringList{QStringLiteral("file://servidor/tmp/a.csv")} << QStringList();
    // Places that are not local are dropped one by one: of these three only the last has a path
    // here, and it survives the other two.
    QTest::newRow("web and network places")
        << QStringList{QStringLiteral("https://zolvo.com/a.csv"), QStringLiteral("smb://nas/a.csv"),
                       QStringLiteral("file:///tmp/b.csv")}
        << QStringList{QStringLiteral("/tmp/b.csv")};
    // A path without the file scheme is not taken for a URI, even though it would name a local
    // file.
    QTest::newRow("a bare path") << QStringList{QStringLiteral("/tmp/c.csv")} << QStringList();
    QTest::newRow("not a uri") << QStringList{QStringLiteral("file://[zz/x"), QString()}
                               << QStringList();
    QTest::newRow("order kept") << QStringList{QStringLiteral("file:///b"),
                                               QStringLiteral("file:///a")}
                                << QStringList{QStringLiteral("/b"), QStringLiteral("/a")};
}

void TestFilePortal::localPathsOnly() {
    QFETCH(QStringList, uris);
    QFETCH(QStringList, paths);
    QCOMPARE(DesktopFileSelector::localPaths(uris), paths);
}

void TestFilePortal::asksThePortal_data() {
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("method");
    QTest::newRow("open one") << Mode::open << QStringLiteral("OpenFile");
    QTest::newRow("open several") << Mode::openMany << QStringLiteral("OpenFile");
    QTest::newRow("save") << Mode::save << QStringLiteral("SaveFile");
}

void TestFilePortal::asksThePortal() {
    QFETCH(Mode, mode);
    QFETCH(QString, method);
    const FileRequest request{
        tr("Elegir hoja"),
        {{tr("Hojas de cálculo CSV"), {QStringLiteral("*.csv")}},
         {tr("Imágenes"), {QStringLiteral("*.png"), QStringLiteral("*.jpg")}}},
        tr("cierre.csv"),
        QString::fromUtf8("/home/ana/Documentos/año")};
    ask(mode, m_window.get(), request);
    QTRY_COMPARE(m_answers.size(), 1);
    QCOMPARE(m_portal->asked.size(), 1);
    // A reference into the portal's list, so it is not used after the second request below; the
    // token is kept as a copy for that comparison.
    const Asked& asked = m_portal->asked.first();
    QCOMPARE(asked.method, method);
    QCOMPARE(asked.title, tr("Elegir hoja"));
    // Offscreen windows have no name the portal could use.
    QCOMPARE(asked.parentWindow, QString());
    const QVariantMap& options = asked.options;
    const QString token = options.value(QStringLiteral("handle_token")).toString();
    QVERIFY(!token.isEmpty());
    QVERIFY(asked.handle.endsWith(QLatin1Char('/') + token));
    // toBool() gives false for a missing key, so a single choice may either send false or leave
    // the option out.
    QCOMPARE(options.value(QStringLiteral("multiple")).toBool(), mode == Mode::openMany);
    QCOMPARE(options.contains(QStringLiteral("current_name")), mode == Mode::save);
    if (mode == Mode::save)
        QCOMPARE(options.value(QStringLiteral("current_name")).toString(), tr("cierre.csv"));
    // The folder travels as bytes, not as a string: its UTF-8 form, with ñ as c3 b1, and a closing
    // zero byte that has to be part of the array.
    QCOMPARE(options.value(QStringLiteral("current_folder")).toByteArray(),
             QByteArray("/home/ana/Documentos/a\xc3\xb1o") + '\0');
    const QList<WireFilter> expected{
        {tr("Hojas de cálculo CSV"), {{0u, QStringLiteral("*.csv")}}},
        {tr("Imágenes"), {{0u, QStringLiteral("*.png")}, {0u, QStringLiteral("*.jpg")}}}};
    // Both the order of the filters and that of the patterns within each must survive, with kind 0
    // marking a glob pattern.
    QCOMPARE(filtersOf(options.value(QStringLiteral("filters"))), expected);

    // Another request gets a token of its own.
    ask(mode, m_window.get(), request);
    QTRY_COMPARE(m_answers.size(), 2);
    QVERIFY(m_portal->asked.at(1).options.value(QStringLiteral("handle_token")).toString() !=
            token);
}

void TestFilePortal::answersWhatThePortalChose_data() {
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<bool>("ownHandles");
    QTest::addColumn<bool>("answerFirst");
    QTest::addColumn<uint>("response");
    QTest::addColumn<QStringList>("uris");
    QTest::addColumn<QStringList>("paths");
    const QStringList two{QStringLiteral("file:///tmp/a.csv"), QStringLiteral("file:///tmp/b.csv")};
    QTest::newRow("one file") << Mode::open << false << false << 0u
                              << QStringList{QStringLiteral("file:///tmp/a.csv")}
                              << QStringList{QStringLiteral("/tmp/a.csv")};
    QTest::newRow("several files")
        << Mode::openMany << false << false << 0u << two
        << QStringList{QStringLiteral("/tmp/a.csv"), QStringLiteral("/tmp/b.csv")};
    // The portal gives more than was asked for; in a mode for a single file only the first path
    // may come through.
    QTest::newRow("one file asked, two given")
        << Mode::open << false << false << 0u << two << QStringList{QStringLiteral("/tmp/a.csv")};
    QTest::newRow("saved") << Mode::save << false << false << 0u
                           << QStringList{QStringLiteral("file:///tmp/cierre.csv")}
                           << QStringList{QStringLiteral("/tmp/cierre.csv")};
    QTest::newRow("only remote files")
        << Mode::openMany << false << false << 0u << QStringList{QStringLiteral("sftp://nas/a.csv")}
        << QStringList();
    // The codes 1 and 2 come with two valid uris on purpose: the code decides, not the presence of
    // files.
    QTest::newRow("cancelled") << Mode::open << false << false << 1u << two << QStringList();
    QTest::newRow("ended otherwise") << Mode::save << false << false << 2u << two << QStringList();
    QTest::newRow("older portal, handle of its own")
        << Mode::openMany << true << false << 0u << two
        << QStringList{QStringLiteral("/tmp/a.csv"), QStringLiteral("/tmp/b.csv")};
    // The hardest order: the signal comes from a path the selector could not foresee, before the
    // reply naming that path. The answer must not be lost.
    QTest::newRow("older portal, answer before the reply")
        << Mode::openMany << true << true << 0u << two
        << QStringList{QStringLiteral("/tmp/a.csv"), QStringLiteral("/tmp/b.csv")};
    QTest::newRow("cancelled before the reply")
        << Mode::open << false << true << 1u << two << QStringList();
}

void TestFilePortal::answersWhatThePortalChose() {
    QFETCH(Mode, mode);
    QFETCH(bool, ownHandles);
    QFETCH(bool, answerFirst);
    QFETCH(uint, response);
    QFETCH(QStringList, uris);
    QFETCH(QStringList, paths);
    m_portal->ownHandles = ownHandles;
    m_portal->answerFirst = answerFirst;
    m_portal->response = response;
    m_portal->uris = uris;
    ask(mode, m_window.get(), {tr("Elegir hoja"), {}, {}, QStringLiteral("/tmp")});
    QTRY_COMPARE(m_answers.size(), 1);
    QCOMPARE(m_answers.first(), paths);
    // No toolkit dialog besides the portal's, and no second answer.
    QVERIFY(!m_window->findChild<QFileDialog*>());
    // Leaves time for a second answer, which the count above could not have seen yet.
    QTest::qWait(20);
    QCOMPARE(m_answers.size(), 1);
}

void TestFilePortal::parentGoneFirstClosesTheDialogAndAnswersNothing() {
    // No automatic answer, so the request stays open until the test acts.
    m_portal->response.reset();
    auto* page = new QWidget(m_window.get());
    ask(Mode::open, page, {tr("Elegir hoja"), {}, {}, {}});
    QTRY_COMPARE(m_portal->asked.size(), 1);
    const Asked asked = m_portal->asked.first();
    // Safe to look up once the call is recorded: the portal runs on this thread, and its ask() has
    // finished by the time the wait above sees the entry. The map keeps ownership.
    FakeRequest* request = m_portal->requests.at(asked.handle).get();
    delete page;
    QTRY_VERIFY(request->closed);
    // A portal that answers all the same is not heard.
    m_portal->answer(asked, 0u, {QStringLiteral("file:///tmp/a.csv")});
    QTest::qWait(50);
    QVERIFY(m_answers.isEmpty());
}

void TestFilePortal::portalGoneMidwayAnswersNothing() {
    m_portal->response.reset();
    ask(Mode::openMany, m_window.get(), {tr("Elegir hoja"), {}, {}, {}});
    QTRY_COMPARE(m_portal->asked.size(), 1);
    QVERIFY(m_answers.isEmpty());
    // Only the name goes; the connection and the daemon stay up. The loss of the name alone must
    // end the request, with the same empty list as a cancellation.
    QVERIFY(QDBusConnection(kServer).unregisterService(kPortal));
    QTRY_COMPARE(m_answers.size(), 1);
    QCOMPARE(m_answers.first(), QStringList());
}

void TestFilePortal::withoutThePortalTheToolkitAsks() {
    QVERIFY(QDBusConnection(kServer).unregisterService(kPortal));
    ask(Mode::save, m_window.get(), {tr("Guardar resumen"), {}, tr("resumen.csv"), {}});
    QFileDialog* dialog = nullptr;
    // The dialog may appear only after the event loop has run, so the lookup is repeated, and the
    // assignment inside the macro keeps the pointer for the checks below.
    QTRY_VERIFY((dialog = m_window->findChild<QFileDialog*>()));
    QCOMPARE(dialog->windowTitle(), tr("Guardar resumen"));
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    // Nothing was recorded, so the toolkit's dialog came instead of a portal request and not after
    // one.
    QVERIFY(m_portal->asked.isEmpty());
    dialog->reject();
    QTRY_COMPARE(m_answers.size(), 1);
    QCOMPARE(m_answers.first(), QStringList());
}

QTEST_MAIN(TestFilePortal)
#include "tst_file_portal.moc"
