/*
 * Keeps one session in memory and in the storage, and renews it through a timer or on demand.
 * Sign-in, refresh and user updates all end in adopt, which stores the session, publishes it, sets
 * the next timer and emits the event; sign-out and a refused refresh end in forget. Each await may
 * let other calls run or the client be destroyed, so code that resumes checks a QPointer before it
 * touches members. The generation number tells a resumed refresh or adopt whether its session is
 * still the current one.
 */
#include "hosted/auth_client.h"

#include "hosted/errors.h"
#include "hosted/session_storage.h"

#include <QJsonDocument>
#include <QPointer>

namespace zo::hosted {

namespace {

QByteArray jsonBody(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// A refusal that means the session is gone for good (as opposed to a service that is
// down for a moment).
bool isSessionRefusal(const AuthError& error) {
    // 400 or 401 counts as a refusal, while 408, 429 and 503 do not. A status that is not a number
    // reads as 0 and does not count either.
    const int status = error.status().toInt();
    return status >= 400 && status < 500 && status != 429 && status != 408;
}

} // namespace

AuthClient::AuthClient(QUrl url, QString apiKey, SessionStorage* storage, AuthOptions options,
                       QObject* parent)
    : QObject(parent)
    , m_url(std::move(url))
    , m_apiKey(std::move(apiKey))
    , m_storage(storage)
    , m_options(std::move(options))
    , m_clock(m_options.clock ? m_options.clock : &Clock::system())
    , m_http(std::make_unique<HttpClient>()) {}

AuthClient::~AuthClient() {
    m_refreshTimer.reset();
    // Abandon requests while this object is still whole.
    m_http.reset();
    // Callers still waiting for a refresh get no session instead of waiting for ever.
    if (m_refreshing) {
        m_refreshing->finish(std::nullopt);
    }
}

std::optional<AuthUser> AuthClient::user() const {
    if (!m_session) {
        return std::nullopt;
    }
    return m_session->user;
}

HttpRequest AuthClient::request(const QByteArray& method, const QString& pathAndQuery) const {
    HttpRequest r;
    r.method = method;
    // The base address may end in a slash; it is stripped because each path passed in starts with
    // one.
    r.url = QUrl(m_url.toString(QUrl::StripTrailingSlash) + pathAndQuery);
    r.setHeader("apikey", m_apiKey.toUtf8());
    r.setHeader("Content-Type", "application/json");
    r.timeout = m_options.requestTimeout;
    return r;
}

QCoro::Task<> AuthClient::initialize() {
    if (!m_storage) {
        co_return;
    }
    QPointer<AuthClient> self(this);
    const std::optional<QString> stored = co_await m_storage->read(m_options.storageKey);
    if (!self || !stored) {
        co_return;
    }
    const auto kept =
        AuthSession::fromJson(QJsonDocument::fromJson(stored->toUtf8()).object(), m_clock->now());
    if (!kept) {
        co_await m_storage->remove(m_options.storageKey);
        co_return;
    }
    m_session = kept;
    if (kept->expiresWithin(m_clock->now(), m_options.refreshMarginSeconds)) {
        try {
            co_await refreshSession();
        } catch (const Error&) {
            // No answer: keep the session and try again later.
            if (self && m_session) {
                m_refreshTimer =
                    m_clock->schedule(m_options.retryDelay, [this]() { autoRefresh(); });
            }
        }
        if (!self) {
            co_return;
        }
    } else {
        scheduleRefresh();
    }
    // A refused refresh has cleared the session by now, and then no initialSession follows. After
    // a successful one, tokenRefreshed has already been emitted before this event.
    if (m_session) {
        Q_EMIT authStateChanged(AuthEvent::initialSession);
    }
}

QCoro::Task<AuthSession> AuthClient::signInWithPassword(QString email, QString password) {
    QPointer<AuthClient> self(this);
    HttpRequest r = request("POST", QStringLiteral("/auth/v1/token?grant_type=password"));
    r.body = jsonBody({{QLatin1String("email"), email}, {QLatin1String("password"), password}});
    const HttpResponse answer = co_await m_http->send(std::move(r));
    if (!self) {
        throw cancelledRequest();
    }
    if (answer.status != 200) {
        throw AuthError::fromAnswer(answer.status, answer.body);
    }
    const auto session =
        AuthSession::fromJson(QJsonDocument::fromJson(answer.body).object(), m_clock->now());
    if (!session) {
        throw ReplyError(QStringLiteral("The sign-in answer holds no session"));
    }
    // Bumped only once a valid session has arrived, so a failed sign-in leaves the old session and
    // its running refresh alone. It must precede adopt, which remembers the number on entry.
    ++m_generation;
    co_await adopt(*session, AuthEvent::signedIn);
    co_return *session;
}

QCoro::Task<> AuthClient::signOut() {
    QPointer<AuthClient> self(this);
    // Copied because forget clears the session, while the revocation below still needs its access
    // token.
    const std::optional<AuthSession> old = m_session;
    ++m_generation;
    co_await forget(old.has_value());
    if (!self || !old) {
        co_return;
    }
    HttpRequest r = request("POST", QStringLiteral("/auth/v1/logout"));
    r.setHeader("Authorization", "Bearer " + old->accessToken.toUtf8());
    const HttpResponse answer = co_await m_http->send(std::move(r));
    // 401/403/404: the session was already gone on the service; nothing to revoke.
    if (!answer.isSuccess() && answer.status != 401 && answer.status != 403 &&
        answer.status != 404) {
        throw AuthError::fromAnswer(answer.status, answer.body);
    }
}

QCoro::Task<std::optional<AuthSession>> AuthClient::refreshSession() {
    if (!m_session) {
        co_return std::nullopt;
    }
    if (!m_refreshing) {
        m_refreshing.emplace();
        // This copy shares its result with the member, which the refresh may clear before the wait
        // below begins.
        auto shared = *m_refreshing;
        QPointer<AuthClient> self(this);
        // The coroutine below takes its values as parameters, not captures: the lambda object is
        // gone after the statement, but the parameters live on in the coroutine frame.
        const quint64 generation = m_generation;
        // The refresh runs on its own; every caller, this one included, waits for it.
        [](QPointer<AuthClient> self, SharedResult<std::optional<AuthSession>> shared,
           QString token, quint64 generation) -> QCoro::Task<> {
            try {
                auto result = co_await self->runRefresh(token, generation);
                // Cleared before the waiters wake, so that one asking again starts a new refresh
                // instead of joining the finished one.
                if (self) {
                    self->m_refreshing.reset();
                }
                shared.finish(std::move(result));
            } catch (...) {
                if (self) {
                    self->m_refreshing.reset();
                }
                shared.fail(std::current_exception());
            }
        }(self, shared, m_session->refreshToken, generation);
        co_return co_await shared.wait();
    }
    auto shared = *m_refreshing;
    co_return co_await shared.wait();
}

QCoro::Task<std::optional<AuthSession>> AuthClient::runRefresh(QString refreshToken,
                                                               quint64 generation) {
    QPointer<AuthClient> self(this);
    HttpRequest r = request("POST", QStringLiteral("/auth/v1/token?grant_type=refresh_token"));
    r.body = jsonBody({{QLatin1String("refresh_token"), refreshToken}});
    const HttpResponse answer = co_await m_http->send(std::move(r));
    // This comes before the status check so that a refusal of the old token cannot sign out a new
    // session. If the refresh began at generation 3 and a sign-in made it 4, the caller gets the
    // new session.
    if (!self || generation != m_generation) {
        // Signed out or signed in anew meanwhile: this answer belongs to the old session.
        co_return self ? m_session : std::nullopt;
    }
    if (answer.status != 200) {
        const AuthError error = AuthError::fromAnswer(answer.status, answer.body);
        if (isSessionRefusal(error)) {
            // Makes an adopt that is still writing the old session give up when it resumes.
            ++m_generation;
            co_await forget(true);
            co_return std::nullopt;
        }
        throw error;
    }
    const auto session =
        AuthSession::fromJson(QJsonDocument::fromJson(answer.body).object(), m_clock->now());
    if (!session) {
        throw ReplyError(QStringLiteral("The refresh answer holds no session"));
    }
    co_await adopt(*session, AuthEvent::tokenRefreshed);
    co_return *session;
}

QCoro::Task<std::optional<QString>> AuthClient::accessToken() {
    if (!m_session) {
        co_return std::nullopt;
    }
    if (!m_session->expiresWithin(m_clock->now(), m_options.refreshMarginSeconds)) {
        co_return QString(m_session->accessToken);
    }
    QPointer<AuthClient> self(this);
    try {
        const auto refreshed = co_await refreshSession();
        if (refreshed) {
            co_return refreshed->accessToken;
        }
        co_return std::nullopt;
    } catch (const Error&) {
        // No answer from the service: the request goes out with what we have.
    }
    // The wait may have ended in a sign-out, so the session is looked up afresh.
    if (!self || !m_session) {
        co_return std::nullopt;
    }
    co_return QString(m_session->accessToken);
}

QCoro::Task<AuthUser> AuthClient::fetchUser() {
    QPointer<AuthClient> self(this);
    const std::optional<QString> token = co_await accessToken();
    if (!self || !token) {
        throw AuthError(QStringLiteral("Auth session missing!"), QString(), QString());
    }
    HttpRequest r = request("GET", QStringLiteral("/auth/v1/user"));
    r.setHeader("Authorization", "Bearer " + token->toUtf8());
    const HttpResponse answer = co_await m_http->send(std::move(r));
    if (!self) {
        throw cancelledRequest();
    }
    if (answer.status != 200) {
        throw AuthError::fromAnswer(answer.status, answer.body);
    }
    const auto user = AuthUser::fromJson(QJsonDocument::fromJson(answer.body).object());
    if (!user) {
        throw ReplyError(QStringLiteral("The user answer holds no user"));
    }
    // Another user may have signed in during the request. Starting from the current session also
    // keeps tokens that were renewed meanwhile.
    if (m_session && m_session->user.id == user->id) {
        AuthSession updated = *m_session;
        updated.user = *user;
        co_await adopt(updated, AuthEvent::userUpdated);
    }
    co_return *user;
}

// Does not bump the generation itself: a sign-in does so beforehand, while a refresh or a user
// update continues the same session.
QCoro::Task<> AuthClient::adopt(AuthSession session, AuthEvent event) {
    QPointer<AuthClient> self(this);
    const quint64 generation = m_generation;
    if (m_storage) {
        const QString text =
            QString::fromUtf8(QJsonDocument(session.toJson()).toJson(QJsonDocument::Compact));
        co_await m_storage->write(m_options.storageKey, text);
        // A sign-in or sign-out during the write has decided the state anew, and going on would
        // bring the older session back.
        if (!self || generation != m_generation) {
            co_return;
        }
    }
    m_session = std::move(session);
    scheduleRefresh();
    Q_EMIT authStateChanged(event);
}

// Callers bump the generation first. The session and timer go before the first await, so other
// code sees the signed-out state at once, while the event waits for the storage.
QCoro::Task<> AuthClient::forget(bool announce) {
    QPointer<AuthClient> self(this);
    m_session.reset();
    m_refreshTimer.reset();
    if (m_storage) {
        co_await m_storage->remove(m_options.storageKey);
        if (!self) {
            co_return;
        }
    }
    if (announce) {
        Q_EMIT authStateChanged(AuthEvent::signedOut);
    }
}

void AuthClient::scheduleRefresh() {
    m_refreshTimer.reset();
    if (!m_session) {
        return;
    }
    // With a margin of 60 seconds and an expiry at 13:00:00 the refresh is due at 12:59:00. A
    // moment already past gives a delay of 0.
    const qint64 ms =
        m_clock->now().msecsTo(m_session->expiresAt.addSecs(-m_options.refreshMarginSeconds));
    m_refreshTimer = m_clock->schedule(std::chrono::milliseconds(std::max<qint64>(ms, 0)),
                                       [this]() { autoRefresh(); });
}

void AuthClient::autoRefresh() {
    // The fired timer is dropped so that one found after a failure is known to be newer, for
    // example from a sign-in, and is left in place.
    m_refreshTimer.reset();
    [](QPointer<AuthClient> self) -> QCoro::Task<> {
        try {
            co_await self->refreshSession();
        } catch (const Error&) {
            if (self && self->m_session && !self->m_refreshTimer) {
                // The raw pointer suffices because the client owns the timer, and destroying the
                // timer cancels the call.
                self->m_refreshTimer = self->m_clock->schedule(
                    self->m_options.retryDelay, [raw = self.data()]() { raw->autoRefresh(); });
            }
        }
    }(QPointer<AuthClient>(this));
}

} // namespace zo::hosted
