// org.freedesktop.ScreenSaver Inhibit/UnInhibit on the session bus. Held while a live is on
// air; without a session bus (or a screen saver service) acquire() says false and nothing
// else happens.
#include "keepawake/create_keep_awake.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>

namespace zo::keepawake {

namespace {

constexpr auto kService = "org.freedesktop.ScreenSaver";
constexpr auto kPath = "/org/freedesktop/ScreenSaver";

// The cookie returned by Inhibit is the lock: UnInhibit needs the same number, and 0 stands for
// not held.
class DBusKeepAwake final : public KeepAwake {
public:
    ~DBusKeepAwake() override { release(); }

    bool acquire(const QString& reason) override {
        if (m_cookie)
            return true;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return false;
        QDBusInterface screenSaver{QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                   QString::fromLatin1(kService), bus};
        // In milliseconds. The Inhibit call blocks its caller, so this bounds how long an
        // unresponsive service can hold up acquire().
        screenSaver.setTimeout(2000);
        const QString app = QCoreApplication::applicationName().isEmpty()
                                ? QStringLiteral("Zolvo Studio")
                                : QCoreApplication::applicationName();
        const QDBusReply<uint> reply = screenSaver.call(QStringLiteral("Inhibit"), app, reason);
        // A reply of 0 counts as a refusal, since m_cookie could not tell it from no lock and
        // release() would skip it.
        if (!reply.isValid() || reply.value() == 0)
            return false;
        m_cookie = reply.value();
        return true;
    }

    void release() override {
        if (!m_cookie)
            return;
        QDBusInterface screenSaver{QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                   QString::fromLatin1(kService), QDBusConnection::sessionBus()};
        screenSaver.setTimeout(2000);
        // Sent without waiting for an answer, so the destructor is not held up by it. The cookie
        // is cleared whatever the outcome, and a later acquire() asks for a new one.
        screenSaver.call(QDBus::NoBlock, QStringLiteral("UnInhibit"), m_cookie);
        m_cookie = 0;
    }

    bool isHeld() const override { return m_cookie != 0; }

private:
    uint m_cookie = 0;
};

} // namespace

std::unique_ptr<KeepAwake> createKeepAwake() {
    return std::make_unique<DBusKeepAwake>();
}

} // namespace zo::keepawake
