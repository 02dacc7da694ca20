// Connectivity: the toolkit's reachability in our terms, the real service on whatever this
// system offers, and the fake the application's tests use.
#include "fake_connectivity.h"
#include "network_connectivity.h"

#include <QNetworkInformation>
#include <QTest>

using namespace zolvo::platform;
using R = QNetworkInformation::Reachability;

// Lets Reach be stored in a QVariant, which the data columns and QFETCH need. It has to stand
// outside any namespace and before the first use.
Q_DECLARE_METATYPE(zolvo::platform::Reach)

class TestConnectivity : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fromTheToolkit_data();
    void fromTheToolkit();
    void theRealServiceAnswers();
    void theFakeAnnouncesRealChanges();
};

void TestConnectivity::fromTheToolkit_data() {
    QTest::addColumn<int>("toolkit");
    QTest::addColumn<Reach>("reach");
    QTest::newRow("unknown") << int(R::Unknown) << Reach::unknown;
    QTest::newRow("disconnected") << int(R::Disconnected) << Reach::offline;
    QTest::newRow("local") << int(R::Local) << Reach::local;
    // Local and Site both become local, so five toolkit values map to four of ours.
    QTest::newRow("site") << int(R::Site) << Reach::local;
    QTest::newRow("online") << int(R::Online) << Reach::online;
}

void TestConnectivity::fromTheToolkit() {
    // The toolkit value travels as an int because that is what reachFromToolkit takes.
    QFETCH(int, toolkit);
    QFETCH(Reach, reach);
    QCOMPARE(reachFromToolkit(toolkit), reach);
}

void TestConnectivity::theRealServiceAnswers() {
    // Build machines may have no network manager: then the reach is unknown.
    NetworkConnectivity connectivity;
    // The callback does nothing; the test only shows that watching and unwatching work with or
    // without a backend.
    const int id = connectivity.watch([](Reach) {});
    // Without a loaded backend QNetworkInformation::instance() is null, so it is dereferenced only
    // in the other branch.
    if (!connectivity.hasBackend())
        QCOMPARE(connectivity.reach(), Reach::unknown);
    else
        QCOMPARE(connectivity.reach(),
                 reachFromToolkit(int(QNetworkInformation::instance()->reachability())));
    connectivity.unwatch(id);
    // A second one shares the toolkit's backend.
    NetworkConnectivity again;
    QCOMPARE(again.hasBackend(), connectivity.hasBackend());
}

// Starting online, a second online is silent, then offline and online are heard. After unwatch the
// change to local still updates reach, but nobody hears it.
void TestConnectivity::theFakeAnnouncesRealChanges() {
    FakeConnectivity connectivity(Reach::online);
    QList<Reach> heard;
    const int id = connectivity.watch([&heard](Reach r) { heard << r; });
    connectivity.set(Reach::online);
    connectivity.set(Reach::offline);
    connectivity.set(Reach::online);
    connectivity.unwatch(id);
    connectivity.set(Reach::local);
    QCOMPARE(heard, (QList<Reach>{Reach::offline, Reach::online}));
    QCOMPARE(connectivity.reach(), Reach::local);
    QVERIFY(!connectivity.watched());
}

QTEST_GUILESS_MAIN(TestConnectivity)
#include "tst_connectivity.moc"
