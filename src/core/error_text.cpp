/*
 * Turns a caught failure into a text to show by rethrowing it and seeing which handler takes it.
 * Network failures are tested first and get a fixed text; after that the specific types come
 * before std::exception, and an unknown type ends as a fixed word.
 */
#include "core/error_text.h"

#include "core/api_exception.h"
#include "hosted/errors.h"

#include <QObject>
#include <QRegularExpression>

namespace zo {

bool isNetworkFailure(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const hosted::NetworkError&) {
        return true;
    } catch (...) {
        return false;
    }
}

QString failureText(std::exception_ptr failure) {
    // std::rethrow_exception needs a non-null pointer, so a null failure ends here.
    if (!failure) {
        return {};
    }
    if (isNetworkFailure(failure)) {
        return QObject::tr("Sin conexión con Zolvo. Revisá internet y probá de nuevo.");
    }
    QString text;
    try {
        std::rethrow_exception(failure);
    } catch (const SellerApiException& e) {
        return e.message();
    } catch (const hosted::Error& e) {
        text = e.message();
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("Exception");
    }
    static const QRegularExpression prefix(QStringLiteral("^Exception:\\s*"));
    return text.replace(prefix, QString());
}

} // namespace zo
