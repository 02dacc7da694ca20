/*
 * Checks how projectFor() picks the application library, the assets and the ICU data from the
 * folder the program is in. The first test builds small trees of empty files in a temporary folder
 * and compares the chosen paths; the second checks, without touching the disk, where the installed
 * folder macros lead from /usr/bin.
 */
#include "linux/host_layout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zo::host;

namespace {

// A failed QVERIFY here marks the test as failed but returns only from this helper, so the caller
// goes on.
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// The installed folders are given relative to bin/ and lead out of it, so the expected path is
// cleaned of ".." before it is compared.
QString under(const QTemporaryDir& root, const QString& relative) {
    return QDir::cleanPath(root.path() + QLatin1Char('/') + relative);
}

} // namespace

class TstHostLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void findsTheApplication_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("library");
        QTest::addColumn<QString>("assets");
        const QString app = QStringLiteral("bin/" ZOLVO_INSTALLED_APP_DIR "/libapp.so");
        const QString assets = QStringLiteral("bin/" ZOLVO_INSTALLED_ASSET_DIR);
        QTest::newRow("build tree")
            << QStringList{QStringLiteral("bin/data/libapp.so"),
                           QStringLiteral("bin/data/assets/fonts/a.ttf")}
            << QStringLiteral("bin/data/libapp.so") << QStringLiteral("bin/data/assets");
        QTest::newRow("installed")
            << QStringList{app, assets + QStringLiteral("/fonts/a.ttf")} << app << assets;
        // An installed program is looked for where the installation puts it; the engine
        // reports what is missing.
        QTest::newRow("nothing") << QStringList{} << app << assets;
        // The assets alone do not make a build tree: without the library both paths fall back to
        // the installed ones.
        QTest::newRow("build tree without its library")
            << QStringList{QStringLiteral("bin/data/assets/fonts/a.ttf")} << app << assets;
    }

    void findsTheApplication() {
        QFETCH(QStringList, files);
        QFETCH(QString, library);
        QFETCH(QString, assets);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        // The "nothing" row creates no files, so bin/ has to be made here.
        QDir().mkpath(root.path() + QStringLiteral("/bin"));
        for (const QString& file : files)
            touch(root.path() + QLatin1Char('/') + file);

        const HostProject project =
            projectFor(std::filesystem::path(root.path().toStdString()) / "bin");
        QCOMPARE(QString::fromStdString(project.appLibraryPath), under(root, library));
        QCOMPARE(QString::fromStdString(project.assetsPath), under(root, assets));
        // Only the folder is compared: the ICU data sits next to the library, whatever its file
        // name.
        QCOMPARE(QFileInfo(QString::fromStdString(project.icuDataPath)).path(),
                 QFileInfo(under(root, library)).path());
    }

    void installedFoldersFollowTheStandardLayout() {
        // Program in bin/, application in a private folder under lib/, assets under share/.
        const QString app = QDir::cleanPath(QStringLiteral("/usr/bin/" ZOLVO_INSTALLED_APP_DIR));
        const QString assets =
            QDir::cleanPath(QStringLiteral("/usr/bin/" ZOLVO_INSTALLED_ASSET_DIR));
        // No slash after lib, so that folders such as /usr/lib64 fit too.
        QVERIFY2(app.startsWith(QStringLiteral("/usr/lib")) &&
                     app.endsWith(QStringLiteral("/zolvo-studio")),
                 qPrintable(app));
        QCOMPARE(assets, QStringLiteral("/usr/share/zolvo-studio/assets"));
    }
};

QTEST_GUILESS_MAIN(TstHostLayout)
#include "tst_host_layout.moc"
