// Feedback after an action: toasts, the attempt wrapper and copying to the clipboard.
#pragma once

#include "ui/kit/control.h"

#include <QCoroTask>

#include <chrono>
#include <functional>

class QTimer;

namespace zo::ui {

// A floating message at the bottom of a window, one at a time.
class Toast : public Control {
    Q_OBJECT
public:
    Toast(QWidget* window, const QString& message, bool error);
    QString message() const { return m_message; }
    bool isError() const { return m_error; }
    void place();

    // How long a toast stays (4 s by default); tests shorten it.
    static void setDuration(std::chrono::milliseconds duration);
    static std::chrono::milliseconds duration();

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QString m_message;
    bool m_error;
};

// Hides the toast currently shown in context's window, then shows this one: success style
// (green check on panel selected, violet border) or error style (red icon on dark red).
// Nothing happens without a context.
void toast(QWidget* context, const QString& message, bool error = false);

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
