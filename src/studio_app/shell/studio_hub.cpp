/*
 * Holds the state that the studio's sections share and ties its parts together. The constructor
 * builds the controller, feed and monitors, and start sets the work going once. Every change of
 * the controller is turned into a StudioReading and handed to follow, which feeds the network
 * monitor and decides when the lives are fetched again. Loads and saves are coroutines that may
 * resume after the hub is gone or disposed, so they check for both before touching members.
 * Listeners hear of new state through changed, which stays quiet after dispose.
 */
#include "shell/studio_hub.h"

#include "core/error_text.h"
#include "core/session.h"
#include "live/live_api.h"
#include "notifications/notification_feed.h"
#include "prefs/studio_prefs.h"
#include "studio/studio_controller.h"
#include "system/network_monitor.h"
#include "system/system_monitor.h"
#include "url_launcher.h"

#include <QPointer>
#include <QRegularExpression>

namespace zo {

namespace {

// The first `n` characters, counting a character outside the basic plane as one.
QString leadingCharacters(const QString& text, int n) {
    // Working on code points keeps a surrogate pair whole, where cutting the QString itself could
    // leave half a character. A text shorter than n is taken entire.
    const QList<uint> points = text.toUcs4();
    QList<uint> kept(points.begin(), points.begin() + std::min<qsizetype>(n, points.size()));
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(kept.constData()), kept.size());
}

} // namespace

std::optional<LiveSessionSummary> latestSession(const QList<LiveSessionSummary>& sessions) {
    for (const LiveSessionSummary& s : sessions) {
        if (s.startedAt)
            return s;
    }
    // Reached only when no summary has a start time.
    if (sessions.isEmpty())
        return std::nullopt;
    return sessions.first();
}

QString storeInitials(const QString& storeName) {
    // Runs of white space count as one separator: "casa  luna sur" gives "CL", "zapatos" gives
    // "ZA", and a blank name gives "Zo".
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QStringList words = storeName.trimmed().split(space, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QStringLiteral("Zo");
    if (words.size() == 1)
        return leadingCharacters(words.first(), 2).toUpper();
    return (leadingCharacters(words.at(0), 1) + leadingCharacters(words.at(1), 1)).toUpper();
}

bool notificationAllowed(const StudioPrefs& prefs, bool onAir, const QString& type) {
    if (!prefs.notifyDesktop())
        return false;
    if (prefs.quietWhileLive() && onAir)
        return false;
    // Kinds are matched as substrings, ignoring case, and the first group that matches decides. A
    // type such as "offer_payment" therefore follows the offers switch, not the orders one.
    const QString t = type.toLower();
    const auto any = [&t](std::initializer_list<const char*> words) {
        return std::any_of(words.begin(), words.end(),
                           [&t](const char* w) { return t.contains(QLatin1String(w)); });
    };
    if (any({"offer"}))
        return prefs.notifyOffers();
    if (any({"order", "sale", "payment", "return"}))
        return prefs.notifyOrders();
    if (any({"message", "question", "chat"}))
        return prefs.notifyMessages();
    // A type that matches no group has no switch of its own, so only the two general checks above
    // can hold it back.
    return true;
}

LinkGrade linkGradeFor(livekit::ConnectionQuality quality, bool reconnecting) {
    if (reconnecting)
        return LinkGrade::poor;
    switch (quality) {
    case livekit::ConnectionQuality::excellent:
        return LinkGrade::excellent;
    case livekit::ConnectionQuality::good:
        return LinkGrade::good;
    case livekit::ConnectionQuality::poor:
    case livekit::ConnectionQuality::lost:
        return LinkGrade::poor;
    case livekit::ConnectionQuality::unknown:
        break;
    }
    return LinkGrade::unknown;
}

StudioReading StudioReading::of(const StudioController& studio) {
    return {studio.sessionId(),
            studio.phase() == StudioPhase::onAir,
            studio.phase() == StudioPhase::ending,
            studio.sendKbps(),
            studio.connectionQuality(),
            studio.reconnecting()};
}

StudioHub::StudioHub(LiveApi& live, StudioPrefs& prefs, ZolvoSession& session, QString storeName,
                     StudioServices services, QObject* parent)
    : QObject(parent)
    , m_session(&session)
    , m_live(&live)
    , m_prefs(&prefs)
    , m_api(session)
    , m_storeName(std::move(storeName))
    , m_services(std::move(services)) {
    // The parameter was moved into m_services by the initialiser list, so the body must read the
    // member. The controller comes first because the feed's filter asks it, through onAir, whether
    // a live is running.
    m_studio = std::make_unique<StudioController>(live, m_api, prefs, m_services.controller,
                                                  m_services.timing);
    m_feed = std::make_unique<NotificationFeed>(session, m_services.notifier,
                                                m_services.tickerFor(StudioJob::notifications));
    // Both callbacks read the preferences when they are called, so a changed switch takes effect
    // without setting them again.
    m_feed->setFilter([this](const QString& type) { return allowsNotification(type); });
    m_feed->setSilent([this] { return notificationsSilent(); });
    // An address given in the services takes precedence over the one in the session's
    // configuration.
    const QUrl speedTest = m_services.speedTestUrl.value_or(QUrl(session.config().speedTestUrl()));
    m_network =
        std::make_unique<NetworkMonitor>(speedTest, m_services.tickerFor(StudioJob::speedTest));
    m_system = std::make_unique<SystemMonitor>(m_services.messenger,
                                               m_services.tickerFor(StudioJob::systemLoad));
    m_following = connect(m_studio.get(), &StudioController::changed, this,
                          [this] { follow(StudioReading::of(*m_studio)); });
}

StudioHub::~StudioHub() {
    dispose();
}

void StudioHub::notify() {
    if (!m_disposed)
        Q_EMIT changed();
}

void StudioHub::setShortcutsHeld(bool held) {
    if (m_shortcutsHeld == held)
        return;
    m_shortcutsHeld = held;
    notify();
}

void StudioHub::start() {
    // Set once and never cleared, m_started makes a second call harmless; a disposed hub cannot be
    // started either.
    if (m_started || m_disposed)
        return;
    m_started = true;
    m_studio->start();
    m_feed->start();
    m_network->start();
    loadSessions();
    loadSettings();
}

QCoro::Task<> StudioHub::loadSessions() {
    QPointer<StudioHub> self(this);
    // The copy lives in the coroutine's frame, so the call does not go through a member of a hub
    // that may be destroyed while it waits.
    const StudioApi api = m_api;
    QList<LiveSessionSummary> sessions;
    try {
        sessions = co_await api.liveSessions();
    } catch (...) {
        co_return;
    }
    // The guarded pointer has to be tested first: once the hub is destroyed, even reading
    // m_disposed through this would be invalid.
    if (!self || self->m_disposed)
        co_return;
    m_sessions = std::move(sessions);
    notify();
}

QCoro::Task<> StudioHub::loadSettings() {
    QPointer<StudioHub> self(this);
    const StudioApi api = m_api;
    StudioSettings settings;
    try {
        settings = co_await api.settings();
    } catch (...) {
        co_return;
    }
    if (!self || self->m_disposed)
        co_return;
    m_settings = std::move(settings);
    notify();
}

QCoro::Task<std::optional<QString>> StudioHub::saveSettings(StudioSettings settings) {
    QPointer<StudioHub> self(this);
    const StudioApi api = m_api;
    // Kept for the rollback, since the new settings are shown before the server has answered.
    const StudioSettings before = m_settings;
    m_settings = settings;
    notify();
    std::exception_ptr failure;
    try {
        co_await api.saveSettings(settings);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return std::nullopt;
    // The rollback needs a living hub, but the failure's text is returned to the caller either
    // way.
    if (self && !self->m_disposed) {
        m_settings = before;
        notify();
    }
    co_return failureText(failure);
}

std::optional<LiveSessionSummary> StudioHub::latestSession() const {
    return zo::latestSession(m_sessions);
}

std::optional<QString> StudioHub::sessionId() const {
    if (m_studio->sessionId())
        return m_studio->sessionId();
    if (const auto latest = latestSession())
        return latest->id;
    return std::nullopt;
}

QString StudioHub::market() const {
    return m_session->plane().code.toLower();
}

// With the plane code "AR", the path "/x" gives the site address followed by "/ar/x". The path's
// own slash is the only separator after the market.
QString StudioHub::site(const QString& path) const {
    return m_session->config().siteUrl() + QLatin1Char('/') + market() + path;
}

bool StudioHub::openSite(const QString& path) const {
    return m_services.launcher && m_services.launcher->launch(QUrl(site(path)));
}

std::optional<QString> StudioHub::brandUrl() const {
    return m_api.brandImageUrl(m_settings.brandImagePath);
}

QString StudioHub::storeInitials() const {
    return zo::storeInitials(m_storeName);
}

void StudioHub::go(StudioSection section, std::any focus) {
    // Section and focus are both set before the signal, so a page built in response to it can
    // already take its focus.
    m_section = section;
    m_focus = std::move(focus);
    notify();
}

bool StudioHub::allowsNotification(const QString& type) const {
    return notificationAllowed(*m_prefs, onAir(), type);
}

bool StudioHub::notificationsSilent() const {
    return !m_prefs->notifySound();
}

bool StudioHub::onAir() const {
    return m_studio->phase() == StudioPhase::onAir;
}

void StudioHub::follow(const StudioReading& reading) {
    if (m_disposed)
        return;
    // The last id is kept when the reading has none, so the same live coming back does not load
    // the list again; only a different id does.
    if (reading.sessionId && reading.sessionId != m_lastLiveId) {
        m_lastLiveId = reading.sessionId;
        loadSessions();
    }
    if (reading.onAir) {
        m_network->setLive(reading.sendKbps, linkGradeFor(reading.quality, reading.reconnecting));
    } else if (m_wasOnAir) {
        // Runs once, on the first reading after being on air. The empty values tell the monitor
        // that there are no live figures any more.
        m_network->setLive(std::nullopt, std::nullopt);
        m_reloadAfterLive = true;
    }
    // The flag carries the reload over the ending phase. For on air, ending, idle it is set at the
    // second reading and used at the third; when a live drops straight to idle, both happen in one
    // call.
    if (m_reloadAfterLive && !reading.onAir && !reading.ending) {
        m_reloadAfterLive = false;
        loadSessions();
    }
    // Updated last, because the branches above compare this reading with the previous one.
    m_wasOnAir = reading.onAir;
}

void StudioHub::dispose() {
    if (m_disposed)
        return;
    // Set before anything is stopped, so that changes raised while the parts shut down are neither
    // followed nor announced, and a second call, such as the destructor's, returns at once.
    m_disposed = true;
    disconnect(m_following);
    m_studio->dispose();
    m_feed->dispose();
    m_network->dispose();
    m_system->dispose();
}

} // namespace zo
