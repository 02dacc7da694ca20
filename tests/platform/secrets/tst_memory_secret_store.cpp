/*
 * Checks that the in-memory secret store returns the last secret written under a key, forgets it
 * on removal, and refuses to keep anything while it is set unavailable.
 */
#include "await.h"
#include "platform/secrets/memory_secret_store.h"

#include <QTest>

using zo::platform::MemorySecretStore;
using zo::test::await;

class TestMemorySecretStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keepsAndForgets();
    void unavailableKeepsNothing();
};

void TestMemorySecretStore::keepsAndForgets() {
    MemorySecretStore store;
    QVERIFY(!await(store.read(QStringLiteral("k"))).has_value());
    QVERIFY(await(store.write(QStringLiteral("k"), QStringLiteral("s1"))));
    QVERIFY(await(store.write(QStringLiteral("k"), QStringLiteral("s2"))));
    // The second write replaces the first under the same key. Dereferencing without a check relies
    // on both writes having succeeded above.
    QCOMPARE(*await(store.read(QStringLiteral("k"))), QStringLiteral("s2"));
    QVERIFY(await(store.remove(QStringLiteral("k"))));
    QVERIFY(!await(store.read(QStringLiteral("k"))).has_value());
}

void TestMemorySecretStore::unavailableKeepsNothing() {
    MemorySecretStore store;
    store.setAvailable(false);
    QVERIFY(!await(store.write(QStringLiteral("k"), QStringLiteral("s"))));
    // A refused write must leave no trace inside the store either.
    QVERIFY(store.secrets().isEmpty());
    QVERIFY(!await(store.read(QStringLiteral("k"))).has_value());
}

QTEST_GUILESS_MAIN(TestMemorySecretStore)
#include "tst_memory_secret_store.moc"
