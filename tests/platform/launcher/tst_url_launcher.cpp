/*
 * Checks with a table of addresses that UrlLauncher::isWebAddress accepts http and https addresses
 * with a host and refuses the rest.
 */
#include "url_launcher.h"

#include <QTest>

using zolvo::platform::UrlLauncher;

class TestUrlLauncher : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onlyWebAddressesAreOpened_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("web");
        QTest::newRow("store page") << QStringLiteral("https://zolvo.com/bo/vender") << true;
        QTest::newRow("plain http")
            << QStringLiteral("http://127.0.0.1:54322/bo/recuperar") << true;
        // QUrl turns the scheme into lower case when it parses, so capitals must not matter.
        QTest::newRow("upper-case scheme") << QStringLiteral("HTTPS://zolvo.com/p/x") << true;
        QTest::newRow("local file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("another program's scheme") << QStringLiteral("ms-settings:privacy") << false;
        QTest::newRow("script") << QStringLiteral("javascript:alert(1)") << false;
        // The third slash starts the path and leaves the host empty, so a good scheme alone is not
        // enough.
        QTest::newRow("no host") << QStringLiteral("https:///x") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void onlyWebAddressesAreOpened() {
        QFETCH(QString, url);
        QFETCH(bool, web);
        QCOMPARE(UrlLauncher::isWebAddress(QUrl(url)), web);
    }
};

// The check is a static call that needs no event loop, so no application object is created.
QTEST_APPLESS_MAIN(TestUrlLauncher)
#include "tst_url_launcher.moc"
