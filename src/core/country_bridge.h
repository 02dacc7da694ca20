// The bridge from the control-plane session to a market's data plane: it exchanges
// the control-plane session for a data-plane access token (a one-time sign-in token
// redeemed on the data plane), keeps it, renews it before it expires, and hands it to
// the data-plane client for every request. One bridge per plane.
#pragma once

#include "core/config.h"
#include "hosted/clock.h"
#include "hosted/http_client.h"
#include "hosted/shared_result.h"

#include <QDateTime>
#include <QObject>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

namespace zo::hosted {
class AuthClient;
}

namespace zo {

class CountryBridge : public QObject {
    Q_OBJECT

public:
    struct Options {
        // Null: the system clock.
        hosted::Clock* clock = nullptr;
        // Time limit of each of the two exchange requests.
        std::chrono::milliseconds requestTimeout = std::chrono::seconds(15);
    };

    static constexpr qint64 kMinAttemptIntervalSeconds = 20;
    static constexpr qint64 kDefaultLifetimeSeconds = 3600;
    static constexpr qint64 kRenewalMarginSeconds = 60;
    static constexpr qint64 kMinRenewalDelaySeconds = 60;
    static constexpr qint64 kMaxRenewalDelaySeconds = 86400;

    CountryBridge(CountryPlane plane, hosted::AuthClient& auth, Options options,
                  QObject* parent = nullptr);
    CountryBridge(CountryPlane plane, hosted::AuthClient& auth, QObject* parent = nullptr);
    ~CountryBridge() override;

    // The bearer token for the next data-plane request: the data-plane token when one
    // is valid for the signed-in user (exchanging first when needed and allowed),
    // otherwise the control-plane access token; none when signed out.
    QCoro::Task<std::optional<QString>> token();
    // A data-plane token is held and not past its use-by time.
    bool hasCountrySession() const;

    // Sign-out or change of user: forget the token and who it was for; the time of
    // the last attempt is kept.
    void reset();
    // After a control-plane token refresh: the next token() may try at once.
    void clearAttemptUser() { m_attemptUserId.reset(); }

    // lifetime (expires_in, default 3600) minus 60 s, within 60..86400 s.
    static qint64 renewalDelaySeconds(std::optional<qint64> expiresIn);

    const CountryPlane& plane() const { return m_plane; }
    const std::optional<QString>& accessToken() const { return m_accessToken; }
    const QDateTime& expiresAt() const { return m_expiresAt; }
    const std::optional<QString>& tokenUserId() const { return m_tokenUserId; }
    const std::optional<QString>& attemptUserId() const { return m_attemptUserId; }
    const QDateTime& attemptAt() const { return m_attemptAt; }
    bool isExchanging() const { return m_inFlight.has_value(); }
    bool hasRefreshTimer() const { return m_refreshTimer != nullptr; }

private:
    hosted::SharedResult<bool> exchange();
    QCoro::Task<> run();
    bool mayTry(const QString& userId) const;
    std::optional<QString> controlUserId() const;
    std::optional<QString> controlAccessToken() const;
    void startRenewal(qint64 delaySeconds);

    CountryPlane m_plane;
    hosted::AuthClient* m_auth;
    Options m_options;
    hosted::Clock* m_clock;
    std::unique_ptr<hosted::HttpClient> m_http;

    std::optional<QString> m_accessToken;
    QDateTime m_expiresAt;
    std::optional<QString> m_tokenUserId;
    std::optional<QString> m_attemptUserId;
    QDateTime m_attemptAt;
    std::optional<hosted::SharedResult<bool>> m_inFlight;
    std::unique_ptr<hosted::ClockTimer> m_refreshTimer;
};

} // namespace zo
