// The seller's notification inbox: polled every 8 seconds, written in Spanish with the
// templates of the public site's dictionary, announced as desktop notifications (as the
// hub's filter allows), and listed by the bell in the top bar.
#pragma once

#include "system/ticker.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zo::hosted {
class HttpClient;
}
namespace zolvo::platform {
class DesktopNotifier;
}

namespace zo {

class ZolvoSession;

// A JSON object of nested objects whose leaves are templates. The text of "notify.a.b" is
// the leaf reached by a, then b, with every "{{ name }}" replaced by the text of params[name]
// (empty when absent), trimmed; none when the key does not start with "notify.", the path
// does not lead to a text, or the result is blank.
std::optional<QString> templateText(const QJsonObject& texts, const QString& key,
                                    const QJsonObject& params);

// How old a notification is, as the bell writes it: "Ahora" under a minute, "Hace 5 min"
// under an hour, "Hace 3 h" under a day, else the day and the month ("4 mar").
QString notificationAge(const QDateTime& createdAt, const QDateTime& now);

struct StudioNotification {
    static inline const QString fallbackTitle = QObject::tr("Tenés un aviso nuevo de Zolvo");

    QString id;
    QString type; // the kind the hub's filter reads; "" when null
    QString title;
    QString body; // "" when the template gives nothing
    QDateTime createdAt;
    bool read = false;

    // `now` stands in for a missing or unreadable created_at.
    static StudioNotification fromRow(const QJsonObject& row, const QJsonObject& texts,
                                      const QDateTime& now);
};

class NotificationFeed : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds pollInterval{8000};
    static constexpr std::chrono::milliseconds dictionaryLimit{10000};
    static inline const QString testTitle = QObject::tr("Así te van a llegar los avisos");
    static inline const QString testBody =
        QObject::tr("Ventas, ofertas y mensajes, también con Studio minimizado.");

    // The inbox is read on the session's current plane; the dictionary comes from its
    // configuration's public site. Without a notifier nothing is announced. `ticker` paces
    // the polls (a timer of the event loop by default).
    NotificationFeed(ZolvoSession& session, zolvo::platform::DesktopNotifier* notifier,
                     std::unique_ptr<Ticker> ticker = nullptr, QObject* parent = nullptr);
    ~NotificationFeed() override;

    // Whether a notification of this kind may be shown on the desktop; all by default.
    void setFilter(std::function<bool(const QString& type)> allow);
    // Whether desktop notifications are silent; not by default.
    void setSilent(std::function<bool()> silent);

    const QList<StudioNotification>& items() const { return m_items; }
    const QJsonObject& texts() const { return m_texts; }
    int unread() const;
    bool notifierReady() const { return m_notifierReady; }
    bool disposed() const { return m_disposed; }

    // Sets up the desktop notifier, loads the dictionary, polls once, then every 8 s.
    QCoro::Task<> start();
    // One round; every failure is swallowed.
    QCoro::Task<> poll();
    // Marks everything read here at once and then on the server; nothing without unread items.
    QCoro::Task<> markAllRead();
    // Shows a sample desktop notification, whatever the filter says. False when there is no
    // notifier or it refused.
    QCoro::Task<bool> test();

    // Stops polling and closes the HTTP client; nothing is announced afterwards.
    void dispose();

Q_SIGNALS:
    void changed();

private:
    void announce(const StudioNotification& n);
    void notify();

    ZolvoSession* m_session;
    zolvo::platform::DesktopNotifier* m_notifier;
    std::unique_ptr<Ticker> m_ticker;
    std::unique_ptr<hosted::HttpClient> m_http;
    std::function<bool(const QString&)> m_allow;
    std::function<bool()> m_silent;
    QList<StudioNotification> m_items;
    QJsonObject m_texts;
    QSet<QString> m_seen;
    bool m_notifierReady = false;
    bool m_firstPoll = true;
    bool m_disposed = false;
};

} // namespace zo
