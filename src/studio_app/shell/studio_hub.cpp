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
    if (sessions.isEmpty())
        return std::nullopt;
    return sessions.first();
}

QString storeInitials(const QString& storeName) {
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
    , session_(&session)
    , live_(&live)
    , prefs_(&prefs)
    , api_(session)
    , storeName_(std::move(storeName))
    , services_(std::move(services)) {
    studio_ = std::make_unique<StudioController>(live, api_, prefs, services_.controller,
                                                 services_.timing);
    feed_ = std::make_unique<NotificationFeed>(session, services_.notifier,
                                               services_.tickerFor(StudioJob::notifications));
    feed_->setFilter([this](const QString& type) { return allowsNotification(type); });
    feed_->setSilent([this] { return notificationsSilent(); });
    const QUrl speedTest = services_.speedTestUrl.value_or(QUrl(session.config().speedTestUrl()));
    network_ =
        std::make_unique<NetworkMonitor>(speedTest, services_.tickerFor(StudioJob::speedTest));
    system_ = std::make_unique<SystemMonitor>(services_.messenger,
                                              services_.tickerFor(StudioJob::systemLoad));
    following_ = connect(studio_.get(), &StudioController::changed, this,
                         [this] { follow(StudioReading::of(*studio_)); });
}

StudioHub::~StudioHub() {
    dispose();
}

void StudioHub::notify() {
    if (!disposed_)
        Q_EMIT changed();
}

void StudioHub::setShortcutsHeld(bool held) {
    if (shortcutsHeld_ == held)
        return;
    shortcutsHeld_ = held;
    notify();
}

void StudioHub::start() {
    if (started_ || disposed_)
        return;
    started_ = true;
    studio_->start();
    feed_->start();
    network_->start();
    loadSessions();
    loadSettings();
}

QCoro::Task<> StudioHub::loadSessions() {
    QPointer<StudioHub> self(this);
    const StudioApi api = api_;
    QList<LiveSessionSummary> sessions;
    try {
        sessions = co_await api.liveSessions();
    } catch (...) {
        co_return;
    }
    if (!self || self->disposed_)
        co_return;
    sessions_ = std::move(sessions);
    notify();
}

QCoro::Task<> StudioHub::loadSettings() {
    QPointer<StudioHub> self(this);
    const StudioApi api = api_;
    StudioSettings settings;
    try {
        settings = co_await api.settings();
    } catch (...) {
        co_return;
    }
    if (!self || self->disposed_)
        co_return;
    settings_ = std::move(settings);
    notify();
}

QCoro::Task<std::optional<QString>> StudioHub::saveSettings(StudioSettings settings) {
    QPointer<StudioHub> self(this);
    const StudioApi api = api_;
    const StudioSettings before = settings_;
    settings_ = settings;
    notify();
    std::exception_ptr failure;
    try {
        co_await api.saveSettings(settings);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return std::nullopt;
    if (self && !self->disposed_) {
        settings_ = before;
        notify();
    }
    co_return failureText(failure);
}

std::optional<LiveSessionSummary> StudioHub::latestSession() const {
    return zo::latestSession(sessions_);
}

std::optional<QString> StudioHub::sessionId() const {
    if (studio_->sessionId())
        return studio_->sessionId();
    if (const auto latest = latestSession())
        return latest->id;
    return std::nullopt;
}

QString StudioHub::market() const {
    return session_->plane().code.toLower();
}

QString StudioHub::site(const QString& path) const {
    return session_->config().siteUrl() + QLatin1Char('/') + market() + path;
}

bool StudioHub::openSite(const QString& path) const {
    return services_.launcher && services_.launcher->launch(QUrl(site(path)));
}

std::optional<QString> StudioHub::brandUrl() const {
    return api_.brandImageUrl(settings_.brandImagePath);
}

QString StudioHub::storeInitials() const {
    return zo::storeInitials(storeName_);
}

void StudioHub::go(StudioSection section, std::any focus) {
    section_ = section;
    focus_ = std::move(focus);
    notify();
}

bool StudioHub::allowsNotification(const QString& type) const {
    return notificationAllowed(*prefs_, onAir(), type);
}

bool StudioHub::notificationsSilent() const {
    return !prefs_->notifySound();
}

bool StudioHub::onAir() const {
    return studio_->phase() == StudioPhase::onAir;
}

void StudioHub::follow(const StudioReading& reading) {
    if (disposed_)
        return;
    if (reading.sessionId && reading.sessionId != lastLiveId_) {
        lastLiveId_ = reading.sessionId;
        loadSessions();
    }
    if (reading.onAir) {
        network_->setLive(reading.sendKbps, linkGradeFor(reading.quality, reading.reconnecting));
    } else if (wasOnAir_) {
        network_->setLive(std::nullopt, std::nullopt);
        reloadAfterLive_ = true;
    }
    if (reloadAfterLive_ && !reading.onAir && !reading.ending) {
        reloadAfterLive_ = false;
        loadSessions();
    }
    wasOnAir_ = reading.onAir;
}

void StudioHub::dispose() {
    if (disposed_)
        return;
    disposed_ = true;
    disconnect(following_);
    studio_->dispose();
    feed_->dispose();
    network_->dispose();
    system_->dispose();
}

} // namespace zo
