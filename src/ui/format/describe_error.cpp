/*
 * Turns a failure into display text: an exception is first reduced to a Failure, then the overload
 * taking a Failure picks the words.
 */
#include "ui/format/describe_error.h"

#include <QRegularExpression>

namespace zo::ui {

QString describeError(const Failure& failure) {
    if (failure.network)
        return kNetworkFailureText;
    static const QRegularExpression prefix(QStringLiteral("^Exception:\\s*"));
    // The pattern is anchored, so capturedLength is also the offset of the remaining text;
    // "Exception: Exception: x" keeps its second prefix.
    const auto m = prefix.match(failure.text);
    return m.hasMatch() ? failure.text.mid(m.capturedLength()) : failure.text;
}

QString describeError(const QString& text, bool network) {
    return describeError(Failure{text, network});
}

Failure classifyFailure(const std::exception_ptr& failure, const FailureClassifier& classifier) {
    if (classifier) {
        if (auto known = classifier(failure))
            return *known;
    }
    try {
        // Precondition: failure is not null here, since rethrowing a null exception_ptr is
        // undefined.
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return Failure{QString::fromUtf8(e.what()), false};
    } catch (...) {
        return Failure{QObject::tr("Error desconocido"), false};
    }
}

QString describeError(const std::exception_ptr& failure, const FailureClassifier& classifier) {
    return describeError(classifyFailure(failure, classifier));
}

} // namespace zo::ui
