// Studio dialogs: a panel over a dimmed window, with a title, a close button, a scrolling
// body and action buttons. They are window-modal and awaited, never run in a nested loop.
#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QPixmap>
#include <QVariant>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace zo::ui {

class StudioDialog : public QDialog {
    Q_OBJECT
public:
    // Parented to context's window, which it covers.
    StudioDialog(QWidget* context, const QString& title, qreal width, const QString& subtitle = {});
    ~StudioDialog() override;

    void setBody(QWidget* body);
    void setActions(const QList<QWidget*>& actions);
    QWidget* panel() const { return m_panel; }

    // Closes with a result; closing any other way (close icon, Esc, backdrop) gives none.
    void finish(const QVariant& result);
    void done(int r) override;

    // Waits until the dialog is closed; the null QVariant when closed without a result.
    struct Awaiter;
    Awaiter result();

    struct State {
        bool done = false;
        QVariant value;
        std::coroutine_handle<> waiter;
    };

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void resolve(const QVariant& value);
    void fitToWindow();
    void takeBeneath();
    std::shared_ptr<State> m_state;
    QWidget* m_panel;
    QScrollArea* m_scroll;
    QWidget* m_actions;
    QLayout* m_header = nullptr;
    qreal m_width;
    // The window beneath, painted under the backdrop where see-through windows come out black.
    QPixmap m_beneath;
};

struct StudioDialog::Awaiter {
    std::shared_ptr<State> state;
    bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> h) noexcept { state->waiter = h; }
    QVariant await_resume() const { return state->value; }
};

using DialogBuilder = std::function<QWidget*(StudioDialog* dialog)>;
using DialogActions = std::function<QList<QWidget*>(StudioDialog* dialog)>;

// Shows a studio dialog at most `width` wide and answers its result (null when closed without one).
QCoro::Task<QVariant> showStudioDialog(QWidget* context, DialogBuilder builder, QString title,
                                       qreal width = 520, QString subtitle = {},
                                       DialogActions actions = {});

// "Volver" answers false, `confirmLabel` (danger or primary) answers true; any other close, false.
QCoro::Task<bool> confirm(QWidget* context, QString title, QString message, QString confirmLabel,
                          bool danger = false);

struct AskTextOptions {
    QString title{};
    QString subtitle{};
    int maxLength = 80;
    QString action = QObject::tr("Guardar");
    bool allowEmpty = false;
    QString hint{};
    QString initial{};
    QString label{};
    int lines = 1;
};

// One text field; the action answers the trimmed text, "Cancelar" answers none. With
// allowEmpty false, an empty (or blank) text keeps the dialog open.
QCoro::Task<std::optional<QString>> askText(QWidget* context, AskTextOptions options);

} // namespace zo::ui
