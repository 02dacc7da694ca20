/*
 * Trades the control-plane session for a data-plane token in two HTTP requests and serves that
 * token to callers. token() returns the held token when it is valid for the present user;
 * otherwise it joins or starts an exchange and falls back to the control-plane token. exchange()
 * keeps a single run in flight, shared through m_inFlight, and a successful run() stores the token
 * and sets the timer that starts the next exchange. The coroutines hold a QPointer and test it
 * after waiting, because the bridge may be destroyed while they are suspended.
 */
#include "core/country_bridge.h"

#include "core/json_read.h"

#include "hosted/auth_client.h"
#include "hosted/errors.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace zo {

namespace {

// A moment long past: with m_expiresAt set to it, hasCountrySession() is false.
const QDateTime& epoch() {
    static const QDateTime start = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    return start;
}

// The non-empty text under key of a JSON object answer; none otherwise.
std::optional<QString> nonEmptyText(const QByteArray& body, const QString& key, QJsonObject* out) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        return std::nullopt;
    }
    *out = doc.object();
    const QJsonValue v = out->value(key);
    if (!v.isString() || v.toString().isEmpty()) {
        return std::nullopt;
    }
    return v.toString();
}

} // namespace

CountryBridge::CountryBridge(CountryPlane plane, hosted::AuthClient& auth, Options options,
                             QObject* parent)
    : QObject(parent)
    , m_plane(std::move(plane))
    , m_auth(&auth)
    , m_options(options)
    , m_clock(options.clock ? options.clock : &hosted::Clock::system())
    , m_http(std::make_unique<hosted::HttpClient>())
    , m_expiresAt(epoch())
    , m_attemptAt(epoch()) {}

CountryBridge::CountryBridge(CountryPlane plane, hosted::AuthClient& auth, QObject* parent)
    : CountryBridge(std::move(plane), auth, Options{}, parent) {}

CountryBridge::~CountryBridge() {
    // The timer goes first because its callback holds a plain this pointer.
    m_refreshTimer.reset();
    // A running exchange ends (cancelled) while this object is still whole; its
    // waiters then resume from the event loop and find the bridge gone.
    m_http.reset();
    // Wakes those still waiting on the exchange. token() ignores the result's value and looks at
    // its own pointer instead, so false needs no handling there.
    if (m_inFlight) {
        m_inFlight->finish(false);
    }
}

// Without a lifetime the delay is 3600 - 60 = 3540 s. A lifetime of 90 gives 30, raised to 60; one
// of 100000 gives 99940, lowered to 86400.
qint64 CountryBridge::renewalDelaySeconds(std::optional<qint64> expiresIn) {
    const qint64 lifetime = expiresIn.value_or(kDefaultLifetimeSeconds);
    return std::clamp(lifetime - kRenewalMarginSeconds, kMinRenewalDelaySeconds,
                      kMaxRenewalDelaySeconds);
}

// m_expiresAt is the planned renewal time, not the end of life the server gave: a 3600 s token
// stops counting as held after 3540 s.
bool CountryBridge::hasCountrySession() const {
    return m_accessToken.has_value() && m_clock->now() < m_expiresAt;
}

std::optional<QString> CountryBridge::controlUserId() const {
    const auto user = m_auth->user();
    if (!user) {
        return std::nullopt;
    }
    return user->id;
}

std::optional<QString> CountryBridge::controlAccessToken() const {
    const auto& session = m_auth->session();
    if (!session) {
        return std::nullopt;
    }
    return session->accessToken;
}

// The wait applies per user: a different user, or a cleared m_attemptUserId, may try at once.
// secsTo() counts whole seconds, so 19.9 s after the last attempt is still too early.
bool CountryBridge::mayTry(const QString& userId) const {
    if (m_attemptUserId != userId) {
        return true;
    }
    return m_attemptAt.secsTo(m_clock->now()) >= kMinAttemptIntervalSeconds;
}

// A running exchange is not cancelled here. It may still store a token afterwards, which is why
// m_tokenUserId is compared before a token is handed out.
void CountryBridge::reset() {
    m_refreshTimer.reset();
    m_accessToken.reset();
    m_expiresAt = epoch();
    m_tokenUserId.reset();
    m_attemptUserId.reset();
}

QCoro::Task<std::optional<QString>> CountryBridge::token() {
    const std::optional<QString> id = controlUserId();
    // A token is handed out only to the user it was obtained for: a run that was in
    // flight during a change of user may have stored one for the previous user.
    if (hasCountrySession() && m_tokenUserId == id) {
        std::optional<QString> current = m_accessToken;
        co_return current;
    }
    QPointer<CountryBridge> self(this);
    // Joining a running exchange is not subject to the attempt interval; starting one is.
    if (m_inFlight) {
        co_await m_inFlight->wait();
    } else if (id && mayTry(*id)) {
        co_await exchange().wait();
    }
    if (!self) {
        co_return std::nullopt;
    }
    // id dates from before the wait. If the user changed meanwhile, a token stored for the new one
    // does not match, and the call falls back to the control-plane token of the session current by
    // then.
    if (hasCountrySession() && m_tokenUserId == id) {
        std::optional<QString> current = m_accessToken;
        co_return current;
    }
    // The request goes out with the control-plane token; the data plane decides.
    std::optional<QString> fallback = controlAccessToken();
    co_return fallback;
}

hosted::SharedResult<bool> CountryBridge::exchange() {
    if (m_inFlight) {
        return *m_inFlight;
    }
    // The attempt is noted before its outcome is known, so a failed exchange also holds back the
    // next token() for the interval.
    m_attemptUserId = controlUserId();
    m_attemptAt = m_clock->now();
    // The marker must be set before the coroutine starts: run() can end without suspending, for
    // instance when signed out, and m_inFlight is then cleared before exchange() returns. The
    // local copy stays usable.
    m_inFlight.emplace();
    hosted::SharedResult<bool> shared = *m_inFlight;
    // The lambda takes parameters instead of captures: parameters live in the coroutine frame,
    // while captures would die with the temporary lambda at the first suspension.
    [](QPointer<CountryBridge> self, hosted::SharedResult<bool> shared) -> QCoro::Task<> {
        co_await self->run();
        // Cleared before finish(), so that whoever wakes up no longer finds an exchange in flight.
        if (self) {
            self->m_inFlight.reset();
        }
        shared.finish(true);
    }(QPointer<CountryBridge>(this), shared);
    return shared;
}

QCoro::Task<> CountryBridge::run() {
    QPointer<CountryBridge> self(this);
    try {
        std::optional<hosted::AuthSession> session = m_auth->session();
        if (!session) {
            co_return;
        }
        // If the refresh yields no session, the expired one is still sent and the server decides.
        if (session->expiresWithin(m_clock->now(), 0)) {
            std::optional<hosted::AuthSession> refreshed = co_await m_auth->refreshSession();
            if (!self) {
                co_return;
            }
            if (refreshed) {
                session = std::move(refreshed);
            }
        }
        const QString base =
            m_plane.url.endsWith(QLatin1Char('/')) ? m_plane.url.chopped(1) : m_plane.url;

        hosted::HttpRequest ask;
        ask.method = "POST";
        ask.url = QUrl(base + QStringLiteral("/functions/v1/country-session"));
        ask.setHeader("Authorization", "Bearer " + session->accessToken.toUtf8());
        ask.setHeader("Content-Type", "application/json");
        ask.timeout = m_options.requestTimeout;
        const hosted::HttpResponse issued = co_await m_http->send(std::move(ask));
        if (!self || issued.status != 200) {
            co_return;
        }
        QJsonObject issuedBody;
        const auto tokenHash = nonEmptyText(issued.body, QStringLiteral("token_hash"), &issuedBody);
        if (!tokenHash) {
            co_return;
        }

        hosted::HttpRequest verify;
        verify.method = "POST";
        verify.url = QUrl(base + QStringLiteral("/auth/v1/verify"));
        verify.setHeader("apikey", m_plane.apiKey.toUtf8());
        verify.setHeader("Content-Type", "application/json");
        verify.body =
            QJsonDocument(QJsonObject{{QStringLiteral("type"), QStringLiteral("magiclink")},
                                      {QStringLiteral("token_hash"), *tokenHash}})
                .toJson(QJsonDocument::Compact);
        verify.timeout = m_options.requestTimeout;
        const hosted::HttpResponse redeemed = co_await m_http->send(std::move(verify));
        if (!self || redeemed.status != 200) {
            co_return;
        }
        QJsonObject sessionBody;
        const auto accessToken =
            nonEmptyText(redeemed.body, QStringLiteral("access_token"), &sessionBody);
        if (!accessToken) {
            co_return;
        }
        std::optional<qint64> expiresIn;
        const QJsonValue lifetime = sessionBody.value(QStringLiteral("expires_in"));
        if (lifetime.isDouble()) {
            expiresIn = saturatedInteger(lifetime.toDouble());
        }
        const qint64 delay = renewalDelaySeconds(expiresIn);
        // Stored once both requests have succeeded, so a failed renewal leaves the earlier token
        // and its expiry untouched.
        m_accessToken = *accessToken;
        m_expiresAt = m_clock->now().addSecs(delay);
        // The user of the session that was exchanged, who need not be the one signed in by now.
        m_tokenUserId = session->user.id;
        startRenewal(delay);
    } catch (...) {
        // Whatever went wrong, no token this time: requests carry the control-plane
        // token meanwhile, and the in-flight marker must still be cleared.
    }
}

// Called at the end of a successful run, so a failed renewal sets no further timer; the next
// token() that finds no valid token tries again.
void CountryBridge::startRenewal(qint64 delaySeconds) {
    m_refreshTimer = m_clock->schedule(std::chrono::seconds(delaySeconds), [this]() {
        m_refreshTimer.reset();
        if (!m_auth->session()) {
            return;
        }
        m_attemptUserId.reset();
        exchange();
    });
}

} // namespace zo
