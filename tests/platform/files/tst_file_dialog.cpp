// The desktop file selector without a portal: the toolkit's dialog over the parent, answered
// through its signals.
#include "desktop_file_selector.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

using zolvo::platform::DesktopFileSelector;
using zolvo::platform::FileRequest;
using Mode = DesktopFileSelector::Mode;

// Drives the toolkit's QFileDialog from code, through a DesktopFileSelector whose bus connection
// leads nowhere. A test asks through ask(), finds the dialog with dialogOf(), accepts, rejects or
// destroys it, and then reads m_answers, where the callback appends one list per answer. Answers
// may arrive on a later turn of the event loop, so the checks poll for them with the QTRY macros.
// The fixture is rebuilt for each test and data row, so the count in m_answers belongs to one
// request. Cancelling must give one empty list; a parent destroyed first must give no answer at
// all.
Q_DECLARE_METATYPE(DesktopFileSelector::Mode)

class TestFileDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void answersTheChosenFiles_data();
    void answersTheChosenFiles();
    void cancelledAnswersNothing_data();
    void cancelledAnswersNothing();
    void parentGoneFirstAnswersNothing();
    void withoutParentTheDialogStandsAlone();

private:
    // Asks in `mode` over `parent`; every answer lands in m_answers.
    void ask(Mode mode, QWidget* parent, const FileRequest& request);
    // Null when no dialog is open, which the tests also use to see that it has gone.
    QFileDialog* dialogOf(QWidget* parent) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DesktopFileSelector> m_selector;
    std::unique_ptr<QWidget> m_window;
    QList<QStringList> m_answers;
};

// Qt Test runs this before each data row too. The three files must exist because the open modes
// accept existing files only.
void TestFileDialog::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    for (const char* name : {"ventas.csv", "stock.csv", "notas.txt"}) {
        QFile file(m_dir->filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // A connection that never reached a bus: no portal to ask.
    m_selector =
        std::make_unique<DesktopFileSelector>(QDBusConnection(QStringLiteral("zolvo-no-bus")));
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 600);
    m_window->show();
    m_answers.clear();
}

// The window goes first, taking any dialog still parented to it along while the selector and the
// directory still exist. The directory goes last, as an open dialog may be showing it.
void TestFileDialog::cleanup() {
    m_window.reset();
    m_selector.reset();
    m_dir.reset();
}

// The callback captures this fixture and appends rather than assigns, so a second answer to one
// request shows up as a size of 2 instead of overwriting the first.
void TestFileDialog::ask(Mode mode, QWidget* parent, const FileRequest& request) {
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

QFileDialog* TestFileDialog::dialogOf(QWidget* parent) const {
    if (parent)
        return parent->findChild<QFileDialog*>();
    // A dialog without a parent can be reached only through the application's list of windows. The
    // scan takes the first QFileDialog it meets, so it is meaningful only while no other one is
    // open.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(w))
            return dialog;
    }
    return nullptr;
}

void TestFileDialog::answersTheChosenFiles_data() {
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QFileDialog::AcceptMode>("acceptMode");
    QTest::addColumn<QFileDialog::FileMode>("fileMode");
    QTest::newRow("open one") << Mode::open << QStringLiteral("ventas.csv")
                              << QStringList{QStringLiteral("ventas.csv")}
                              << QFileDialog::AcceptOpen << QFileDialog::ExistingFile;
    // Several names are typed the way the dialog's name field takes them: each in double quotes,
    // separated by a space.
    QTest::newRow("open several") << Mode::openMany
                                  << QStringLiteral("\"ventas.csv\" \"stock.csv\"")
                                  << QStringList{QStringLiteral("ventas.csv"),
                                                 QStringLiteral("stock.csv")}
                                  << QFileDialog::AcceptOpen << QFileDialog::ExistingFiles;
    // The first type's extension goes on a name typed without one.
    QTest::newRow("save new") << Mode::save << QStringLiteral("resumen")
                              << QStringList{QStringLiteral("resumen.csv")}
                              << QFileDialog::AcceptSave << QFileDialog::AnyFile;
    QTest::newRow("save with its extension")
        << Mode::save << QStringLiteral("cierre.csv") << QStringList{QStringLiteral("cierre.csv")}
        << QFileDialog::AcceptSave << QFileDialog::AnyFile;
}

void TestFileDialog::answersTheChosenFiles() {
    QFETCH(Mode, mode);
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    QFETCH(QFileDialog::AcceptMode, acceptMode);
    QFETCH(QFileDialog::FileMode, fileMode);
    const FileRequest request{tr("Elegir hoja"),
                              {{tr("Hojas de cálculo CSV"), {QStringLiteral("*.csv")}},
                               {tr("Texto"), {QStringLiteral("*.txt"), QStringLiteral("*.text")}}},
                              tr("resumen"),
                              m_dir->path()};
    // The request goes out with two types, a suggested name and a folder in every mode; the checks
    // below show what each mode makes of them.
    ask(mode, m_window.get(), request);
    QFileDialog* dialog = dialogOf(m_window.get());
    QVERIFY(dialog);
    // Shown over the window without blocking: the test goes on while it is open.
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    QCOMPARE(dialog->windowTitle(), tr("Elegir hoja"));
    QCOMPARE(dialog->acceptMode(), acceptMode);
    QCOMPARE(dialog->fileMode(), fileMode);
    // Compared as canonical paths, since the temporary directory may be reached through a symbolic
    // link and the two spellings would then differ.
    QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(m_dir->path()).canonicalPath());
    QCOMPARE(dialog->nameFilters(),
             (QStringList{tr("Hojas de cálculo CSV") + QStringLiteral(" (*.csv)"),
                          tr("Texto") + QStringLiteral(" (*.txt *.text)")}));
    // fileNameEdit is the object name of the name field inside Qt's own widget dialog. A native
    // dialog would have no such child and the lookup would give null.
    if (mode == Mode::save)
        QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(),
                 tr("resumen"));
    // Nothing may be answered while the dialog is merely open; without this check an answer given
    // too early would pass for the one that accept() brings.
    QVERIFY(m_answers.isEmpty());

    // selectFile() takes a single name, so the quoted list has to be written into the name field
    // itself.
    if (mode == Mode::openMany)
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(typed);
    else
        dialog->selectFile(typed);
    // QFileDialog narrows accept() to protected, while QDialog has it public. The cast gets past
    // that, and the virtual call still runs QFileDialog's own handling of the typed name.
    static_cast<QDialog*>(dialog)->accept(); // the OK button
    QTRY_COMPARE(m_answers.size(), 1);
    QStringList want;
    for (const QString& name : expected)
        want << QDir(m_dir->path()).filePath(name);
    QStringList got = m_answers.first();
    for (QString& path : got)
        path = QFileInfo(path).absoluteFilePath();
    // Compared as sets because the order of several chosen files is not part of what is promised
    // here.
    QCOMPARE(QSet<QString>(got.begin(), got.end()), QSet<QString>(want.begin(), want.end()));
    // Answered once, and the dialog goes.
    QTRY_VERIFY(!dialogOf(m_window.get()));
    QCOMPARE(m_answers.size(), 1);
}

void TestFileDialog::cancelledAnswersNothing_data() {
    QTest::addColumn<Mode>("mode");
    QTest::newRow("open one") << Mode::open;
    QTest::newRow("open several") << Mode::openMany;
    QTest::newRow("save") << Mode::save;
}

void TestFileDialog::cancelledAnswersNothing() {
    QFETCH(Mode, mode);
    ask(mode, m_window.get(), {tr("Elegir hoja"), {}, {}, m_dir->path()});
    QFileDialog* dialog = dialogOf(m_window.get());
    QVERIFY(dialog);
    // A file is selected before the rejection, so the empty answer shows that cancelling drops a
    // choice already made and not just that nothing was picked.
    dialog->selectFile(QStringLiteral("ventas.csv"));
    dialog->reject();
    QTRY_COMPARE(m_answers.size(), 1);
    QCOMPARE(m_answers.first(), QStringList());
    QTRY_VERIFY(!dialogOf(m_window.get()));
    QCOMPARE(m_answers.size(), 1);
}

void TestFileDialog::parentGoneFirstAnswersNothing() {
    // The dialog hangs from a child widget, so its parent can be destroyed while the window itself
    // lives on.
    auto* page = new QWidget(m_window.get());
    ask(Mode::open, page, {tr("Elegir hoja"), {}, {}, m_dir->path()});
    // A QPointer turns null when the dialog is destroyed, which makes the check after the deletion
    // valid; a plain pointer would dangle.
    QPointer<QFileDialog> dialog = dialogOf(page);
    QVERIFY(dialog);
    delete page;
    QVERIFY(!dialog);
    // An absent answer cannot be polled for, so the event loop runs for 50 ms to let a late one
    // arrive before the list is checked.
    QTest::qWait(50);
    QVERIFY(m_answers.isEmpty());
}

void TestFileDialog::withoutParentTheDialogStandsAlone() {
    ask(Mode::open, nullptr, {QString(), {}, {}, m_dir->path()});
    QFileDialog* dialog = dialogOf(nullptr);
    QVERIFY(dialog);
    QVERIFY(!dialog->parentWidget());
    // The request carries no title, so the selector's own one for opening a file must appear.
    QCOMPARE(dialog->windowTitle(), tr("Abrir archivo"));
    dialog->selectFile(QStringLiteral("notas.txt"));
    static_cast<QDialog*>(dialog)->accept(); // the OK button
    QTRY_COMPARE(m_answers.size(), 1);
    // value(0) gives an empty string for an empty list, so a missing path fails the comparison
    // instead of reading past the end.
    QCOMPARE(QFileInfo(m_answers.first().value(0)).fileName(), QStringLiteral("notas.txt"));
    QTRY_VERIFY(!dialogOf(nullptr));
}

QTEST_MAIN(TestFileDialog)
#include "tst_file_dialog.moc"
