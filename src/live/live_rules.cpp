/*
 * Decides whether going live may proceed and holds the state behind the rules screen. The gate
 * reads the rules and opens the screen only for ones not yet accepted; the form then sends back
 * the version it shows.
 */
#include "live/live_rules.h"

#include "core/api_exception.h"
#include "core/error_text.h"
#include "live/live_api.h"

namespace zo {

QCoro::Task<bool> ensureLiveRulesAccepted(QPointer<QObject> context, LiveApi& api,
                                          ShowLiveRules showRules) {
    const std::optional<LiveRules> rules = co_await api.rules();
    if (!rules || rules->accepted) {
        co_return true;
    }
    // Checked after the read, because the calling screen may have closed during it.
    if (!context) {
        co_return false;
    }
    const bool accepted = co_await showRules(*rules);
    co_return accepted;
}

LiveRulesForm::LiveRulesForm(LiveApi& api, LiveRules rules, QObject* parent)
    : QObject(parent)
    , m_api(&api)
    , m_rules(std::move(rules)) {}

void LiveRulesForm::setChecked(bool checked) {
    if (m_busy || m_checked == checked) {
        return;
    }
    m_checked = checked;
    Q_EMIT changed();
}

QCoro::Task<bool> LiveRulesForm::accept() {
    if (!canAccept() || !m_api) {
        co_return false;
    }
    QPointer<LiveRulesForm> self(this);
    m_busy = true;
    m_error.reset();
    Q_EMIT changed();
    std::optional<QString> failure;
    try {
        co_await m_api->acceptRules(m_rules.version);
    } catch (const SellerApiException& e) {
        failure = e.message();
    } catch (...) {
        // Not a refusal (no connection): the generic text of the failure.
        failure = failureText(std::current_exception());
    }
    // The failure waits in a local until here, since the form may have been destroyed during the
    // request.
    if (!self) {
        co_return false;
    }
    // On success m_busy stays true, so canAccept() blocks a second submission while the screen
    // closes.
    if (!failure) {
        co_return true;
    }
    m_busy = false;
    m_error = failure;
    Q_EMIT changed();
    co_return false;
}

} // namespace zo
