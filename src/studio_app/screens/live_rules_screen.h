// The live rules as a full page over the window: the rules title, a line that says
// whether they are accepted, one card per section, and while not accepted the
// acceptance box, the last error and "Aceptar y continuar"; the version at the end.
// The back control of its top bar (or Esc) closes it without accepting. It covers the screen
// that asked for it and goes with it: when that screen goes away (the studio, after a
// change of user or market) the answer is "not accepted".
#pragma once

#include "hosted/shared_result.h"
#include "live/live_records.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

namespace zo::ui {
class SButton;
class SText;
} // namespace zo::ui

namespace zo {

class LiveApi;
class LiveRulesForm;

class LiveRulesScreen : public QWidget {
    Q_OBJECT

public:
    // Colour and icon of a section by its tone ("ok", "warn", "stop"; anything else is info).
    struct ToneLook {
        QColor color;
        char16_t icon;
    };
    static ToneLook toneLook(const QString& tone);
    // The widget the page covers for a screen that asks from context: the nearest one with a
    // look of its own (the studio shell), else context itself.
    static QWidget* hostFor(QWidget* context);

    LiveRulesScreen(LiveApi& api, LiveRules rules, QWidget* parent = nullptr);
    // Closes with false when it goes away without an answer.
    ~LiveRulesScreen() override;

    LiveRulesForm& form() const { return *m_form; }
    // The answer: true only when the seller accepted here.
    hosted::SharedResult<bool> result() const { return m_result; }
    // Leaves the screen (the back control).
    void back();

Q_SIGNALS:
    void closed(bool accepted);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finish(bool accepted);
    void updateState();
    void pressAccept();

    LiveRulesForm* m_form;
    hosted::SharedResult<bool> m_result;
    QWidget* m_box = nullptr;
    ui::SText* m_error = nullptr;
    ui::SButton* m_accept = nullptr;
};

// Opens the rules page over the screen of context and waits until it closes.
QCoro::Task<bool> showLiveRules(QPointer<QWidget> context, LiveApi& api, LiveRules rules);
// The gate before going live: true at once without rules or when accepted; otherwise
// the rules page decides. False when context is gone. A failed read propagates.
QCoro::Task<bool> ensureLiveRulesAccepted(QWidget* context, LiveApi& api);

} // namespace zo
