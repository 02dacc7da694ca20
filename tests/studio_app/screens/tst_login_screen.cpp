/*
 * Exercises the sign-in screen on its own and, for the final renderings, inside the whole
 * StudioApp. init() starts a fixture for each test, and options() swaps the browser for a list, so
 * a followed link ends up in m_opened. Tests type into the real fields or call submit(), then wait
 * for signInFinished before they look at the error, the fields and the session. Market tests start
 * a second fixture with two planes, since the selector does not exist with one.
 */
#include "root/studio_app.h"
#include "screens/login_screen.h"
#include "session_fixture.h"
#include "ui/a11y/accessible.h"
#include "ui/brand/brand.h"
#include "ui/kit/buttons.h"
#include "ui/kit/inputs.h"
#include "ui/theme/fonts.h"
#include "ui/theme/theme_scope.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QtTest>

using namespace zo;

namespace {

// Creates the folder if needed, because QImage::save() fails when the directory is missing.
QString galleryDir() {
    const QString dir =
        qEnvironmentVariable("ZOLVO_BINARY_DIR", QDir::currentPath()) + QStringLiteral("/gallery");
    QDir().mkpath(dir);
    return dir;
}

} // namespace

class TestLoginScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void readyRule_data();
    void readyRule();
    void textsOfTheScreen();
    void marketSelectorOnlyWithTwoPlanes();
    void choosingAMarket();
    void typingEnablesEntrar();
    void wrongPasswordShowsTheMessageAndKeepsTheFields();
    void enterMovesThenSubmits();
    void passwordVisibility();
    void capsLockNotice();
    void siteLinks();
    void sideBySideFrom900();
    void rendersInBothBrandLooks_data();
    void rendersInBothBrandLooks();

private:
    std::unique_ptr<test::SessionFixture> m_fx;
    // Links the screen asked to open, in order; emptied by init() so tests do not see each
    // other's.
    QList<QUrl> m_opened;
    // The callback captures this and appends to m_opened, so the test object must outlive the
    // screen. capsLockProbe stays empty: capsLockNotice() supplies the state through key events
    // instead.
    LoginScreen::Options options() {
        return {.openUrl = [this](const QUrl& url) { m_opened.append(url); }, .capsLockProbe = {}};
    }
};

void TestLoginScreen::initTestCase() {
    QVERIFY(ui::loadFonts().ok());
}

void TestLoginScreen::init() {
    m_fx = std::make_unique<test::SessionFixture>();
    QVERIFY(m_fx->start(false));
    m_opened.clear();
}

void TestLoginScreen::cleanup() {
    m_fx.reset();
}

// Rows around the limits of the rule. Five characters fail and six pass; an address needs an @ but
// nothing more, as "@" alone is enough; six spaces are a valid password, so nothing is trimmed;
// and a running request blocks a form that is otherwise complete.
void TestLoginScreen::readyRule_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("ready");
    QTest::newRow("5 characters") << QStringLiteral("ana@tienda.bo") << QStringLiteral("12345")
                                  << false << false;
    QTest::newRow("6 characters") << QStringLiteral("ana@tienda.bo") << QStringLiteral("123456")
                                  << false << true;
    QTest::newRow("no @") << QStringLiteral("ana.tienda.bo") << QStringLiteral("123456") << false
                          << false;
    QTest::newRow("busy") << QStringLiteral("ana@tienda.bo") << QStringLiteral("123456") << true
                          << false;
    QTest::newRow("spaces count") << QStringLiteral("@") << QStringLiteral("      ") << false
                                  << true;
}

void TestLoginScreen::readyRule() {
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(bool, busy);
    QFETCH(bool, ready);
    QCOMPARE(LoginScreen::isReady(email, password, busy), ready);
}

void TestLoginScreen::textsOfTheScreen() {
    LoginScreen screen(*m_fx->session, options());
    // Wider than the 900 pixels at which the two halves stand side by side, see
    // sideBySideFrom900().
    screen.resize(1200, 800);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    for (const QString& text :
         {QStringLiteral("Transmití en vivo con tu cámara, tu luz y tu sonido."),
          QStringLiteral("Elegí la cámara web o la placa de captura, el micrófono o la interfaz "
                         "de audio, y vendé en vertical u horizontal. Las ofertas, los productos "
                         "y el chat, al costado."),
          QStringLiteral("¿Todavía no tenés tienda? Abrila en zolvo.test"),
          QStringLiteral("Entrá a tu estudio"),
          QStringLiteral("Con la misma cuenta de tu tienda en zolvo.test."),
          QStringLiteral("Correo de tu tienda"), QStringLiteral("Contraseña"),
          QStringLiteral("Entrar"), QStringLiteral("¿Olvidaste tu contraseña?")}) {
        // The text itself is the failure message, so the log tells which one of the list is
        // missing.
        QVERIFY2(ui::findAccessible(&screen, text), qPrintable(text));
    }
    QCOMPARE(screen.emailField()->placeholderText(), QStringLiteral("hola@mitienda.com"));
    QCOMPARE(screen.passwordField()->placeholderText(), QStringLiteral("Tu contraseña"));
    QCOMPARE(screen.passwordField()->echoMode(), QLineEdit::Password);
    // Focus arrives with window activation, some events after the window is exposed, so it is
    // waited for.
    QTRY_VERIFY(screen.emailField()->hasFocus());
    QVERIFY(!screen.error());
}

void TestLoginScreen::marketSelectorOnlyWithTwoPlanes() {
    {
        LoginScreen one(*m_fx->session, options());
        QVERIFY(!one.marketSelector());
    }
    // A separate fixture, because m_fx was started with one plane. It comes before the screen that
    // refers to its session, and is therefore destroyed after it.
    test::SessionFixture two;
    QVERIFY(two.start(false, true));
    LoginScreen screen(*two.session, options());
    QVERIFY(screen.marketSelector());
    QCOMPARE(screen.marketSelector()->value(), QStringLiteral("BO"));
}

void TestLoginScreen::choosingAMarket() {
    test::SessionFixture two;
    QVERIFY(two.start(false, true));
    LoginScreen screen(*two.session, options());
    // Attached before the press, so that the count below covers everything the choice sets off:
    // one change of plane must give exactly one signal.
    QSignalSpy changed(two.session.get(), &ZolvoSession::changed);
    QAccessibleInterface* peru = ui::findAccessible(&screen, QStringLiteral("Perú"));
    QVERIFY(peru && peru->actionInterface());
    peru->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(two.session->plane().code, QStringLiteral("PE"));
    QCOMPARE(changed.size(), 1);
    // The choice is also stored, under the key zolvo.market, and not just held by the running
    // session.
    QCOMPARE(two.session->preferences().text(QStringLiteral("zolvo.market")),
             std::optional<QString>(QStringLiteral("PE")));
    // The links follow the market.
    QVERIFY(ui::findAccessible(&screen, QStringLiteral("¿Olvidaste tu contraseña?")));
}

// The same limit as in readyRule(), reached by typing: after 12345 the button is still off, and
// the sixth character switches it on.
void TestLoginScreen::typingEnablesEntrar() {
    LoginScreen screen(*m_fx->session, options());
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    auto* submit = screen.findChild<ui::ZoPrimaryButton*>(QStringLiteral("submit"));
    QVERIFY(submit);
    QVERIFY(!submit->isEnabled());
    QTest::keyClicks(screen.emailField(), QStringLiteral("ana@tienda.bo"));
    QTest::keyClicks(screen.passwordField(), QStringLiteral("12345"));
    QVERIFY(!submit->isEnabled());
    QTest::keyClicks(screen.passwordField(), QStringLiteral("6"));
    QVERIFY(submit->isEnabled());
}

// A refused sign-in followed by a good one on the same screen. What the user typed must survive
// the refusal exactly, including the blanks around the address, so that only the wrong part needs
// correcting.
void TestLoginScreen::wrongPasswordShowsTheMessageAndKeepsTheFields() {
    LoginScreen screen(*m_fx->session, options());
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    screen.emailField()->setText(QStringLiteral("  ana@tienda.bo "));
    screen.passwordField()->setText(QStringLiteral("otra123"));
    QSignalSpy finished(&screen, &LoginScreen::signInFinished);
    screen.submit();
    // submit() marks the screen busy before it returns. That also makes ready() false, which is
    // the busy row of readyRule_data().
    QVERIFY(screen.busy());
    QVERIFY(!screen.ready());
    // A second submit while one runs does nothing.
    screen.submit();
    QVERIFY(finished.wait());
    QVERIFY(!screen.busy());
    QCOMPARE(screen.error(),
             std::optional<QString>(QStringLiteral("El correo o la contraseña no coinciden.")));
    QVERIFY(ui::findAccessible(&screen, QStringLiteral("El correo o la contraseña no coinciden.")));
    QCOMPARE(screen.emailField()->text(), QStringLiteral("  ana@tienda.bo "));
    QCOMPARE(screen.passwordField()->text(), QStringLiteral("otra123"));
    // Counted after the first attempt has ended: two calls to submit() but one token request, so
    // the second was dropped and not queued.
    QCOMPARE(m_fx->planes.control.count("POST", QStringLiteral("/auth/v1/token")), 1);
    // Success clears the message.
    screen.passwordField()->setText(QStringLiteral("secreto1"));
    screen.submit();
    // wait() returns on the next emission after the call, so the spy of the first attempt serves
    // for this one too.
    QVERIFY(finished.wait());
    QVERIFY(!screen.error());
    QVERIFY(m_fx->session->signedIn());
}

void TestLoginScreen::enterMovesThenSubmits() {
    LoginScreen screen(*m_fx->session, options());
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    // Key focus depends on the window being active, and the hasFocus() check below would otherwise
    // time out.
    screen.activateWindow();
    screen.emailField()->setFocus();
    QTest::keyClicks(screen.emailField(), QStringLiteral("ana@tienda.bo"));
    QTest::keyClick(screen.emailField(), Qt::Key_Return);
    QTRY_VERIFY(screen.passwordField()->hasFocus());
    // Created before Return is pressed, so a quick answer cannot be missed.
    QSignalSpy finished(&screen, &LoginScreen::signInFinished);
    QTest::keyClicks(screen.passwordField(), QStringLiteral("secreto1"));
    QTest::keyClick(screen.passwordField(), Qt::Key_Return);
    QVERIFY(finished.wait());
    QVERIFY(m_fx->session->signedIn());
}

void TestLoginScreen::passwordVisibility() {
    LoginScreen screen(*m_fx->session, options());
    QAction* toggle = nullptr;
    for (QAction* a : screen.passwordField()->actions()) {
        // The toggle has no name to search for, so it is recognised as the action with a tooltip.
        // The text of that tooltip also tells the state: it offers to show while hidden and to
        // hide while shown.
        if (!a->toolTip().isEmpty()) {
            toggle = a;
        }
    }
    QVERIFY(toggle);
    QCOMPARE(toggle->toolTip(), QStringLiteral("Mostrar contraseña"));
    toggle->trigger();
    QVERIFY(screen.passwordShown());
    QCOMPARE(toggle->toolTip(), QStringLiteral("Ocultar contraseña"));
    toggle->trigger();
    QVERIFY(!screen.passwordShown());
}

void TestLoginScreen::capsLockNotice() {
    LoginScreen screen(*m_fx->session, options());
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    screen.activateWindow();
    screen.passwordField()->setFocus();
    QTRY_VERIFY(screen.passwordField()->hasFocus());
    QVERIFY(!screen.capsLockNoticeShown());
    // An upper-case letter without Shift: Caps Lock is on.
    QKeyEvent upper(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("B"));
    // Sent by hand because the event must carry "B" with no Shift modifier. QTest::keyClick() with
    // Key_B and no modifier would produce a small b, which says nothing of Caps Lock being on.
    QCoreApplication::sendEvent(screen.passwordField(), &upper);
    QTRY_VERIFY(screen.capsLockNoticeShown());
    QVERIFY(ui::findAccessible(&screen, QStringLiteral("Bloq Mayús está activado")));
    // Only while the password field has focus.
    screen.emailField()->setFocus();
    QTRY_VERIFY(!screen.capsLockNoticeShown());
    screen.passwordField()->setFocus();
    // The state is remembered while the other field has focus: the notice comes back without
    // another letter being typed.
    QTRY_VERIFY(screen.capsLockNoticeShown());
    // The Caps Lock key turns it off; the key event is not swallowed.
    QTest::keyClick(screen.passwordField(), Qt::Key_CapsLock);
    QTRY_VERIFY(!screen.capsLockNoticeShown());
    // A small c without Shift agrees with Caps Lock being off, so the notice stays away.
    QTest::keyClick(screen.passwordField(), Qt::Key_C, Qt::NoModifier);
    QVERIFY(!screen.capsLockNoticeShown());
}

// Both links lead to the site of the current market, visible as /bo/ in the addresses. They are
// pressed through accessibility, which also proves that the texts can be activated and not merely
// read.
void TestLoginScreen::siteLinks() {
    LoginScreen screen(*m_fx->session, options());
    screen.resize(1200, 800);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    // A failed QVERIFY2 leaves just this lambda, not the test; the press that did not happen then
    // shows up again in the comparison of m_opened.
    auto press = [&](const QString& name) {
        QAccessibleInterface* iface = ui::findAccessible(&screen, name);
        QVERIFY2(iface && iface->actionInterface(), qPrintable(name));
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    };
    press(QStringLiteral("¿Olvidaste tu contraseña?"));
    press(QStringLiteral("¿Todavía no tenés tienda? Abrila en zolvo.test"));
    // The extra parentheses keep the commas of the list from splitting the macro's arguments, as
    // braces do not protect them.
    QCOMPARE(m_opened, (QList<QUrl>{QUrl(QStringLiteral("http://site.test/bo/recuperar")),
                                    QUrl(QStringLiteral("http://site.test/bo/vender"))}));
}

// The limit is inclusive: 900 is side by side, 899 is not. After the second resize the layout is
// awaited, as it may follow with a later event.
void TestLoginScreen::sideBySideFrom900() {
    LoginScreen screen(*m_fx->session, options());
    screen.resize(900, 700);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QVERIFY(screen.sideBySide());
    screen.resize(899, 700);
    QTRY_VERIFY(!screen.sideBySide());
}

// The narrow row, at 760, lies below the limit of 900, so the stacked arrangement is rendered as
// well.
void TestLoginScreen::rendersInBothBrandLooks_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QSize>("size");
    QTest::newRow("light") << false << QSize(1280, 800);
    QTest::newRow("dark") << true << QSize(1280, 800);
    QTest::newRow("light narrow") << false << QSize(760, 1200);
}

void TestLoginScreen::rendersInBothBrandLooks() {
    QFETCH(bool, dark);
    QFETCH(QSize, size);
    // Declared before the app, which is given its address, so it is destroyed after it.
    ui::SystemAppearance appearance;
    appearance.setDark(dark);
    StudioApp app(*m_fx->session, {.gate = {}, .login = options(), .appearance = &appearance});
    app.resize(size);
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    LoginScreen* login = app.loginScreen();
    QVERIFY(login);
    // A wrong password on purpose: the picture then includes the error message.
    login->emailField()->setText(QStringLiteral("ana@tienda.bo"));
    login->passwordField()->setText(QStringLiteral("otra123"));
    QSignalSpy finished(login, &LoginScreen::signInFinished);
    login->submit();
    QVERIFY(finished.wait());
    // Waits out the theme transition with a margin of 50 ms, so the colours sampled below are
    // final and not halfway between two looks.
    QTest::qWait(ui::ThemeScope::kTransitionMs + 50);
    const QImage shot = app.grab().toImage();
    // Holds at a device pixel ratio of 1; with scaling, the grabbed image would have more pixels
    // than the widget.
    QCOMPARE(shot.size(), size);
    QVERIFY(shot.save(galleryDir() + QStringLiteral("/login_screen_%1.png")
                                         .arg(QString::fromLatin1(QTest::currentDataTag())
                                                  .replace(QLatin1Char(' '), QLatin1Char('_')))));
    // The gradient fills the corners: violet, bright in the light look, deep in the dark one.
    const QColor corner = shot.pixelColor(3, 3);
    QVERIFY(corner.blue() > corner.green() + 40);
    // Both sides are booleans, so one line covers both looks: light demands a lightness above 110,
    // dark demands 110 or less.
    QCOMPARE(corner.lightness() > 110, !dark);
}

QTEST_MAIN(TestLoginScreen)
#include "tst_login_screen.moc"
