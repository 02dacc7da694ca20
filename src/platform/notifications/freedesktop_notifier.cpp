/*
 * Turns each notification into an asynchronous D-Bus call and reports the outcome through a
 * callback when the reply arrives. The number the service returns is remembered under the caller's
 * identifier, so a later show() with that identifier can replace the earlier notification.
 * initialize() only probes whether a service answers, and show() does not check that it has run.
 */
#include "freedesktop_notifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>

namespace zolvo::platform {

namespace {
constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
constexpr char kInterface[] = "org.freedesktop.Notifications";
constexpr char kAppName[] = "Zolvo Studio";
} // namespace

FreedesktopNotifier::FreedesktopNotifier(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus)) {}

QString FreedesktopNotifier::plainText(const QString& text) {
    return text.toHtmlEscaped();
}

// `done` must be callable, since it is invoked unchecked. It runs before this method returns when
// the bus is not connected, otherwise once the reply or the 5-second timeout comes in.
void FreedesktopNotifier::initialize(Done done) {
    if (!m_bus.isConnected()) {
        done(false);
        return;
    }
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
        QStringLiteral("GetServerInformation"));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [done = std::move(done)](QDBusPendingCallWatcher* w) {
                done(!w->isError());
                w->deleteLater();
            });
}

void FreedesktopNotifier::show(const QString& id, const QString& title, const QString& body,
                               bool silent, Done done) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                       QLatin1String(kInterface), QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("suppress-sound"), silent);
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("zolvo-studio"));
    // The second argument is the number to replace; 0, for an identifier with no number yet, asks
    // for a new notification. The last one, -1, leaves the expiry time to the service.
    call << QLatin1String(kAppName) << m_shown.value(id, 0u) << QString() << plainText(title)
         << plainText(body) << QStringList() << hints << -1;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, id, done = std::move(done)](QDBusPendingCallWatcher* w) {
                const QDBusPendingReply<uint> reply = *w;
                if (!reply.isError())
                    m_shown.insert(id, reply.value());
                if (done)
                    done(!reply.isError());
                // The watcher is still emitting the signal handled here, so its deletion has to
                // wait for the event loop.
                w->deleteLater();
            });
}

} // namespace zolvo::platform
