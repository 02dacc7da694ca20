/*
 * Shows the missing-configuration notice on its own and checks it through its static texts, its
 * accessibility tree and the pixels of a grab. The widget needs no session or configuration, so
 * the test builds it directly and waits until its window is exposed before looking at it.
 */
#include "root/missing_config_app.h"

#include "ui/a11y/accessible.h"
#include "ui/theme/fonts.h"

#include <QApplication>
#include <QDir>
#include <QtTest>

class TestMissingConfigApp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(zo::ui::loadFonts().ok()); }

    void showsTheNoticeWithItsTexts() {
        zo::MissingConfigApp app;
        app.resize(1100, 720);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));

        QCOMPARE(zo::MissingConfigApp::title(), QStringLiteral("Falta la configuración de Zolvo"));
        QVERIFY(zo::MissingConfigApp::body().startsWith(
            QStringLiteral("Esta copia se compiló sin las direcciones de los planos de datos. ")));
        QVERIFY(zo::MissingConfigApp::body().contains(QStringLiteral("config/public.json")));
        QVERIFY(zo::ui::findAccessible(&app, QStringLiteral("Falta la configuración de Zolvo")));
        QVERIFY(zo::ui::findAccessible(&app, zo::MissingConfigApp::body()));

        // No actions: nothing on the screen can be pressed.
        const auto tree = zo::ui::accessibleTree(&app);
        for (QAccessibleInterface* iface : tree) {
            if (QAccessibleActionInterface* a = iface->actionInterface())
                QVERIFY2(!a->actionNames().contains(QAccessibleActionInterface::pressAction()),
                         qPrintable(iface->text(QAccessible::Name)));
        }

        const QImage shot = app.grab().toImage();
        // A grab is measured in device pixels, so this also requires a scale factor of 1, on which
        // the fixed coordinates below depend.
        QCOMPARE(shot.size(), QSize(1100, 720));
        const QString dir = qEnvironmentVariable("ZOLVO_BINARY_DIR", QDir::currentPath()) +
                            QStringLiteral("/gallery");
        QDir().mkpath(dir);
        QVERIFY(shot.save(dir + QStringLiteral("/missing_config_app.png")));
        // The page colour fills the corners; the notice (tile, title, body) is drawn in the middle.
        const QColor page = QColor::fromRgba(0xFFF7F6FC);
        QCOMPARE(shot.pixelColor(5, 5), page);
        // The sampled box is centred in the window. Taking every second pixel gives 210 rows of
        // 300 samples, 63000 in all, and more than 2000 of them, about 3%, must differ from the
        // page colour.
        int inked = 0;
        for (int y = 150; y < 570; y += 2) {
            for (int x = 250; x < 850; x += 2)
                inked += shot.pixelColor(x, y) != page;
        }
        QVERIFY2(inked > 2000, qPrintable(QString::number(inked)));
    }
};

QTEST_MAIN(TestMissingConfigApp)
#include "tst_missing_config_app.moc"
