/*
 * Pins the sentence that describeError gives a user for a failure. It can be reached two ways:
 * with a text and a flag saying whether the network failed, or with an exception pointer and an
 * optional classifier. The table tests cover the first way and exceptions() the second, where a
 * classifier's answer is used if it has one and the exception's own text otherwise.
 */
#include "ui/format/describe_error.h"

#include <QtTest>

#include <stdexcept>

namespace {
// The local classifier in exceptions() has no handler for this type, so it stands for the failures
// that a classifier hands back undecided.
struct RefusedByServer : std::runtime_error {
    using std::runtime_error::runtime_error;
};
struct HostNotFound : std::runtime_error {
    using std::runtime_error::runtime_error;
};
} // namespace

class TestDescribeError : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void neutral_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("network");
        QTest::addColumn<QString>("shown");
        const QString offline =
            QStringLiteral("Sin conexión con Zolvo. Revisá internet y probá de nuevo.");
        QTest::newRow("network") << QStringLiteral("Connection refused") << true << offline;
        // The flag alone decides: even a null text gives the offline sentence.
        QTest::newRow("network whatever its text") << QString() << true << offline;
        QTest::newRow("plain message") << QStringLiteral("El producto ya no existe.") << false
                                       << QStringLiteral("El producto ya no existe.");
        QTest::newRow("exception prefix")
            << QStringLiteral("Exception: algo falló") << false << QStringLiteral("algo falló");
        QTest::newRow("prefix without space")
            << QStringLiteral("Exception:x") << false << QStringLiteral("x");
        // Whatever whitespace follows the colon goes with the prefix, not just one space.
        QTest::newRow("prefix with tabs and newline")
            << QStringLiteral("Exception:\t\n  y") << false << QStringLiteral("y");
        // The prefix is removed once and not in a loop, so a second one counts as part of the
        // message.
        QTest::newRow("only the first prefix")
            << QStringLiteral("Exception: Exception: z") << false << QStringLiteral("Exception: z");
        QTest::newRow("case-sensitive")
            << QStringLiteral("exception: z") << false << QStringLiteral("exception: z");
        QTest::newRow("not at the start") << QStringLiteral("Error Exception: z") << false
                                          << QStringLiteral("Error Exception: z");
    }
    void neutral() {
        QFETCH(QString, text);
        QFETCH(bool, network);
        QFETCH(QString, shown);
        QCOMPARE(zo::ui::describeError(text, network), shown);
    }

    void exceptions() {
        // Makes an exception_ptr out of any value, even an int. The pointer has to be taken inside
        // the handler, because std::current_exception() is null once no exception is being
        // handled.
        const auto thrown = [](auto e) {
            try {
                throw e;
            } catch (...) {
                return std::current_exception();
            }
        };
        // Without a classifier, a standard exception shows its what().
        QCOMPARE(zo::ui::describeError(thrown(RefusedByServer("Exception: sin permiso"))),
                 QStringLiteral("sin permiso"));
        // An int has no what(), so the fixed text for unknown errors is expected.
        QCOMPARE(zo::ui::describeError(thrown(42)), QStringLiteral("Error desconocido"));

        const zo::ui::FailureClassifier classifier =
            [](const std::exception_ptr& p) -> std::optional<zo::ui::Failure> {
            try {
                std::rethrow_exception(p);
            } catch (const HostNotFound& e) {
                return zo::ui::Failure{QString::fromUtf8(e.what()), true};
            } catch (...) {
                // An empty optional means "not mine" and sends describeError back to its default
                // handling. The catch-all also keeps the rethrown exception from escaping the
                // classifier.
                return std::nullopt;
            }
        };
        QCOMPARE(zo::ui::describeError(thrown(HostNotFound("zolvo.localhost")), classifier),
                 zo::ui::kNetworkFailureText);
        // Without the classifier the same failure is only its text.
        QCOMPARE(zo::ui::describeError(thrown(HostNotFound("zolvo.localhost"))),
                 QStringLiteral("zolvo.localhost"));
        // Exceptions the classifier does not know fall through to the default.
        QCOMPARE(zo::ui::describeError(thrown(RefusedByServer("Límite alcanzado")), classifier),
                 QStringLiteral("Límite alcanzado"));
    }
};

QTEST_APPLESS_MAIN(TestDescribeError)
#include "tst_describe_error.moc"
