#include "notifications/notification_feed.h"

#include "core/json_read.h"
#include "core/session.h"
#include "desktop_notifier.h"
#include "hosted/http_client.h"

#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QPointer>
#include <QPromise>
#include <QRegularExpression>

#include <QCoro/QCoroFuture>

namespace zo {

namespace {

const QString kNotifyPrefix = QStringLiteral("notify.");

} // namespace

std::optional<QString> templateText(const QJsonObject& texts, const QString& key,
                                    const QJsonObject& params) {
    if (!key.startsWith(kNotifyPrefix))
        return std::nullopt;
    const QStringList path = key.mid(kNotifyPrefix.size()).split(QLatin1Char('.'));
    QJsonValue node = texts;
    for (const QString& name : path) {
        if (!node.isObject())
            return std::nullopt;
        const QJsonObject object = node.toObject();
        if (!object.contains(name))
            return std::nullopt;
        node = object.value(name);
    }
    if (!node.isString())
        return std::nullopt;
    static const QRegularExpression placeholder(QStringLiteral("\\{\\{\\s*(\\w+)\\s*\\}\\}"));
    const QString source = node.toString();
    QString out;
    qsizetype from = 0;
    for (auto it = placeholder.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(source).mid(from, m.capturedStart() - from);
        out += jsonText(params.value(m.captured(1)));
        from = m.capturedEnd();
    }
    out += QStringView(source).mid(from);
    out = out.trimmed();
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

QString notificationAge(const QDateTime& createdAt, const QDateTime& now) {
    const qint64 seconds = createdAt.secsTo(now);
    if (seconds < 60)
        return QStringLiteral("Ahora");
    if (seconds < 3600)
        return QStringLiteral("Hace %1 min").arg(seconds / 60);
    if (seconds < 24 * 3600)
        return QStringLiteral("Hace %1 h").arg(seconds / 3600);
    return QLocale(QLocale::Spanish, QLocale::Spain).toString(createdAt, QStringLiteral("d MMM"));
}

StudioNotification StudioNotification::fromRow(const QJsonObject& row, const QJsonObject& texts,
                                               const QDateTime& now) {
    const QJsonValue paramsValue = row.value(QStringLiteral("params_json"));
    const QJsonObject params = paramsValue.isObject() ? paramsValue.toObject() : QJsonObject();
    StudioNotification n;
    n.id = jsonText(row.value(QStringLiteral("id")));
    n.type = jsonText(row.value(QStringLiteral("type")));
    const QString titleKey = jsonText(row.value(QStringLiteral("title_key")));
    if (const auto title = templateText(texts, titleKey, params)) {
        n.title = *title;
    } else {
        const QString given = jsonText(params.value(QStringLiteral("title"))).trimmed();
        n.title = given.isEmpty() ? fallbackTitle : given;
    }
    n.body = templateText(texts, jsonText(row.value(QStringLiteral("body_key"))), params)
                 .value_or(QString());
    n.createdAt = parseTimestamp(jsonText(row.value(QStringLiteral("created_at")))).value_or(now);
    const QJsonValue readAt = row.value(QStringLiteral("read_at"));
    n.read = !(readAt.isNull() || readAt.isUndefined());
    return n;
}

NotificationFeed::NotificationFeed(ZolvoSession& session,
                                   zolvo::platform::DesktopNotifier* notifier,
                                   std::unique_ptr<Ticker> ticker, QObject* parent)
    : QObject(parent)
    , session_(&session)
    , notifier_(notifier)
    , ticker_(ticker ? std::move(ticker) : std::make_unique<TimerTicker>())
    , http_(std::make_unique<hosted::HttpClient>()) {
    connect(ticker_.get(), &Ticker::tick, this, [this] { poll(); });
}

NotificationFeed::~NotificationFeed() {
    dispose();
}

void NotificationFeed::setFilter(std::function<bool(const QString&)> allow) {
    allow_ = std::move(allow);
}

void NotificationFeed::setSilent(std::function<bool()> silent) {
    silent_ = std::move(silent);
}

int NotificationFeed::unread() const {
    return int(std::count_if(items_.begin(), items_.end(),
                             [](const StudioNotification& n) { return !n.read; }));
}

void NotificationFeed::notify() {
    if (!disposed_)
        Q_EMIT changed();
}

QCoro::Task<> NotificationFeed::start() {
    QPointer<NotificationFeed> self(this);
    if (notifier_) {
        // Answered later; the first poll announces nothing, so it need not wait for it.
        notifier_->initialize([self](bool ok) {
            if (self && ok)
                self->notifierReady_ = true;
        });
    }
    try {
        hosted::HttpRequest request;
        request.url = QUrl(session_->config().siteUrl() + QStringLiteral("/i18n/es/notify.json"));
        request.timeout = dictionaryLimit;
        const hosted::HttpResponse response = co_await http_->send(std::move(request));
        if (!self || self->disposed_)
            co_return;
        if (response.status == 200) {
            const QJsonDocument doc = QJsonDocument::fromJson(response.body);
            if (doc.isObject())
                texts_ = doc.object();
        }
    } catch (...) {
        // No dictionary: titles fall back to the row's own or the generic one.
    }
    if (!self || self->disposed_)
        co_return;
    co_await poll();
    if (!self || self->disposed_)
        co_return;
    ticker_->start(pollInterval);
}

QCoro::Task<> NotificationFeed::poll() {
    QPointer<NotificationFeed> self(this);
    ZolvoSession* session = session_;
    // Built before the co_await: g++ 12 cannot hold string-literal braces inside one.
    QJsonObject params;
    params.insert(QStringLiteral("p_limit"), 20);
    QJsonValue answer;
    try {
        answer = co_await session->country().rpc(QStringLiteral("my_notifications"), params);
    } catch (...) {
        co_return;
    }
    if (!self || self->disposed_ || !answer.isArray())
        co_return;
    const QDateTime now = session->clock().now().toLocalTime();
    QList<StudioNotification> list;
    for (const QJsonValue& row : answer.toArray()) {
        if (!row.isObject())
            co_return;
        list.append(StudioNotification::fromRow(row.toObject(), texts_, now));
    }
    QList<StudioNotification> fresh;
    for (const StudioNotification& n : list) {
        if (!n.read && !seen_.contains(n.id))
            fresh.append(n);
    }
    for (const StudioNotification& n : list)
        seen_.insert(n.id);
    items_ = list;
    if (!firstPoll_) {
        // Oldest first, as they arrived.
        for (auto it = fresh.crbegin(); it != fresh.crend(); ++it)
            announce(*it);
    }
    firstPoll_ = false;
    notify();
}

void NotificationFeed::announce(const StudioNotification& n) {
    if (!notifierReady_ || !notifier_ || disposed_)
        return;
    if (allow_ && !allow_(n.type))
        return;
    notifier_->show(n.id, n.title, n.body, silent_ && silent_());
}

QCoro::Task<> NotificationFeed::markAllRead() {
    if (disposed_ || unread() == 0)
        co_return;
    for (StudioNotification& n : items_)
        n.read = true;
    notify();
    ZolvoSession* session = session_;
    QJsonObject params;
    params.insert(QStringLiteral("p_ids"), QJsonValue::Null);
    try {
        co_await session->country().rpc(QStringLiteral("mark_notifications_read"), params);
    } catch (...) {
        // The next poll shows the server's state again.
    }
}

QCoro::Task<bool> NotificationFeed::test() {
    if (!notifierReady_ || !notifier_ || disposed_)
        co_return false;
    // The notifier answers through a callback; a promise turns it into something to await.
    // Should the callback be dropped unanswered, the promise cancels and the answer is false.
    auto promise = std::make_shared<QPromise<void>>();
    auto shown = std::make_shared<bool>(false);
    promise->start();
    QFuture<void> done = promise->future();
    const QString id =
        QStringLiteral("studio-test-") + QString::number(QDateTime::currentMSecsSinceEpoch());
    notifier_->show(id, testTitle, testBody, silent_ && silent_(), [promise, shown](bool ok) {
        *shown = ok;
        promise->finish();
    });
    promise.reset();
    co_await done;
    co_return *shown;
}

void NotificationFeed::dispose() {
    if (disposed_)
        return;
    disposed_ = true;
    ticker_->stop();
    // Requests still running end as cancelled; their rounds stop at the disposed check.
    http_.reset();
}

} // namespace zo
