/*
 * Chooses which live to show, loads its figures and rebuilds the screen from the result. Control
 * runs one way: a change in the hub or studio leads to choose(), a new choice to load(), and its
 * outcome to build(). choose() and build() are mostly reached through zero-delay timers that merge
 * several requests into one. A load counter discards replies that a newer load has overtaken, and
 * a text key lets build() leave the widgets alone when what it describes is the same.
 */
#include "analytics_page.h"

#include "analytics_dashboard.h"
#include "session_picker.h"

#include "analytics/page_logic.h"
#include "shell/studio_hub.h"
#include "shell/studio_scope.h"
#include "studio/studio_controller.h"
#include "ui/kit/kit.h"

#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace zo {

using ui::SText;
using ui::Tokens;

AnalyticsPage::AnalyticsPage(QWidget* parent)
    : QWidget(parent)
    , m_refresh(new QTimer(this)) {
    setObjectName(QStringLiteral("analyticsPage"));
    StudioHub& hub = StudioScope::of(this, [this] { scheduleChoose(); });
    m_hub = &hub;
    // The studio needs its own connection because the id on air is read from its controller, not
    // from the hub's list of sessions.
    connect(&hub.studio(), &StudioController::changed, this, &AnalyticsPage::scheduleChoose);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("analyticsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(24, 20, 24, 24);
    m_column->setSpacing(16);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    m_refresh->setInterval(kRefreshMs);
    connect(m_refresh, &QTimer::timeout, this, &AnalyticsPage::refresh);
    m_refresh->start();

    // Sessions the hub already holds count as loaded. build() needs the flag to tell "no lives
    // yet" from "not asked yet", since the list is empty in both cases.
    m_sessionsLoaded = !hub.sessions().isEmpty();
    // The lambda captures nothing and takes the page and hub as parameters, because a coroutine
    // copies its parameters into its frame while captures would die with the temporary lambda at
    // the first suspension. The page may be deleted during the wait, hence the QPointer and the
    // check after it.
    [](QPointer<AnalyticsPage> self, StudioHub* hub) -> QCoro::Task<> {
        co_await hub->loadSessions();
        if (!self)
            co_return;
        self->m_sessionsLoaded = true;
        self->scheduleChoose();
    }(QPointer<AnalyticsPage>(this), &hub);
    // Run directly, in this order, so that the first screen is already built with the selected
    // live.
    choose();
    build();
}

void AnalyticsPage::setRefreshInterval(int ms) {
    m_refresh->setInterval(ms);
}

// The studio's session id counts only in the onAir phase; in any other phase the result is empty,
// whatever session the controller holds.
std::optional<QString> AnalyticsPage::studioOnAirId() const {
    const StudioController& studio = m_hub->studio();
    if (studio.phase() != StudioPhase::onAir)
        return std::nullopt;
    return studio.sessionId();
}

// A listed live is judged by its summary together with the studio's id. One the hub does not list
// is on air only if the studio is on air with it; an empty optional never equals an id.
bool AnalyticsPage::onAir(const QString& id) const {
    for (const LiveSessionSummary& l : m_hub->sessions())
        if (l.id == id)
            return analyticspage::onAir(l, studioOnAirId());
    return studioOnAirId() == id;
}

// Several changes before the event loop runs again lead to one choice. The flag is cleared before
// choose(), so a change that arises during it can queue another. The build is requested even when
// the choice stays the same, because a title or status in the list may have changed.
void AnalyticsPage::scheduleChoose() {
    if (m_choosePending)
        return;
    m_choosePending = true;
    QTimer::singleShot(0, this, [this] {
        m_choosePending = false;
        choose();
        scheduleBuild();
    });
}

void AnalyticsPage::choose() {
    const QList<LiveSessionSummary> lives = analyticspage::lives(m_hub->sessions());
    const std::optional<QString> next =
        analyticspage::chooseLive(lives, m_picked, m_selected, studioOnAirId());
    if (!next || next == m_selected)
        return;
    // Set at once while the load waits for the event loop. Until then m_loadedId differs from
    // m_selected, which keeps build() from showing the old live's figures under the new choice.
    m_selected = next;
    const QString id = *next;
    // After the current frame, and only if it is still the one selected.
    QTimer::singleShot(0, this, [this, id] {
        if (m_selected == id)
            load(id, false);
    });
}

// Picking the live that is already selected loads nothing, but still sets m_picked, which
// chooseLive() is given from then on.
void AnalyticsPage::pick(const QString& id) {
    m_picked = true;
    if (m_selected == id)
        return;
    m_selected = id;
    load(id, false);
}

void AnalyticsPage::retry() {
    if (m_selected)
        load(*m_selected, false);
}

// Reloads only figures that are on screen and still moving. Without the m_loadedId check, a tick
// during a first load would raise the generation, void that load and, being silent, hide its
// failure. After a failed first load the timer does nothing; retry() has to start the next one.
void AnalyticsPage::refresh() {
    if (m_selected && m_loadedId == m_selected && m_analytics && onAir(*m_selected))
        load(*m_selected, true);
}

// A loud load clears the error and drops the figures of another live, so the spinner can show; a
// silent one leaves the screen as it is until the reply comes.
void AnalyticsPage::load(const QString& id, bool silent) {
    const int generation = ++m_generation;
    if (!silent) {
        m_error = nullptr;
        if (m_loadedId != id) {
            m_analytics.reset();
            m_loadedId.reset();
        }
        scheduleBuild();
    }
    [](QPointer<AnalyticsPage> self, StudioApi api, QString id, int generation,
       bool silent) -> QCoro::Task<> {
        std::optional<LiveAnalytics> result;
        std::exception_ptr failure;
        try {
            result = co_await api.analytics(id);
        } catch (...) {
            failure = std::current_exception();
        }
        // If load 4 is waiting for one live and a pick starts load 5, the reply to 4 finds
        // m_generation at 5 and is dropped, errors included.
        if (!self || generation != self->m_generation)
            co_return;
        if (result) {
            self->m_analytics = std::move(result);
            self->m_loadedId = id;
            self->m_error = nullptr;
        } else if (!silent) {
            self->m_error = failure;
        } else {
            // A failed silent refresh keeps the last good figures and shows no error.
            co_return;
        }
        self->scheduleBuild();
    }(QPointer<AnalyticsPage>(this), m_hub->api(), id, generation, silent);
}

void AnalyticsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only crossing 1340 px changes the layout; for other widths the key in build() is the same
    // and the widgets stay.
    scheduleBuild();
}

// The delay also protects the caller: build() deletes the header and body, and with them the
// picker or retry button whose click may still be running.
void AnalyticsPage::scheduleBuild() {
    if (m_buildPending)
        return;
    m_buildPending = true;
    QTimer::singleShot(0, this, [this] {
        m_buildPending = false;
        build();
    });
}

void AnalyticsPage::build() {
    const QList<LiveSessionSummary> lives = analyticspage::lives(m_hub->sessions());
    const bool showDashboard =
        !lives.isEmpty() && m_analytics && m_loadedId && m_loadedId == m_selected;
    const bool liveNow = m_selected && onAir(*m_selected);

    // What is on screen; nothing is rebuilt when it has not changed.
    QString key = QString::number(lives.size()) + u'|' + m_selected.value_or(QString()) + u'|' +
                  QString::number(liveNow) + u'|' + QString::number(wide()) + u'|' +
                  QString::number(m_sessionsLoaded) + u'|' + QString::number(bool(m_error));
    for (const LiveSessionSummary& l : lives)
        key += l.id + l.status + l.title + (l.endedAt ? l.endedAt->toString() : QString());
    static int shown = 0;
    if (showDashboard)
        key += QStringLiteral("|d") + QString::number(quintptr(&*m_analytics)) +
               QString::number(m_generation);
    Q_UNUSED(shown);
    if (key == m_builtKey)
        return;
    m_builtKey = key;

    // Deleted at once, not with deleteLater, so that both leave m_column now and the positions 0
    // and 1 used below are right.
    delete m_header;
    delete m_body;
    m_header = nullptr;
    m_body = nullptr;

    QList<QWidget*> actions;
    if (!lives.isEmpty()) {
        QList<PickerEntry> entries;
        for (const LiveSessionSummary& l : lives)
            entries.append({l, analyticspage::onAir(l, studioOnAirId())});
        QPointer<AnalyticsPage> self(this);
        actions.append(sessionPicker(entries, m_selected, QDateTime::currentDateTime(),
                                     [self](const QString& id) {
                                         if (self)
                                             self->pick(id);
                                     }));
    }
    m_header = new ui::PageHeader(
        tr("Analíticas"), tr("Revisa el rendimiento de tu live y descubre nuevas oportunidades."),
        actions);
    m_column->insertWidget(0, m_header);

    if (showDashboard) {
        // The links capture the hub and a copy of the api, never the page, so they need only the
        // hub to stay alive.
        StudioHub* hub = m_hub;
        const StudioApi api = hub->api();
        DashboardLinks links{
            [api](const std::optional<QString>& path) { return api.listingImage(path); },
            [hub](const QString& listingId) {
                // std::any is read back by exact type, so the products section has to ask for a
                // QString.
                hub->go(StudioSection::products, std::any(listingId));
            }};
        m_body = new AnalyticsDashboard(*m_analytics, liveNow, wide(), links);
    } else if (!lives.isEmpty() && m_error) {
        auto* retry = new ui::SButton({.label = tr("Reintentar"),
                                       .kind = ui::SButton::Kind::outline,
                                       .icon = ui::icon::refresh},
                                      m_selected ? ui::SButton::Action([this] { this->retry(); })
                                                 : ui::SButton::Action());
        m_body = new ui::EmptyNote(ui::icon::cloud_off, tr("No pudimos traer las analíticas"),
                                   ui::KitScope::of(this).describe(m_error), retry);
        // Waiting covers two cases: lives are listed but the figures are not here, or the first
        // session load has not ended. The "no lives" note below is left for a finished load that
        // found none.
        m_body->setObjectName(QStringLiteral("analyticsError"));
    } else if (!lives.isEmpty() || !m_sessionsLoaded) {
        m_body = new ui::Loading;
        m_body->setObjectName(QStringLiteral("analyticsLoading"));
        m_body->setMinimumHeight(320);
    } else {
        StudioHub* hub = m_hub;
        auto* go = new ui::SButton({.label = tr("Ir a En vivo"), .icon = ui::icon::videocam},
                                   [hub] { hub->go(StudioSection::live); });
        go->setObjectName(QStringLiteral("goLive"));
        m_body = new ui::EmptyNote(
            ui::icon::bar_chart, tr("Todavía no hiciste ningún live"),
            tr("Cuando salgas en vivo, acá vas a ver cuánta gente te miró, qué vendiste, de dónde "
               "llegaron y qué conviene cambiar para el próximo."),
            go);
        m_body->setObjectName(QStringLiteral("analyticsEmpty"));
    }
    // Only the dashboard stretches to fill the column; notes and the spinner keep their own
    // height.
    m_column->insertWidget(1, m_body, showDashboard ? 1 : 0);
    if (!showDashboard)
        m_column->addStretch(0);
}

} // namespace zo
