// The Spanish text of any failure, shown by error toasts and screens.
//
// The kit knows failures only in a neutral form: their text and whether they are network
// failures. Code that knows the concrete error types provides a classifier that turns a
// caught exception into that form (the application root gives one to its windows, see
// KitScope); without one, a std::exception gives its what().
#pragma once

#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace zo::ui {

struct Failure {
    QString text;         // the failure's text form
    bool network = false; // no connection, unresolved host name, or the HTTP client failed
};

// "Sin conexión con Zolvo. Revisá internet y probá de nuevo." for network failures; otherwise
// the text with one leading "Exception:" and the white space after it removed.
QString describeError(const Failure& failure);
QString describeError(const QString& text, bool network = false);

// Classifies the current exception; answers nothing for exceptions it does not know.
using FailureClassifier = std::function<std::optional<Failure>(const std::exception_ptr&)>;

// The classifier's answer when it knows the failure; otherwise a std::exception gives its
// what(), anything else "Error desconocido".
Failure classifyFailure(const std::exception_ptr& failure,
                        const FailureClassifier& classifier = {});
QString describeError(const std::exception_ptr& failure, const FailureClassifier& classifier = {});

inline const QString kNetworkFailureText =
    QObject::tr("Sin conexión con Zolvo. Revisá internet y probá de nuevo.");

} // namespace zo::ui
