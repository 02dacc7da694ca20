// Feedback after an action: toasts, the attempt wrapper and copying to the clipboard.
#pragma once

#include "ui/kit/control.h"

#include <QCoroTask>

#include <chrono>
#include <functional>

class QTimer;

namespace zo::ui {

// A way forward offered at the end of a toast, for example "Reintentar": a button that runs
// the action and closes the toast.
struct ToastAction {
    QString label;
    std::function<void()> run;
    explicit operator bool() const { return !label.isEmpty() && bool(run); }
};

inline const QString kRetryLabel = QObject::tr("Reintentar");

// A floating message at the bottom of a window, one at a time. It stays for `duration`
// (the window's KitScope says how long).
class Toast : public Control {
    Q_OBJECT
public:
    Toast(QWidget* window, const QString& message, bool error, std::chrono::milliseconds duration,
          ToastAction action = {});
    QString message() const { return m_message; }
    bool isError() const { return m_error; }
    std::chrono::milliseconds duration() const { return m_duration; }
    // The action's button; null without an action.
    Control* actionButton() const { return m_actionButton; }
    void place();

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // The width the action's button takes beside the message.
    qreal actionRoom() const;

    QString m_message;
    bool m_error;
    std::chrono::milliseconds m_duration;
    Control* m_actionButton = nullptr;
};

// Hides the toast currently shown in context's window, then shows this one: success style
// (green check on panel selected, violet border) or error style (red icon on dark red), with
// the action's button at its end when one is given. Nothing happens without a context.
void toast(QWidget* context, const QString& message, bool error = false, ToastAction action = {});

// An error toast with the text of a caught failure (describeError, classified by the
// window's KitScope), with an optional way forward.
void toastFailure(QWidget* context, const std::exception_ptr& failure, ToastAction action = {});

// The toast shown in context's window, or null.
Toast* currentToast(QWidget* context);

using Operation = std::function<QCoro::Task<void>()>;

// Runs the operation. On success toasts `done` when given (and the screen still exists) and
// answers true; on any failure shows an error toast with describeError of it (when the screen
// still exists) and answers false.
QCoro::Task<bool> attempt(QWidget* context, Operation operation, QString done = {});

// Puts text on the clipboard, then toasts the message.
void copyText(QWidget* context, const QString& text, const QString& message);

} // namespace zo::ui
