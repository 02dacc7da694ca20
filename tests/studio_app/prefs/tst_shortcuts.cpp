#include "prefs/shortcuts.h"
#include "prefs/studio_prefs.h"
#include "shell/global_shortcuts.h"

#include <QKeyEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace zo;

// Lets a QTest column and QFETCH carry an optional text. The macro specialises a Qt template, so
// it has to stand at global scope, before the first use of the type in a column.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Stands for whatever has the keyboard focus; records the key presses that reach it.
class KeySink : public QObject {
public:
    // Key codes in order of arrival. press() looks only at the size, while
    // heldShortcutsDoNothing() compares the contents.
    QList<int> received;
    bool event(QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            received << static_cast<QKeyEvent*>(event)->key();
        return QObject::event(event);
    }
};

// Counts what the shortcuts ran.
struct Ran {
    int goLive = 0;
    int endLive = 0;
    int pause = 0;
    int products = 0;
    bool onAir = false;
    bool held = false;

    // The list fills ShortcutActions by position: on-air query, go live, end live, pause,
    // products, held query. The lambdas capture this, so the Ran object must stay at its address
    // and outlive whatever holds them.
    ShortcutActions actions() {
        return {[this] { return onAir; }, [this] { ++goLive; },   [this] { ++endLive; },
                [this] { ++pause; },      [this] { ++products; }, [this] { return held; }};
    }
    // Counts runs only; the two flags are inputs set by the tests and are left out.
    int total() const { return goLive + endLive + pause + products; }
};

// Each member that needs another is declared after it: the settings file lies in dir, prefs works
// on settings, and shortcuts uses prefs and ran. Destruction runs the other way, so shortcuts goes
// first and the directory is removed after the settings are closed.
struct Fixture {
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat};
    StudioPrefs prefs{settings};
    Ran ran;
    // Held by pointer so that a test can destroy the shortcuts early while the rest of the fixture
    // lives on.
    std::unique_ptr<GlobalShortcuts> shortcuts =
        std::make_unique<GlobalShortcuts>(prefs, ran.actions());
    KeySink focus;

    // Delivers one key event as the application would; true when something took it.
    bool press(int key, Qt::KeyboardModifiers modifiers, const QString& text = {},
               bool autoRepeat = false) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text, autoRepeat);
        // The size before sending is the reference: if it is unchanged afterwards, the press was
        // stopped on its way to focus.
        const int before = focus.received.size();
        QCoreApplication::sendEvent(&focus, &event);
        QCoreApplication::processEvents(); // actions run after the key event
        return focus.received.size() == before;
    }
    // Has no result to report, because KeySink records presses only. It also runs the queued
    // events, so an action wrongly started by a release would show in the counters.
    void release(int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyRelease, key, modifiers);
        QCoreApplication::sendEvent(&focus, &event);
        QCoreApplication::processEvents();
    }
};

constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

} // namespace

class TestShortcuts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void describeKey_data();
    void describeKey();
    void combination_data();
    void combination();
    void combinationParts();
    void shortcutsMap();
    void defaultShortcutsRun_data();
    void defaultShortcutsRun();
    void liveEndsWhileOnAir();
    void capsLockStillMatches();
    void modifierPressOrderDoesNotMatter();
    void holdingDownRunsOnce();
    void heldShortcutsDoNothing();
    void unmatchedKeysPassThrough();
    void otherStoredActionIsTakenButRunsNothing();
    void followsChangedPreferences();
    void gonePassesEverythingThrough();
    void claimsItsCombinationsFromToolkitShortcuts();
};

// Rows without a name are modifiers and key 0; they yield an empty optional, not an empty text.
void TestShortcuts::describeKey_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<std::optional<QString>>("name");
    // A typed empty optional, because QTest checks that the value streamed into a row has exactly
    // the column's type; std::nullopt would not match.
    const std::optional<QString> none;
    QTest::newRow("Ctrl") << int(Qt::Key_Control) << none;
    QTest::newRow("Shift") << int(Qt::Key_Shift) << none;
    QTest::newRow("Alt") << int(Qt::Key_Alt) << none;
    QTest::newRow("Meta") << int(Qt::Key_Meta) << none;
    QTest::newRow("AltGr") << int(Qt::Key_AltGr) << none;
    QTest::newRow("no key") << 0 << none;
    QTest::newRow("space") << int(Qt::Key_Space) << std::optional(QStringLiteral("Espacio"));
    QTest::newRow("L") << int(Qt::Key_L) << std::optional(QStringLiteral("L"));
    // The character code of 'l' is 108 while Qt::Key_L is 76, so this row passes only if the name
    // is put into upper case.
    QTest::newRow("lower-case l") << int('l') << std::optional(QStringLiteral("L"));
    QTest::newRow("digit") << int(Qt::Key_7) << std::optional(QStringLiteral("7"));
    QTest::newRow("ñ") << int(Qt::Key_Ntilde) << std::optional(QStringLiteral("Ñ"));
    QTest::newRow("F5") << int(Qt::Key_F5) << std::optional(QStringLiteral("F5"));
    // Return and the keypad's Enter are different key codes that share one name, so a shortcut on
    // either reads the same.
    QTest::newRow("Return") << int(Qt::Key_Return) << std::optional(QStringLiteral("Enter"));
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << std::optional(QStringLiteral("Enter"));
    QTest::newRow("Escape") << int(Qt::Key_Escape) << std::optional(QStringLiteral("Esc"));
}

void TestShortcuts::describeKey() {
    QFETCH(int, key);
    QFETCH(std::optional<QString>, name);
    // The zo:: is needed: inside the class the plain name finds the test slot of the same name
    // first.
    QCOMPARE(zo::describeKey(key), name);
}

void TestShortcuts::combination_data() {
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("key");
    QTest::addColumn<std::optional<QString>>("text");
    QTest::newRow("plain key") << int(Qt::NoModifier) << int(Qt::Key_F5)
                               << std::optional(QStringLiteral("F5"));
    QTest::newRow("Ctrl Shift L") << int(kCtrlShift) << int(Qt::Key_L)
                                  << std::optional(QStringLiteral("Ctrl+Shift+L"));
    QTest::newRow("Alt and Ctrl: Ctrl first")
        << int(Qt::AltModifier | Qt::ControlModifier) << int(Qt::Key_K)
        << std::optional(QStringLiteral("Ctrl+Alt+K"));
    // Flags joined with | carry no order, so the order in the text must come from
    // combinationText() itself: Ctrl, Alt, Shift, Cmd, then the key.
    QTest::newRow("all four in the fixed order")
        << int(Qt::MetaModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier)
        << int(Qt::Key_S) << std::optional(QStringLiteral("Ctrl+Alt+Shift+Cmd+S"));
    QTest::newRow("Cmd alone") << int(Qt::MetaModifier) << int(Qt::Key_L)
                               << std::optional(QStringLiteral("Cmd+L"));
    QTest::newRow("keypad flag ignored")
        << int(Qt::ControlModifier | Qt::KeypadModifier) << int(Qt::Key_5)
        << std::optional(QStringLiteral("Ctrl+5"));
    QTest::newRow("space") << int(Qt::ControlModifier) << int(Qt::Key_Space)
                           << std::optional(QStringLiteral("Ctrl+Espacio"));
    // A press of Ctrl reports Ctrl as both key and modifier. It gives no combination at all,
    // rather than "Ctrl" or "Ctrl+Ctrl".
    QTest::newRow("modifier on its own")
        << int(Qt::ControlModifier) << int(Qt::Key_Control) << std::optional<QString>();
}

void TestShortcuts::combination() {
    QFETCH(int, modifiers);
    QFETCH(int, key);
    QFETCH(std::optional<QString>, text);
    const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(combinationText(event), text);
}

void TestShortcuts::combinationParts() {
    QCOMPARE(zo::combinationParts(QStringLiteral("Ctrl+Shift+L")),
             (QStringList{QStringLiteral("Ctrl"), QStringLiteral("Shift"), QStringLiteral("L")}));
    // An empty text gives an empty list; a plain QString::split() would return one empty part.
    QCOMPARE(zo::combinationParts(QString()), QStringList());
    QCOMPARE(spacedCombination(QStringLiteral("Ctrl+Shift+L")), QStringLiteral("Ctrl + Shift + L"));
}

void TestShortcuts::shortcutsMap() {
    Shortcuts map = Shortcuts::defaults();
    QCOMPARE(map.actionFor(QStringLiteral("Ctrl+Shift+P")), std::optional(Shortcuts::pause));
    QCOMPARE(map.actionFor(QString()), std::optional<QString>());
    // Gives a fourth action the combination that pause already has; set() accepts the clash, and
    // the lookup below settles it.
    map.set(QStringLiteral("zoom"), QStringLiteral("Ctrl+Shift+P"));
    map.set(Shortcuts::live, QStringLiteral("Ctrl+L"));
    // The defaults come first, so a clash resolves to them.
    QCOMPARE(map.actionFor(QStringLiteral("Ctrl+Shift+P")), std::optional(Shortcuts::pause));
    // Setting live again replaces its combination in place, while the new action goes to the end.
    QCOMPARE(map.actions(), (QStringList{QStringLiteral("live"), QStringLiteral("pause"),
                                         QStringLiteral("products"), QStringLiteral("zoom")}));
    // The round trip includes the clash and the extra action, so neither may be lost in the JSON
    // text.
    QCOMPARE(Shortcuts::fromJsonText(map.toJsonText()), map);
}

void TestShortcuts::defaultShortcutsRun_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("goLive");
    QTest::addColumn<int>("pause");
    QTest::addColumn<int>("products");
    QTest::newRow("Ctrl+Shift+L") << int(Qt::Key_L) << 1 << 0 << 0;
    QTest::newRow("Ctrl+Shift+P") << int(Qt::Key_P) << 0 << 1 << 0;
    QTest::newRow("Ctrl+Shift+O") << int(Qt::Key_O) << 0 << 0 << 1;
}

void TestShortcuts::defaultShortcutsRun() {
    QFETCH(int, key);
    QFETCH(int, goLive);
    QFETCH(int, pause);
    QFETCH(int, products);
    Fixture f;
    // The fixture's settings file starts out empty, so the shortcuts in force are the defaults.
    QVERIFY(f.press(key, kCtrlShift));
    QCOMPARE(f.ran.goLive, goLive);
    QCOMPARE(f.ran.pause, pause);
    QCOMPARE(f.ran.products, products);
    QCOMPARE(f.ran.endLive, 0);
}

void TestShortcuts::liveEndsWhileOnAir() {
    Fixture f;
    QVERIFY(f.press(Qt::Key_L, kCtrlShift));
    // The on-air state is asked at each press, so the same combination now ends the broadcast. No
    // release comes between the two presses, yet both run: a second press counts as new unless it
    // is marked as auto-repeat.
    f.ran.onAir = true;
    QVERIFY(f.press(Qt::Key_L, kCtrlShift));
    QCOMPARE(f.ran.goLive, 1);
    QCOMPARE(f.ran.endLive, 1);
}

void TestShortcuts::capsLockStillMatches() {
    Fixture f;
    // Caps Lock with Shift types a lower-case letter; the key is the same.
    QVERIFY(f.press(Qt::Key_L, kCtrlShift, QStringLiteral("l")));
    QVERIFY(f.press(Qt::Key_L, kCtrlShift, QStringLiteral("L")));
    QCOMPARE(f.ran.goLive, 2);
}

void TestShortcuts::modifierPressOrderDoesNotMatter() {
    Fixture f;
    Shortcuts map = f.prefs.shortcuts();
    map.set(Shortcuts::pause, QStringLiteral("Ctrl+Alt+K"));
    // The map is a copy; the change takes effect only when it is handed back here.
    f.prefs.setShortcuts(map);
    const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::AltModifier;

    // Alt, then Ctrl, then K.
    QVERIFY(!f.press(Qt::Key_Alt, Qt::AltModifier));
    // Presses of the modifiers alone pass through to the focus; only the K completes the
    // combination.
    QVERIFY(!f.press(Qt::Key_Control, both));
    QVERIFY(f.press(Qt::Key_K, both));
    f.release(Qt::Key_K, both);
    // Ctrl, then Alt, then K.
    QVERIFY(!f.press(Qt::Key_Control, Qt::ControlModifier));
    QVERIFY(!f.press(Qt::Key_Alt, both));
    QVERIFY(f.press(Qt::Key_K, both));
    QCOMPARE(f.ran.pause, 2);
}

void TestShortcuts::holdingDownRunsOnce() {
    Fixture f;
    QVERIFY(f.press(Qt::Key_P, kCtrlShift));
    // Auto-repeats run nothing and are not taken either: they reach the focus, and the pause count
    // stays at 1.
    for (int i = 0; i < 5; ++i)
        QVERIFY(!f.press(Qt::Key_P, kCtrlShift, QStringLiteral("P"), true));
    f.release(Qt::Key_P, kCtrlShift);
    QCOMPARE(f.ran.pause, 1);
}

void TestShortcuts::heldShortcutsDoNothing() {
    Fixture f;
    f.ran.held = true;
    QVERIFY(!f.press(Qt::Key_L, kCtrlShift));
    QVERIFY(!f.press(Qt::Key_O, kCtrlShift));
    QCOMPARE(f.ran.total(), 0);
    // Held shortcuts also leave the keys alone, so both presses arrive at the focus in order.
    QCOMPARE(f.focus.received, (QList<int>{Qt::Key_L, Qt::Key_O}));
    f.ran.held = false;
    QVERIFY(f.press(Qt::Key_L, kCtrlShift));
    QCOMPARE(f.ran.goLive, 1);
}

void TestShortcuts::unmatchedKeysPassThrough() {
    Fixture f;
    QVERIFY(!f.press(Qt::Key_L, Qt::NoModifier, QStringLiteral("l")));
    QVERIFY(!f.press(Qt::Key_L, Qt::ControlModifier));
    // Modifiers must match exactly: Ctrl+Alt+Shift+L is not Ctrl+Shift+L with something extra.
    QVERIFY(!f.press(Qt::Key_L, Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier));
    QVERIFY(!f.press(Qt::Key_Shift, kCtrlShift));
    QCOMPARE(f.ran.total(), 0);
}

void TestShortcuts::otherStoredActionIsTakenButRunsNothing() {
    Fixture f;
    Shortcuts map = f.prefs.shortcuts();
    map.set(QStringLiteral("zoom"), QStringLiteral("Ctrl+Z"));
    f.prefs.setShortcuts(map);
    // ShortcutActions has no callback for this action, but its combination is in the map, so the
    // key is still kept from the focus.
    QVERIFY(f.press(Qt::Key_Z, Qt::ControlModifier));
    QCOMPARE(f.ran.total(), 0);
}

void TestShortcuts::followsChangedPreferences() {
    Fixture f;
    Shortcuts map = f.prefs.shortcuts();
    map.set(Shortcuts::live, QStringLiteral("Ctrl+F5"));
    f.prefs.setShortcuts(map);
    // The shortcuts object was built before the change and is not rebuilt, so it must pick up the
    // new map and let go of the old combination.
    QVERIFY(!f.press(Qt::Key_L, kCtrlShift));
    QVERIFY(f.press(Qt::Key_F5, Qt::ControlModifier));
    QCOMPARE(f.ran.goLive, 1);
    f.prefs.resetDefaults();
    QVERIFY(f.press(Qt::Key_L, kCtrlShift));
    QCOMPARE(f.ran.goLive, 2);
}

void TestShortcuts::gonePassesEverythingThrough() {
    Fixture f;
    f.shortcuts.reset();
    QVERIFY(!f.press(Qt::Key_L, kCtrlShift));
    QCOMPARE(f.ran.total(), 0);
}

void TestShortcuts::claimsItsCombinationsFromToolkitShortcuts() {
    Fixture f;
    // The toolkit asks whether a combination is wanted as a key press before it lets a menu
    // shortcut have it; a studio shortcut answers yes and runs only on the press itself.
    QKeyEvent mine(QEvent::ShortcutOverride, Qt::Key_L, kCtrlShift);
    // Clears the accepted flag first, so that finding it set afterwards can only come from the
    // handling of the event.
    mine.ignore();
    QCoreApplication::sendEvent(&f.focus, &mine);
    QVERIFY(mine.isAccepted());
    QKeyEvent other(QEvent::ShortcutOverride, Qt::Key_K, kCtrlShift);
    other.ignore();
    QCoreApplication::sendEvent(&f.focus, &other);
    QVERIFY(!other.isAccepted());
    // Actions run after the key event, so the queue is emptied before checking that the question
    // alone ran nothing.
    QCoreApplication::processEvents();
    QCOMPARE(f.ran.total(), 0);
    QVERIFY(f.press(Qt::Key_L, kCtrlShift));
    QCOMPARE(f.ran.goLive, 1);
}

// The moc include that follows is needed because the Q_OBJECT class is defined in this .cpp and
// not in a header.
QTEST_MAIN(TestShortcuts)
#include "tst_shortcuts.moc"
