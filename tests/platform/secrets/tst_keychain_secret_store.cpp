// With ZOLVO_REAL_KEYCHAIN=1 (scripts/test.d/keychain.sh: a private D-Bus session
// with an unlocked gnome-keyring) the secret must round-trip through the keychain.
// Without it, no keychain service is reachable and the secret must not be kept at
// all. In both cases no file under the test's home may hold the secret.
#include "await.h"
#include "platform/secrets/keychain_secret_store.h"

#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using zo::platform::KeychainSecretStore;
using zo::test::await;

namespace {

bool realKeychain() {
    return qEnvironmentVariable("ZOLVO_REAL_KEYCHAIN") == QLatin1String("1");
}

// Every file under dir that contains text.
QStringList filesHolding(const QString& dir, const QByteArray& text) {
    QStringList found;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text)) {
            found << f.fileName();
        }
    }
    return found;
}

} // namespace

class TestKeychainSecretStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void roundTripOrNothingKept();

private:
    QTemporaryDir m_home;
};

void TestKeychainSecretStore::initTestCase() {
    QVERIFY(m_home.isValid());
    if (!realKeychain()) {
        // A clear-text fallback would write below these folders.
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_DATA_HOME", (m_home.path() + QStringLiteral("/data")).toUtf8());
    }
}

void TestKeychainSecretStore::roundTripOrNothingKept() {
    const QString service = QStringLiteral("zolvo-studio-test");
    const QString key = QStringLiteral("session-%1").arg(QCoreApplication::applicationPid());
    const QString secret =
        QStringLiteral("refresh-token-%1-ñ").arg(QDateTime::currentMSecsSinceEpoch());
    KeychainSecretStore store(service);

    const bool kept = await(store.write(key, secret));
    if (realKeychain()) {
        QVERIFY2(kept, qPrintable(store.lastError()));
        QCOMPARE(await(store.read(key)), std::optional<QString>(secret));
        const QString second = secret + QStringLiteral("-2");
        QVERIFY(await(store.write(key, second)));
        QCOMPARE(await(store.read(key)), std::optional<QString>(second));
        QVERIFY(await(store.remove(key)));
        QVERIFY(!await(store.read(key)).has_value());
    } else {
        QVERIFY(!kept);
        QVERIFY(!store.lastError().isEmpty());
        QVERIFY(!await(store.read(key)).has_value());
    }
    const QString home = qEnvironmentVariable("HOME");
    QVERIFY2(filesHolding(home + QStringLiteral("/.config"), secret.toUtf8()).isEmpty(),
             "secret in a file");
    QVERIFY2(filesHolding(m_home.path(), secret.toUtf8()).isEmpty(), "secret in a file");
}

QTEST_GUILESS_MAIN(TestKeychainSecretStore)
#include "tst_keychain_secret_store.moc"
