// DesktopNotifier over the freedesktop notification service (org.freedesktop.Notifications)
// on a D-Bus connection, the session bus by default.
#pragma once

#include "desktop_notifier.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>

namespace zolvo::platform {

class FreedesktopNotifier : public QObject, public DesktopNotifier {
    Q_OBJECT
public:
    explicit FreedesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus(),
                                 QObject* parent = nullptr);

    void initialize(Done done) override;
    void show(const QString& id, const QString& title, const QString& body, bool silent,
              Done done = {}) override;

    // The service escapes nothing itself and may read markup; ours is plain text.
    static QString plainText(const QString& text);

private:
    QDBusConnection m_bus;
    QHash<QString, uint> m_shown;
};

} // namespace zolvo::platform
