// OffersFeed keeps the offers of the hub's current session (the live on air, else the latest
// live) up to date: it refreshes once when created, then every 3 s, and at once when the hub's
// session or the studio's on-air state changes, with one request in flight at most. Each screen
// that shows offers (the Ofertas section, the live page's offers tab) makes its own and disposes
// it with the screen; the feeds of a process spread their ticks over the 3 s, so that two screens
// never read, compare and redraw a big board in the same moment. Logic only: it notifies with
// changed() and shows nothing itself; a refresh that brings nothing new does not notify.
#pragma once

#include "data/hub_records.h"
#include "data/offer_records.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zo {

class StudioHub;
class Ticker;

namespace offers {

// How long a feed waits before its ticks every `period` begin, so that they fall in the middle
// of the largest gap between the ticks of the feeds already polling (`ticks`: when each ticked
// last, or will tick first, on the clock of `now`); 0 when no other feed polls.
std::chrono::milliseconds spreadDelay(std::chrono::milliseconds now,
                                      const QList<std::chrono::milliseconds>& ticks,
                                      std::chrono::milliseconds period);

} // namespace offers

class OffersFeed : public QObject {
    Q_OBJECT
public:
    // Where a session's offers come from; by default the hub's StudioApi::liveOffers.
    using Source = std::function<QCoro::Task<OffersBoard>(QString sessionId)>;

    // The hub must outlive the feed. Starts at once.
    explicit OffersFeed(StudioHub& hub, QObject* parent = nullptr);
    // Tests hand in their own source before the first refresh.
    OffersFeed(StudioHub& hub, Source source, QObject* parent = nullptr);
    ~OffersFeed() override;

    StudioHub& hub() const { return *m_hub; }
    // The hub's session id and its summary (none when the hub does not list it).
    std::optional<QString> sessionId() const;
    std::optional<LiveSessionSummary> session() const;
    // False without a session; true when the studio is on air with exactly that live, else
    // when the session's status is "live".
    bool onAir() const;
    // The currency of the first offer, else the market's.
    QString currency() const;

    const std::optional<OffersBoard>& board() const { return m_board; }
    const std::optional<QString>& boardSession() const { return m_boardSession; }
    const std::optional<QString>& error() const { return m_error; }
    bool loaded() const { return m_loaded; }
    bool busy() const { return m_busy; }
    bool disposed() const { return m_disposed; }
    // How long the feed waited, after its first refresh, before its ticks began.
    std::chrono::milliseconds tickDelay() const { return m_tickDelay; }

    // Nothing while a refresh is in flight or after disposal.
    QCoro::Task<> refresh();
    // Stops the timer and the listening; nothing is announced afterwards.
    void dispose();

Q_SIGNALS:
    void changed();

private:
    void start();
    void notify();

    StudioHub* m_hub;
    Source m_source;
    std::optional<OffersBoard> m_board;
    std::optional<QString> m_boardSession;
    std::optional<QString> m_error;
    bool m_loaded = false;
    bool m_busy = false;
    bool m_disposed = false;
    bool m_wasOnAir = false;
    std::unique_ptr<Ticker> m_ticker;
    std::chrono::milliseconds m_tickDelay{0};
    // When the feed ticked last (or will tick first), for the feeds made after it.
    std::optional<std::chrono::milliseconds> m_lastTick;
};

} // namespace zo
