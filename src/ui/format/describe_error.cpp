#include "ui/format/describe_error.h"

#include <QRegularExpression>

#include <vector>

namespace zo::ui {
namespace {

std::vector<FailureClassifier>& classifiers() {
    static std::vector<FailureClassifier> list;
    return list;
}

} // namespace

QString describeError(const Failure& failure) {
    if (failure.network)
        return kNetworkFailureText;
    static const QRegularExpression prefix(QStringLiteral("^Exception:\\s*"));
    const auto m = prefix.match(failure.text);
    return m.hasMatch() ? failure.text.mid(m.capturedLength()) : failure.text;
}

QString describeError(const QString& text, bool network) {
    return describeError(Failure{text, network});
}

void addFailureClassifier(FailureClassifier classifier) {
    classifiers().push_back(std::move(classifier));
}

void clearFailureClassifiers() {
    classifiers().clear();
}

Failure classifyFailure(const std::exception_ptr& failure) {
    const auto& list = classifiers();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (auto f = (*it)(failure))
            return *f;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return Failure{QString::fromUtf8(e.what()), false};
    } catch (...) {
        return Failure{QStringLiteral("Error desconocido"), false};
    }
}

QString describeError(const std::exception_ptr& failure) {
    return describeError(classifyFailure(failure));
}

} // namespace zo::ui
