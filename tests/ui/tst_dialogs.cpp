/*
 * Drives the kit's toasts, its guarded run of a coroutine, its copy helper and its dialogs on a
 * real, shown window. That window is built anew before each test and dropped after it, so no toast
 * or attached scope carries over. The dialog calls hand back a task at once: a test starts one,
 * finds the open dialog among the window's children, presses or types in it, and only then waits
 * for the task's answer. Waiting before acting would hang, because nothing else answers the
 * dialog.
 */
#include "ui/kit/kit.h"

#include <QClipboard>
#include <QCoroTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <stdexcept>

using namespace zo::ui;

namespace {

// Finishes without suspending; the co_return is what makes this empty body a coroutine.
QCoro::Task<void> succeed() {
    co_return;
}

// Suspends for 5 ms before throwing, so the failure reaches the awaiting code from the event loop
// and not during the first call. attemptAfterTheScreenWentAway needs that gap to delete its
// screen. The message is taken by value because the coroutine frame must own it across the
// suspension.
QCoro::Task<void> fail(QString message) {
    QTimer later;
    later.setSingleShot(true);
    later.start(5);
    co_await later;
    throw std::runtime_error(message.toStdString());
    co_return;
}

// Runs the event loop until a dialog under the window is visible. QTRY_VERIFY leaves by a plain
// return on failure, which a function with a result cannot do, hence the lambda around it. A
// time-out therefore ends only the lambda and may hand back null, so callers check the pointer
// before using it.
StudioDialog* openDialog(QWidget* window) {
    StudioDialog* d = nullptr;
    [&] { QTRY_VERIFY((d = window->findChild<StudioDialog*>()) && d->isVisible()); }();
    return d;
}

} // namespace

class TestDialogs : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window;

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadFonts().ok()); }

    // Qt Test calls this before every test, and before every data row. The look is attached before
    // the window is shown, so the first paint already has it.
    void init() {
        window = std::make_unique<QWidget>();
        ThemeScope::attach(window.get(), SC::theme());
        window->resize(800, 600);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // Takes the window's child widgets along. The reset does nothing when a test has already
    // dropped the window itself, as dialogGoneWithItsWindow does.
    void cleanup() { window.reset(); }

    void twoToastsLeaveOnlyTheSecond() {
        auto* child = new QWidget(window.get());
        toast(child, QStringLiteral("Primero"));
        toast(child, QStringLiteral("Segundo"), true);
        // An object given to deleteLater stays among its parent's children until its deferred
        // delete event is handled, and no event loop runs here. Without this flush a replaced
        // toast could still be counted next to the new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto toasts = window->findChildren<Toast*>();
        QCOMPARE(toasts.size(), 1);
        QVERIFY(toasts.first()->isVisible());
        QCOMPARE(toasts.first()->message(), QStringLiteral("Segundo"));
        QVERIFY(toasts.first()->isError());
        QCOMPARE(currentToast(child), toasts.first());
        // The limit is 460 plus a margin of 14 on both sides, 488 in all.
        QVERIFY(toasts.first()->width() <= 460 + 2 * 14);
    }

    void toastWithoutPlaceDoesNothing() {
        toast(nullptr, QStringLiteral("Nada"));
        QCOMPARE(currentToast(window.get()), nullptr);
    }

    void toastGoesAway() {
        // The window says how long its toasts stay.
        KitScope::attach(window.get(), {.toastDuration = std::chrono::milliseconds(30)});
        // The toast is read straight after this call, before the event loop turns, so its 30 ms
        // cannot run out between the two checks. Only the last check lets time pass.
        toast(window.get(), QStringLiteral("Listo"));
        QVERIFY(currentToast(window.get()));
        QCOMPARE(currentToast(window.get())->duration(), std::chrono::milliseconds(30));
        QTRY_VERIFY(!currentToast(window.get()));
    }

    void toastStaysFourSecondsByDefault() {
        toast(window.get(), QStringLiteral("Listo"));
        // No KitScope is attached to this window, so the length is the kit's own default.
        QCOMPARE(currentToast(window.get())->duration(), std::chrono::milliseconds(4000));
    }

    // The way forward runs once and takes the toast with it; a toast without one has no button.
    void toastOffersItsAction() {
        // Counts the runs of the action, so a second run by the same click would show as 2.
        int retried = 0;
        toast(window.get(), QStringLiteral("No se pudo guardar."), true,
              {kRetryLabel, [&retried] { ++retried; }});
        Toast* shown = currentToast(window.get());
        QVERIFY(shown && shown->actionButton());
        QCOMPARE(shown->actionButton()->accessibleName(), QStringLiteral("Reintentar"));
        QVERIFY(shown->actionButton()->isVisible());
        // The message keeps clear of the button.
        QVERIFY(shown->actionButton()->geometry().right() < shown->width() - 14);
        QTest::mouseClick(shown->actionButton(), Qt::LeftButton);
        QCOMPARE(retried, 1);
        // The click may leave the toast waiting for its deferred delete; flushing it makes the
        // next lookup see the final state.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(currentToast(window.get()), nullptr);

        toast(window.get(), QStringLiteral("Guardado"));
        QCOMPARE(currentToast(window.get())->actionButton(), nullptr);
    }

    // A failure's toast speaks as the window's scope classifies it.
    void failureToastUsesTheWindowsClassifier() {
        // The classifier ignores the exception it gets, so the result depends on the scope alone.
        // The toast is raised from a child of the window, which shows that the scope is found from
        // further down. The text "sin red" is not what appears: for this failure the toast shows
        // kNetworkFailureText.
        KitScope::attach(window.get(),
                         {.classifier = [](const std::exception_ptr&) -> std::optional<Failure> {
                             return Failure{QStringLiteral("sin red"), true};
                         }});
        auto* screen = new QWidget(window.get());
        toastFailure(screen, std::make_exception_ptr(std::runtime_error("x")));
        QCOMPARE(currentToast(screen)->message(), kNetworkFailureText);
        QVERIFY(currentToast(screen)->isError());
    }

    void attemptSucceeds() {
        // attempt receives the function itself, not a started task, and starts the work on its
        // own. waitFor spins a local event loop until the task ends and gives back its result.
        const bool ok = QCoro::waitFor(attempt(window.get(), succeed, QStringLiteral("Guardado")));
        QVERIFY(ok);
        QVERIFY(currentToast(window.get()));
        QCOMPARE(currentToast(window.get())->message(), QStringLiteral("Guardado"));
        QVERIFY(!currentToast(window.get())->isError());
    }

    void attemptSucceedsQuietly() {
        QVERIFY(QCoro::waitFor(attempt(window.get(), succeed)));
        // Without a success text a good outcome leaves no toast.
        QCOMPARE(currentToast(window.get()), nullptr);
    }

    void attemptFails() {
        const bool ok = QCoro::waitFor(attempt(
            window.get(),
            [] { return fail(QStringLiteral("Exception: El producto ya no existe.")); },
            QStringLiteral("Guardado")));
        QVERIFY(!ok);
        QVERIFY(currentToast(window.get()));
        // The leading "Exception: " is cut off, so the user reads only the sentence after it, and
        // the success text does not appear.
        QCOMPARE(currentToast(window.get())->message(),
                 QStringLiteral("El producto ya no existe."));
        QVERIFY(currentToast(window.get())->isError());
    }

    void attemptAfterTheScreenWentAway() {
        auto* screen = new QWidget(window.get());
        // The task runs up to the timer inside fail and comes back pending. The screen is deleted
        // in that gap, so attempt resumes with its widget gone: it must still answer false, and
        // must not raise a toast on the surviving window.
        auto task = attempt(screen, [] { return fail(QStringLiteral("x")); });
        delete screen;
        QVERIFY(!QCoro::waitFor(std::move(task)));
        QCOMPARE(currentToast(window.get()), nullptr);
    }

    void copies() {
        copyText(window.get(), QStringLiteral("https://zolvo.localhost/bo/p/zapas"),
                 QStringLiteral("Enlace copiado"));
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("https://zolvo.localhost/bo/p/zapas"));
        QCOMPARE(currentToast(window.get())->message(), QStringLiteral("Enlace copiado"));
    }

    void confirmAnswers_data() {
        // An empty press stands for the Escape key; otherwise it is the accessible name of the
        // control to press. Only "Borrar" is passed in by the test; "Volver" and "Cerrar" are the
        // dialog's own.
        QTest::addColumn<QString>("press");
        QTest::addColumn<bool>("answer");
        QTest::newRow("confirm") << QStringLiteral("Borrar") << true;
        QTest::newRow("back") << QStringLiteral("Volver") << false;
        QTest::newRow("close icon") << QStringLiteral("Cerrar") << false;
        QTest::newRow("escape") << QString() << false;
    }
    void confirmAnswers() {
        QFETCH(QString, press);
        QFETCH(bool, answer);
        auto task =
            confirm(window.get(), QStringLiteral("¿Borrar el producto?"),
                    QStringLiteral("No se puede deshacer."), QStringLiteral("Borrar"), true);
        StudioDialog* d = openDialog(window.get());
        QVERIFY(d);
        QVERIFY(findAccessible(d, QStringLiteral("No se puede deshacer.")));
        if (press.isEmpty())
            QTest::keyClick(d, Qt::Key_Escape);
        else
            QVERIFY(pressAccessible(findAccessible(d, press)));
        QCOMPARE(QCoro::waitFor(std::move(task)), answer);
    }

    void askTextKeepsBlankOpen() {
        auto task =
            askText(window.get(), {.title = QStringLiteral("Título del vivo"), .maxLength = 80});
        StudioDialog* d = openDialog(window.get());
        QVERIFY(d);
        auto* edit = d->findChild<QLineEdit*>();
        QVERIFY(edit);
        QCOMPARE(edit->maxLength(), 80);
        edit->setText(QStringLiteral("    "));
        QVERIFY(pressAccessible(findAccessible(d, QStringLiteral("Guardar"))));
        // Gives a wrongly accepted blank 20 ms to close the dialog, so the two checks below do not
        // pass merely because they ran too early.
        QTest::qWait(20);
        QVERIFY(d->isVisible());
        QVERIFY(!task.isReady());
        edit->setText(QStringLiteral("  Zapatillas nuevas  "));
        QTest::keyClick(edit, Qt::Key_Return);
        // The answer comes back trimmed, with the inner space kept.
        QCOMPARE(QCoro::waitFor(std::move(task)),
                 std::optional<QString>(QStringLiteral("Zapatillas nuevas")));
    }

    void askTextAllowsEmptyWhenAsked() {
        auto task = askText(window.get(), {.title = QStringLiteral("Mensaje de pausa"),
                                           .action = QStringLiteral("Listo"),
                                           .allowEmpty = true,
                                           .initial = QStringLiteral("Ya volvemos")});
        StudioDialog* d = openDialog(window.get());
        QVERIFY(d);
        d->findChild<QLineEdit*>()->setText(QStringLiteral("   "));
        QVERIFY(pressAccessible(findAccessible(d, QStringLiteral("Listo"))));
        // An accepted blank is an optional holding an empty string, which differs from the nullopt
        // of a cancelled dialog. Callers can thus tell "clear the text" from "leave it alone".
        QCOMPARE(QCoro::waitFor(std::move(task)), std::optional<QString>(QString()));
    }

    void askTextCancels() {
        auto task = askText(window.get(),
                            {.title = QStringLiteral("Nota"), .initial = QStringLiteral("hola")});
        StudioDialog* d = openDialog(window.get());
        QVERIFY(d);
        QCOMPARE(d->findChild<QLineEdit*>()->text(), QStringLiteral("hola"));
        QVERIFY(pressAccessible(findAccessible(d, QStringLiteral("Cancelar"))));
        QCOMPARE(QCoro::waitFor(std::move(task)), std::nullopt);
    }

    void dialogGoneWithItsWindow() {
        auto task = askText(window.get(), {.title = QStringLiteral("Nota")});
        QVERIFY(openDialog(window.get()));
        // Destroys the dialog while its task is still pending. The task has to finish as a cancel;
        // otherwise the wait below would not return.
        window.reset();
        QCOMPARE(QCoro::waitFor(std::move(task)), std::nullopt);
    }

    void panelFollowsAGrowingBody() {
        QVBoxLayout* rows = nullptr;
        auto task = showStudioDialog(
            window.get(),
            [&rows](StudioDialog* d) -> QWidget* {
                auto* body = new QWidget(d);
                rows = new QVBoxLayout(body);
                rows->addWidget(new SText({.text = QStringLiteral("Primera")}));
                return body;
            },
            QStringLiteral("Lista"));
        StudioDialog* d = openDialog(window.get());
        QVERIFY(d && rows);
        const int before = d->panel()->height();
        for (int i = 0; i < 4; ++i) {
            auto* line = new SText({.text = QStringLiteral("Otra")});
            line->setFixedHeight(30);
            rows->addWidget(line);
        }
        // Four rows of 30 add at least 120 to the height, with any spacing on top. The layout
        // catches up in the event loop, so the height is polled.
        QTRY_VERIFY(d->panel()->height() >= before + 4 * 30);
        // Closes the dialog and lets its task end while rows, which the builder holds by
        // reference, is still alive.
        d->reject();
        QCoro::waitFor(std::move(task));
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
