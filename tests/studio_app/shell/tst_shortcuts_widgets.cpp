#include "prefs/studio_prefs.h"
#include "shell/global_shortcuts.h"

#include <QAction>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

using namespace zo;

// Real widgets and real key delivery: window first, then the focused text field.
class TestShortcutsWidgets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shortcutWinsOverFocusedTextField();
};

void TestShortcutsWidgets::shortcutWinsOverFocusedTextField() {
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
    StudioPrefs prefs(settings);
    int goLive = 0;
    int products = 0;
    ShortcutActions actions;
    actions.goLive = [&] { ++goLive; };
    actions.toggleProductCard = [&] { ++products; };
    GlobalShortcuts shortcuts(prefs, actions);

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    layout->addWidget(field);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());

    QTest::keyClicks(field, QStringLiteral("hola"));
    QTest::keyClick(field, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(field, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE(goLive, 1);
    QTRY_COMPARE(products, 1);
    // The field typed its own text and never saw the shortcuts.
    QCOMPARE(field->text(), QStringLiteral("hola"));

    // Through the window system, as a real keyboard: the window sees the press first, then
    // the focused field; the shortcut still runs once.
    QWindow* handle = window.windowHandle();
    QTest::keyClick(handle, Qt::Key_X);
    QTest::keyClick(handle, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE(goLive, 2);
    QTest::qWait(20);
    QCOMPARE(goLive, 2);
    QCOMPARE(field->text(), QStringLiteral("holax"));

    // A toolkit shortcut on the same combination does not take it away.
    QAction menuEntry(QStringLiteral("Otra cosa"), &window);
    menuEntry.setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+L")));
    window.addAction(&menuEntry);
    int triggered = 0;
    connect(&menuEntry, &QAction::triggered, this, [&] { ++triggered; });
    QTest::keyClick(handle, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE(goLive, 3);
    QCOMPARE(triggered, 0);
    // Other combinations still reach it.
    menuEntry.setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+K")));
    QTest::keyClick(handle, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE(triggered, 1);
    QCOMPARE(goLive, 3);
}

QTEST_MAIN(TestShortcutsWidgets)
#include "tst_shortcuts_widgets.moc"
