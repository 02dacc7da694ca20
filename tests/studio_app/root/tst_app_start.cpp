// The application's start: the missing-configuration notice with nothing else created, or
// the session and the sign-in root.
#include "platform/secrets/memory_secret_store.h"
#include "root/app_start.h"
#include "root/missing_config_app.h"
#include "screens/login_screen.h"
#include "ui/a11y/accessible.h"

#include <QTest>

using namespace zo;

namespace {

ZolvoConfig configWith(QList<CountryPlane> planes) {
    ZolvoConfig::Fields f;
    // Nothing listens here: the root must come up without reaching the backend.
    f.controlUrl = QStringLiteral("http://127.0.0.1:9");
    f.anonKey = QStringLiteral("anon");
    f.siteUrl = QStringLiteral("http://127.0.0.1:9");
    f.siteDomain = QStringLiteral("zolvo.test");
    f.planes = std::move(planes);
    return ZolvoConfig(f);
}

} // namespace

class TestAppStart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void withoutPlanesOnlyTheNotice();
    void withAPlaneTheSessionAndTheSignInScreen();
};

void TestAppStart::withoutPlanesOnlyTheNotice() {
    ApplicationRoot root;
    bool servicesMade = false;
    AppStartOptions options;
    options.config = configWith({});
    options.services = [&] {
        servicesMade = true;
        return SessionServices{};
    };
    startApplication(&root, std::move(options));
    QTRY_VERIFY(root.screen());
    QVERIFY(qobject_cast<MissingConfigApp*>(root.screen()));
    QVERIFY(!servicesMade);
    QVERIFY(!root.session());
    QVERIFY(ui::findAccessible(&root, QStringLiteral("Falta la configuración de Zolvo")));
    // Dates everywhere are Spanish from the start, and so are the toolkit's own texts.
    QCOMPARE(QLocale().language(), QLocale::Spanish);
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
}

void TestAppStart::withAPlaneTheSessionAndTheSignInScreen() {
    auto root = std::make_unique<ApplicationRoot>();
    AppStartOptions options;
    options.config = configWith({CountryPlane{QStringLiteral("BO"), QStringLiteral("Bolivia"),
                                              QStringLiteral("http://127.0.0.1:9"),
                                              QStringLiteral("bo-key"), QStringLiteral("BOB")}});
    options.services = [] {
        SessionServices services;
        services.preferences = std::make_unique<platform::MemoryPrefsStore>();
        services.secrets = std::make_unique<platform::MemorySecretStore>();
        return services;
    };
    startApplication(root.get(), std::move(options));
    QTRY_VERIFY(root->screen());
    QVERIFY(qobject_cast<StudioApp*>(root->screen()));
    QVERIFY(root->session());
    QVERIFY(!root->session()->signedIn());
    QTRY_VERIFY(root->findChild<LoginScreen*>());
    // The root goes before the session it reads.
    root.reset();
}

QTEST_MAIN(TestAppStart)
#include "tst_app_start.moc"
