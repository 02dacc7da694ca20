/*
 * Checks the text shown for a failure and whether it counts as a network problem. Each row carries
 * a kind number, from which texts() builds the exception and passes it on as an exception_ptr, the
 * form both functions under test accept.
 */
#include "core/api_exception.h"
#include "core/error_text.h"
#include "hosted/errors.h"

#include <QTest>

#include <stdexcept>

using namespace zo;

class TestErrorText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void texts_data();
    void texts();
};

void TestErrorText::texts_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("network");
    // Shared by both network kinds: their own messages, "Connection refused" and "late", must not
    // reach the user.
    const QString offline =
        QStringLiteral("Sin conexión con Zolvo. Revisá internet y probá de nuevo.");
    QTest::newRow("connection") << 0 << offline << true;
    QTest::newRow("timeout") << 1 << offline << true;
    // A SellerApiException passes through untouched, even when its message happens to begin with
    // the prefix that other exceptions lose.
    QTest::newRow("refusal keeps its message")
        << 2 << QStringLiteral("Exception: tal cual") << false;
    QTest::newRow("other drops Exception:") << 3 << QStringLiteral("algo salió mal") << false;
    QTest::newRow("reply error") << 4 << QStringLiteral("LiveOffer: \"title\" is not a text")
                                 << false;
}

void TestErrorText::texts() {
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(bool, network);
    std::exception_ptr failure;
    switch (kind) {
    case 0:
        failure = std::make_exception_ptr(hosted::NetworkError(
            hosted::NetworkError::Kind::connection, QStringLiteral("Connection refused")));
        break;
    case 1:
        failure = std::make_exception_ptr(hosted::TimeoutError(QStringLiteral("late")));
        break;
    case 2:
        failure =
            std::make_exception_ptr(SellerApiException(QStringLiteral("Exception: tal cual")));
        break;
    case 3:
        // Three spaces follow the prefix, so the expected text holds only if all the blanks are
        // removed along with it.
        failure = std::make_exception_ptr(std::runtime_error("Exception:   algo salió mal"));
        break;
    default:
        failure = std::make_exception_ptr(
            hosted::ReplyError(QStringLiteral("LiveOffer: \"title\" is not a text")));
    }
    QCOMPARE(failureText(failure), text);
    QCOMPARE(isNetworkFailure(failure), network);
}

QTEST_GUILESS_MAIN(TestErrorText)
#include "tst_error_text.moc"
