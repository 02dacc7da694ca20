// The shared state of one studio: one per signed-in seller, market and store, created by the
// store gate once the preferences are loaded and disposed when the gate goes away. It owns
// the backend call objects, the studio controller, the notification feed and the two
// monitors, knows which section is shown, and keeps the store's recent lives and the
// server-side studio settings. Pages reach it through StudioScope.
#pragma once

#include "data/hub_records.h"
#include "data/studio_api.h"
#include "shell/studio_section.h"
#include "shell/studio_services.h"
#include "system/link_grade.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <any>
#include <memory>
#include <optional>

namespace zo {

class LiveApi;
class NetworkMonitor;
class NotificationFeed;
class StudioController;
class StudioPrefs;
class SystemMonitor;
class ZolvoSession;

// The first summary that has started; the first of all when none has; none for no lives.
std::optional<LiveSessionSummary> latestSession(const QList<LiveSessionSummary>& sessions);

// One or two upper-case letters for a store without a logo: the first two characters of a
// one-word name, the first letters of the first two words of a longer one, "Zo" for none.
QString storeInitials(const QString& storeName);

// Whether a desktop notification of this kind may be shown: not with desktop notifications
// off, not on air while quiet while live is on; then the switch of its kind (offers;
// orders, sales, payments and returns; messages, questions and chat), or yes.
bool notificationAllowed(const StudioPrefs& prefs, bool onAir, const QString& type);

// The network monitor's grade for the media server's view of the connection: poor while the
// room is reconnecting (the last quality it reported no longer holds); otherwise excellent and
// good as they are, poor or lost as poor, anything else unknown.
LinkGrade linkGradeFor(livekit::ConnectionQuality quality, bool reconnecting = false);

// What the hub reads from the studio controller at each of its changes.
struct StudioReading {
    std::optional<QString> sessionId; // the open live session
    bool onAir = false;
    bool ending = false; // the live is being ended on the server
    std::optional<int> sendKbps;
    livekit::ConnectionQuality quality = livekit::ConnectionQuality::unknown;
    bool reconnecting = false; // the room lost its link and is trying to resume it

    static StudioReading of(const StudioController& studio);
};

class StudioHub : public QObject {
    Q_OBJECT
public:
    // `live`, `prefs` and `session` stay the caller's and must outlive the hub.
    StudioHub(LiveApi& live, StudioPrefs& prefs, ZolvoSession& session, QString storeName,
              StudioServices services = {}, QObject* parent = nullptr);
    ~StudioHub() override;

    ZolvoSession& session() const { return *m_session; }
    LiveApi& live() const { return *m_live; }
    StudioApi& api() { return m_api; }
    const StudioApi& api() const { return m_api; }
    StudioPrefs& prefs() const { return *m_prefs; }
    const QString& storeName() const { return m_storeName; }
    const StudioServices& services() const { return m_services; }
    // The desktop's file dialogs, for pages to open and save files with
    // (`StudioScope::read(this).files()`); none when the host has none.
    zolvo::platform::FileSelector* files() const { return m_services.files; }
    StudioController& studio() const { return *m_studio; }
    NotificationFeed& feed() const { return *m_feed; }
    NetworkMonitor& network() const { return *m_network; }
    SystemMonitor& system() const { return *m_system; }

    StudioSection section() const { return m_section; }
    // True while the shortcuts editor is open: the shell's shortcuts then do nothing.
    bool shortcutsHeld() const { return m_shortcutsHeld; }
    void setShortcutsHeld(bool held);

    // The store's recent lives, newest first as the server orders them.
    const QList<LiveSessionSummary>& sessions() const { return m_sessions; }
    const StudioSettings& settings() const { return m_settings; }

    // Called once by the shell when it is first shown: starts the controller, the feed and
    // the network monitor, then loads the lives and the settings without waiting.
    void start();
    bool started() const { return m_started; }

    // Replace the list or the settings and notify; a failure keeps what was there, silently.
    QCoro::Task<> loadSessions();
    QCoro::Task<> loadSettings();
    // Shows the new settings at once and saves them; on failure puts the old ones back and
    // answers the failure's text.
    QCoro::Task<std::optional<QString>> saveSettings(StudioSettings settings);

    std::optional<LiveSessionSummary> latestSession() const;
    // The open live's id while there is one, else the latest session's.
    std::optional<QString> sessionId() const;

    // The current plane's code in lower case.
    QString market() const;
    // <siteUrl>/<market><path>; the path starts with "/".
    QString site(const QString& path) const;
    // Opens site(path) in the system browser; false when nothing took it.
    bool openSite(const QString& path) const;
    // The public address of the store's logo, or none.
    std::optional<QString> brandUrl() const;
    QString storeInitials() const;

    // Shows a section, with a one-shot focus for the page it opens (none clears it).
    void go(StudioSection section, std::any focus = {});
    // The pending focus when it is a T, which is then cleared; otherwise none and the focus
    // stays for the page it was meant for.
    template <typename T>
    std::optional<T> takeFocus() {
        if (const T* target = std::any_cast<T>(&m_focus)) {
            T taken = *target;
            m_focus.reset();
            return taken;
        }
        return std::nullopt;
    }
    bool hasFocus() const { return m_focus.has_value(); }

    // The hub's side of the feed: the notification filter and the sound rule.
    bool allowsNotification(const QString& type) const;
    bool notificationsSilent() const;

    bool onAir() const;

    // The hub's reaction to a change of the controller: a new live id reloads the lives; on
    // air the monitor gets the live bitrate and grade; when the live ends it hears so and
    // the lives are reloaded, once the server has been told (not while still ending, when
    // the list would still show the live as running). Run on every change; tests feed it
    // readings directly.
    void follow(const StudioReading& reading);

    // Stops everything the hub owns; nothing is announced afterwards. Also run on destruction.
    void dispose();
    bool disposed() const { return m_disposed; }

Q_SIGNALS:
    void changed();

private:
    void notify();

    ZolvoSession* m_session;
    LiveApi* m_live;
    StudioPrefs* m_prefs;
    StudioApi m_api;
    QString m_storeName;
    StudioServices m_services;
    std::unique_ptr<StudioController> m_studio;
    std::unique_ptr<NotificationFeed> m_feed;
    std::unique_ptr<NetworkMonitor> m_network;
    std::unique_ptr<SystemMonitor> m_system;
    StudioSection m_section = StudioSection::live;
    bool m_shortcutsHeld = false;
    std::any m_focus;
    QList<LiveSessionSummary> m_sessions;
    StudioSettings m_settings;
    std::optional<QString> m_lastLiveId;
    bool m_wasOnAir = false;
    bool m_reloadAfterLive = false;
    QMetaObject::Connection m_following;
    bool m_started = false;
    bool m_disposed = false;
};

} // namespace zo
