// The shared live actions through the studio hub against a real zolvo_devserver and a real
// livekit-server on loopback, with the virtual devices: what is missing, the rules gate, going
// on air and ending with its confirmation; then the shell on air: its status pill, its
// shortcuts, the offers badge and the sign-out it refuses.
#include "hub_fixture.h"
#include "studio_fixture.h"

#include "hosted/errors.h"
#include "shell/live_actions.h"
#include "shell/live_status_pill.h"
#include "shell/studio_hub.h"
#include "shell/studio_shell.h"
#include "system/network_monitor.h"
#include "ui/a11y/accessible.h"
#include "ui/format/describe_error.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/feedback.h"
#include "ui/kit/kit_scope.h"
#include "ui/theme/fonts.h"

#include <QApplication>
#include <QJsonArray>
#include <QTest>

using namespace zo;
using zo::test::await;

namespace {

// What a screen running the actions saw and answered.
struct Screen {
    QStringList errors;
    QStringList notices;
    int rulesAsked = 0;
    int confirmsAsked = 0;
    bool acceptRules = true;
    // Answers yes without accepting on the server, which then refuses the start.
    bool acceptLocallyOnly = false;
    // From this ask on the rules cannot be read (no connection); 0: never.
    int unreachableFrom = 0;
    bool confirm = true;
};

ui::StudioDialog* openDialog(const QString& title) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* d = qobject_cast<ui::StudioDialog*>(w);
        if (d && d->isVisible() && d->windowTitle() == title)
            return d;
    }
    return nullptr;
}

} // namespace

class TestLiveActions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void notReadySaysWhatIsMissing();
    void aHoldComesFirst();
    void declinedRulesScheduleNothing();
    void goesOnAirAndEndsWhenConfirmed();
    void rulesThatCannotBeReadAgainAreTheError();
    void theShellOnAir();

private:
    LiveActionScreen screen(Screen& s);
    StudioHub& hub();

    std::unique_ptr<test::StudioFixture> m_fx;
    test::FakeNotifier m_notifier;
    test::FakeLauncher m_launcher;
    std::unique_ptr<StudioHub> m_hub;
};

void TestLiveActions::initTestCase() {
    ZOLVO_REQUIRE_LIVEKIT();
    QVERIFY(ui::loadFonts().ok());
}

void TestLiveActions::init() {
    m_fx = std::make_unique<test::StudioFixture>(test::StudioFixture::Options{.liveKit = true});
    QVERIFY2(m_fx->start(), qPrintable(m_fx->failure));
}

void TestLiveActions::cleanup() {
    m_hub.reset();
    m_fx.reset();
}

StudioHub& TestLiveActions::hub() {
    if (!m_hub) {
        StudioServices services;
        services.controller = m_fx->platform();
        services.timing = m_fx->timing();
        services.timing.refresh = std::chrono::milliseconds(300);
        services.notifier = &m_notifier;
        services.launcher = &m_launcher;
        services.speedTestUrl = m_fx->server->siteUrl();
        services.ticker = [](StudioJob) { return std::make_unique<ManualTicker>(); };
        m_hub = std::make_unique<StudioHub>(*m_fx->live, *m_fx->prefs, *m_fx->session,
                                            QStringLiteral("Tienda Luna"), services);
        // As the shell starts it: the controller, the feed, the monitor, the loads.
        m_hub->start();
        const bool ready = QTest::qWaitFor(
            [this] {
                return !m_hub->studio().starting() && m_hub->studio().cameraTrack() &&
                       !m_hub->studio().opening();
            },
            30000);
        if (!ready)
            qWarning("the virtual devices did not open");
    }
    return *m_hub;
}

LiveActionScreen TestLiveActions::screen(Screen& s) {
    LiveActionScreen out;
    out.exists = [] { return true; };
    out.showError = [&s](const QString& text) { s.errors << text; };
    out.showNotice = [&s](const QString& text) { s.notices << text; };
    out.ensureRules = [this, &s]() -> QCoro::Task<bool> {
        ++s.rulesAsked;
        if (s.unreachableFrom && s.rulesAsked >= s.unreachableFrom)
            throw hosted::NetworkError(hosted::NetworkError::Kind::connection,
                                       QStringLiteral("Connection refused"));
        if (!s.acceptRules)
            co_return false;
        if (s.acceptLocallyOnly)
            co_return true;
        int runs = 0;
        co_return co_await m_fx->acceptingRules (&runs)();
    };
    out.confirmEnd = [&s]() -> QCoro::Task<bool> {
        ++s.confirmsAsked;
        co_return s.confirm;
    };
    return out;
}

void TestLiveActions::notReadySaysWhatIsMissing() {
    StudioController& studio = hub().studio();
    QVERIFY(studio.cameraTrack());
    Screen s;
    studio.setTitle(QStringLiteral("ab"));
    await(goLive(hub(), screen(s)));
    QCOMPARE(s.errors, QStringList{LiveTexts::noTitle});
    studio.setTitle(QStringLiteral(" abc "));
    await(goLive(hub(), screen(s)));
    QCOMPARE(s.errors.last(), LiveTexts::noProducts);
    QCOMPARE(whatIsMissing(hub()), std::optional<QString>(LiveTexts::noProducts));
    m_fx->prepare(studio);
    QCOMPARE(whatIsMissing(hub()), std::nullopt);
    QCOMPARE(s.rulesAsked, 0);
    // Ending does nothing before a live.
    await(endLive(hub(), screen(s)));
    QCOMPARE(s.confirmsAsked, 0);
}

void TestLiveActions::aHoldComesFirst() {
    StudioController& studio = hub().studio();
    m_fx->prepare(studio);
    QVERIFY(m_fx->server->setHold(m_fx->server->demoEmail(), true,
                                  QStringLiteral("Tenés un reclamo abierto.")));
    Screen s;
    await(goLive(hub(), screen(s)), std::chrono::seconds(60));
    QCOMPARE(s.rulesAsked, 1);
    QCOMPARE(s.errors, QStringList{QStringLiteral("Tenés un reclamo abierto.")});
    QCOMPARE(studio.phase(), StudioPhase::setup);
    // From now on the hold is the first thing missing, and the rules are not asked again.
    QCOMPARE(whatIsMissing(hub()),
             std::optional<QString>(QStringLiteral("Tenés un reclamo abierto.")));
    await(goLive(hub(), screen(s)));
    QCOMPARE(s.rulesAsked, 1);
    QCOMPARE(s.errors.size(), 2);
}

void TestLiveActions::declinedRulesScheduleNothing() {
    m_fx->prepare(hub().studio());
    Screen s;
    s.acceptRules = false;
    await(goLive(hub(), screen(s)));
    QCOMPARE(s.rulesAsked, 1);
    QVERIFY(s.errors.isEmpty());
    QCOMPARE(hub().studio().phase(), StudioPhase::setup);
    QCOMPARE(m_fx->calls(QStringLiteral("schedule_live_session")), 0);
}

// The server refuses the start for want of the rules and the rules gate, asked again, cannot
// reach the server: the seller hears of the lost connection, not of rules to accept.
void TestLiveActions::rulesThatCannotBeReadAgainAreTheError() {
    m_fx->prepare(hub().studio());
    Screen s;
    s.acceptLocallyOnly = true;
    s.unreachableFrom = 2;
    await(goLive(hub(), screen(s)), std::chrono::seconds(60));
    QCOMPARE(s.rulesAsked, 2);
    QCOMPARE(s.errors, QStringList{ui::kNetworkFailureText});
    QCOMPARE(hub().studio().phase(), StudioPhase::setup);
}

void TestLiveActions::goesOnAirAndEndsWhenConfirmed() {
    StudioController& studio = hub().studio();
    m_fx->prepare(studio);
    Screen s;
    await(goLive(hub(), screen(s)), std::chrono::seconds(60));
    QVERIFY2(studio.phase() == StudioPhase::onAir, qPrintable(s.errors.join(QLatin1Char('|'))));
    QVERIFY(s.errors.isEmpty());
    QCOMPARE(s.rulesAsked, 1);
    QVERIFY(hub().onAir());
    const QString id = *studio.sessionId();
    // The open live counts at once, before the list of lives is read again.
    QCOMPARE(hub().sessionId(), std::optional<QString>(id));
    QTRY_VERIFY_WITH_TIMEOUT(!hub().sessions().isEmpty() && hub().sessions().first().id == id,
                             10000);
    QCOMPARE(liveStatus(studio).label, QStringLiteral("En vivo"));
    QTRY_VERIFY_WITH_TIMEOUT(hub().network().kbps().value_or(0) > 0, 15000);

    // Going live again on air does nothing.
    await(goLive(hub(), screen(s)));
    QCOMPARE(s.rulesAsked, 1);

    // Not confirmed: still on air.
    s.confirm = false;
    await(endLive(hub(), screen(s)));
    QCOMPARE(s.confirmsAsked, 1);
    QCOMPARE(studio.phase(), StudioPhase::onAir);

    s.confirm = true;
    await(endLive(hub(), screen(s)), std::chrono::seconds(30));
    QCOMPARE(s.confirmsAsked, 2);
    QCOMPARE(studio.phase(), StudioPhase::setup);
    QVERIFY(!hub().network().kbps());
    QTRY_COMPARE_WITH_TIMEOUT(hub().sessions().first().status, QStringLiteral("ended"), 10000);
}

void TestLiveActions::theShellOnAir() {
    StudioHub& h = hub();
    m_fx->prepare(h.studio());
    int runs = 0;
    QVERIFY(await(m_fx->acceptingRules(&runs)()));
    StudioShell shell(h, StudioPages{});
    // Toasts stay until the test has read them.
    ui::KitScope::attach(&shell, {.toastDuration = std::chrono::seconds(30)});
    shell.resize(1280, 800);
    shell.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shell));
    auto* pill = shell.findChild<LiveStatusPill*>();
    QCOMPARE(pill->status().label, QStringLiteral("Preparando"));

    // The shortcut goes live (the rules are accepted already).
    QTest::keyClick(&shell, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY_WITH_TIMEOUT(h.studio().phase() != StudioPhase::setup || ui::currentToast(&shell),
                             10000);
    if (ui::Toast* toast = ui::currentToast(&shell))
        QFAIL(qPrintable(toast->message()));
    QTRY_VERIFY_WITH_TIMEOUT(h.onAir(), 60000);
    QTRY_COMPARE(pill->status().label, QStringLiteral("En vivo"));
    QVERIFY(pill->status().clock);

    // Signing out is refused while on air.
    shell.signOut();
    QVERIFY(ui::currentToast(&shell));
    QCOMPARE(ui::currentToast(&shell)->message(), StudioShell::signOutOnAirText);
    QVERIFY(ui::currentToast(&shell)->isError());
    QVERIFY(m_fx->session->signedIn());

    // The pause and the product card from the keyboard.
    QTest::keyClick(&shell, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE(pill->status().label, QStringLiteral("En pausa"));
    QTest::keyClick(&shell, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE(ui::currentToast(&shell)->message(), LiveTexts::productCardHidden);
    QTest::keyClick(&shell, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE(pill->status().label, QStringLiteral("En vivo"));

    // Buyers make offers; the rail counts those waiting for an answer.
    QVERIFY(m_fx->server->simulate(90) >= 1);
    QTRY_VERIFY_WITH_TIMEOUT(h.studio().pendingOffers() > 0, 15000);
    QTRY_COMPARE(shell.offersBadge(), h.studio().pendingOffers());
    QVERIFY(
        shell.grab().toImage().save(test::screenshotDir() + QStringLiteral("/shell-on-air.png")));

    // The shortcut on air asks first; "Volver" keeps the live.
    QTest::keyClick(&shell, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(openDialog(LiveTexts::endTitle));
    ui::StudioDialog* dialog = openDialog(LiveTexts::endTitle);
    QVERIFY(ui::findAccessible(dialog, LiveTexts::endMessage));
    QVERIFY(dialog->grab().toImage().save(test::screenshotDir() +
                                          QStringLiteral("/end-live-confirm.png")));
    QVERIFY(ui::pressAccessible(
        ui::findAccessible(dialog, QStringLiteral("Volver"), QAccessible::Button)));
    QTRY_VERIFY(!openDialog(LiveTexts::endTitle));
    QVERIFY(h.onAir());

    QTest::keyClick(&shell, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(openDialog(LiveTexts::endTitle));
    QVERIFY(ui::pressAccessible(ui::findAccessible(openDialog(LiveTexts::endTitle),
                                                   LiveTexts::endConfirm, QAccessible::Button)));
    QTRY_VERIFY_WITH_TIMEOUT(!h.onAir() && h.studio().phase() == StudioPhase::setup, 30000);
    QCOMPARE(pill->status().label, QStringLiteral("Preparando"));
    QTRY_COMPARE(shell.offersBadge(), 0);
}

QTEST_MAIN(TestLiveActions)
#include "tst_live_actions.moc"
