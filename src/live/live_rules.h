// The live-rules gate that going live passes through, and the state of the screen
// that shows the rules (the screen itself is a widget of the application).
#pragma once

#include "live/live_records.h"

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace zo {

class LiveApi;

// Opens the rules screen for these rules and answers true only when the seller
// accepted them there.
using ShowLiveRules = std::function<QCoro::Task<bool>(const LiveRules&)>;

// True at once when there are no rules or they are accepted; false when the calling
// screen (context) is gone; otherwise whatever the rules screen answers. A failure of
// the rules read propagates.
QCoro::Task<bool> ensureLiveRulesAccepted(QPointer<QObject> context, LiveApi& api,
                                          ShowLiveRules showRules);

// The screen's state: the acceptance box, busy, and the error of the last failed
// acceptance. Notifies on every change.
class LiveRulesForm : public QObject {
    Q_OBJECT

public:
    LiveRulesForm(LiveApi& api, LiveRules rules, QObject* parent = nullptr);

    const LiveRules& rules() const { return m_rules; }
    bool checked() const { return m_checked; }
    bool busy() const { return m_busy; }
    const std::optional<QString>& error() const { return m_error; }
    // The button is enabled only with the box checked and nothing running.
    bool canAccept() const { return m_checked && !m_busy; }

    // Ignored while busy.
    void setChecked(bool checked);
    // Accepts the rules on the server: true on success (the screen then closes with
    // true); on a refusal shows its message and answers false. Nothing while it cannot
    // accept.
    QCoro::Task<bool> accept();

Q_SIGNALS:
    void changed();

private:
    // Not owned: the studio's. Gone, an acceptance answers false.
    QPointer<LiveApi> m_api;
    LiveRules m_rules;
    bool m_checked = false;
    bool m_busy = false;
    std::optional<QString> m_error;
};

} // namespace zo
