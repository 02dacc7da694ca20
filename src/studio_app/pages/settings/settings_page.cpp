/*
 * Builds the scrolling settings page: a navigation column beside eight cards, which are created
 * once and moved between a wide and a narrow arrangement as the viewport resizes. Changes in the
 * preferences or the studio go through scheduleSync(), which merges bursts into one queued
 * syncNow() over the cards. Tapping a navigation entry scrolls to its card and highlights it for a
 * moment. Two coroutines, the reset to defaults and the shortcut editor, can outlive the page, so
 * they check a guard after waiting and before using it again.
 */
#include "settings_page.h"

#include "file_selector.h"
#include "prefs/studio_prefs.h"
#include "settings_brand.h"
#include "settings_devices.h"
#include "settings_health.h"
#include "settings_notifications.h"
#include "settings_shortcuts.h"
#include "settings_stream.h"
#include "shell/studio_hub.h"
#include "shell/studio_scope.h"
#include "studio/studio_controller.h"
#include "ui/kit/kit.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace zo {

using namespace settings;

namespace {

constexpr int kSidePadding = 24;
constexpr int kGap = 16;
constexpr int kNavWidth = 220;

// Unchecked index: these seven icons follow the order of navEntries(), and a new entry there needs
// an icon here.
char16_t navIcon(int index) {
    static const char16_t icons[] = {ui::icon::tune,    ui::icon::videocam, ui::icon::mic,
                                     ui::icon::image,   ui::icon::keyboard, ui::icon::notifications,
                                     ui::icon::podcasts};
    return icons[index];
}

} // namespace

SettingsPage::SettingsPage(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("settingsPage"));
    StudioHub& hub = StudioScope::of(this, [this] { scheduleSync(); });
    m_hub = &hub;
    connect(&hub.prefs(), &StudioPrefs::changed, this, [this] { scheduleSync(); });
    connect(&hub.studio(), &StudioController::changed, this, [this] { scheduleSync(); });

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Watching the viewport rather than the page catches width changes caused by the scroll bar
    // too.
    m_scroll->viewport()->installEventFilter(this);
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    // With a resizable content widget the scroll area still honours this minimum, so a narrower
    // window scrolls sideways instead of squeezing the cards. The two side paddings add 48 pixels.
    m_content->setMinimumWidth(kMinUsableWidth + 2 * kSidePadding);
    m_scroll->setWidget(m_content);
    outer->addWidget(m_scroll);

    auto* page = new QVBoxLayout(m_content);
    page->setContentsMargins(kSidePadding, 20, kSidePadding, 24);
    page->setSpacing(kGap);
    m_reset = new ui::SButton({.label = tr("Restablecer a valores por defecto"),
                               .kind = ui::SButton::Kind::outline,
                               .icon = ui::icon::refresh,
                               .height = 40},
                              [this] { resetToDefaults(); });
    m_reset->setObjectName(QStringLiteral("resetDefaults"));
    page->addWidget(new ui::PageHeader(
        tr("Ajustes"), tr("Configura tu estudio y personaliza tu experiencia en Zolvo Studio."),
        {m_reset}));

    auto* columns = new QHBoxLayout;
    columns->setSpacing(kGap);
    m_nav = new ui::Card(nullptr, {.padding = 10, .spacing = 4});
    m_nav->setObjectName(QStringLiteral("settingsNav"));
    m_nav->setFixedWidth(kNavWidth);
    columns->addWidget(m_nav, 0, Qt::AlignTop);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(kGap);
    columns->addLayout(m_rows, 1);
    page->addLayout(columns, 1);

    zolvo::platform::FileSelector* files = hub.files();
    m_general = new GeneralCard(hub, m_content);
    // Qt owns the cards through m_content; the map holds plain pointers. arrange() and navigate()
    // look cards up with at(), which throws on a missing key, so a card they name has to be
    // registered here first.
    m_cards[Card::general] = m_general;
    m_cards[Card::mic] = new MicCard(hub, m_content);
    m_cards[Card::health] = new HealthCard(hub, m_content);
    m_cards[Card::branding] = new BrandingCard(hub, files, m_content);
    m_cards[Card::safeArea] = new SafeAreaCard(hub, m_content);
    m_cards[Card::stream] = new StreamCard(hub, m_content);
    m_cards[Card::shortcuts] = new ShortcutsCard(
        hub, [this] { editShortcuts(); }, m_content);
    m_cards[Card::notifications] = new NotificationsCard(hub, m_content);

    m_scrolling = new QPropertyAnimation(m_scroll->verticalScrollBar(), "value", this);
    m_scrolling->setDuration(380);
    m_scrolling->setEasingCurve(QEasingCurve::OutCubic);
    m_highlightTimer.setSingleShot(true);
    // The highlight outlasts the 380 ms scroll by about a second, so it is still visible when the
    // card arrives.
    m_highlightTimer.setInterval(1400);
    connect(&m_highlightTimer, &QTimer::timeout, this, [this] { clearHighlight(); });

    syncNavigation();
    // Needs the cards in the map, so it comes last. The viewport's width may still change; the
    // event filter then calls arrange() again.
    arrange();
}

SettingsPage::~SettingsPage() {
    m_highlightTimer.stop();
    // If the page dies while the shortcut editor is open, editShortcuts() returns at its guard
    // without releasing the hold, so it is released here. A disposed hub is left alone.
    if (m_holdingShortcuts && !m_hub->disposed())
        m_hub->setShortcutsHeld(false);
}

SettingsCard* SettingsPage::card(Card card) const {
    const auto it = m_cards.find(card);
    return it == m_cards.end() ? nullptr : it->second;
}

void SettingsPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ui::Theme::of(this).colors.background);
    if (!m_painted) {
        m_painted = true;
        // The camera preview costs frames: it starts once the page is on screen.
        QPointer<GeneralCard> general(m_general);
        // The zero timer runs once control is back in the event loop, after this paint. With the
        // page as context, the call is dropped if the page goes first.
        QTimer::singleShot(0, this, [general] {
            if (general)
                general->startPreview();
        });
    }
}

bool SettingsPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        arrange();
    // The resize is observed, not consumed; the viewport still gets it.
    return QWidget::eventFilter(watched, event);
}

void SettingsPage::arrange() {
    const int viewport = m_scroll->viewport()->width();
    const bool wide = wideLayout(usableWidth(viewport, 2 * kSidePadding));
    // Rows are rebuilt when the layout switches between wide and narrow. m_arranged lets the first
    // call through even when m_wide already holds the right value.
    if (m_arranged && wide == m_wide)
        return;
    m_arranged = true;
    m_wide = wide;
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        // Deleting a layout item does not delete its widget, so the cards survive as children of
        // m_content. Each row is emptied before it is deleted; the trailing stretch has no layout
        // and goes straight to the delete.
        if (QLayout* row = item->layout()) {
            while (QLayoutItem* inner = row->takeAt(0))
                delete inner;
        }
        delete item;
    }
    const auto row = [this](std::initializer_list<Card> cards, bool healthColumn) {
        auto* line = new QHBoxLayout;
        line->setSpacing(kGap);
        for (Card c : cards) {
            SettingsCard* w = m_cards.at(c);
            // Undoes the fixed width that the health card gets in the wide layout; otherwise it
            // would keep that column width in the narrow one.
            w->setMinimumWidth(0);
            w->setMaximumWidth(QWIDGETSIZE_MAX);
            if (c == Card::health && healthColumn) {
                const int usable = usableWidth(m_scroll->viewport()->width(), 2 * kSidePadding);
                w->setFixedWidth(healthColumnWidth(usable));
                line->addWidget(w);
            } else {
                // The branding card's controls share one row: it gets more of a wide row.
                const bool wider = c == Card::general || (c == Card::branding && m_wide);
                // Stretch factors: general beside the microphone card splits the free width 3 to
                // 2, so 1000 pixels would give 600 and 400 if their size limits allow. Branding
                // gets 2 in the narrow layout, an even split with the safe area card.
                line->addWidget(w, wider ? 3 : 2);
            }
        }
        m_rows->addLayout(line);
    };
    if (wide) {
        row({Card::general, Card::mic, Card::health}, true);
        row({Card::branding, Card::safeArea, Card::stream}, false);
        row({Card::shortcuts, Card::notifications}, false);
    } else {
        row({Card::general, Card::mic}, false);
        row({Card::branding, Card::safeArea}, false);
        row({Card::health, Card::stream}, false);
        row({Card::shortcuts}, false);
        row({Card::notifications}, false);
    }
    // Takes up spare height so the rows stay at their own height at the top.
    m_rows->addStretch();
}

void SettingsPage::syncNavigation() {
    for (QWidget* w : m_navEntries) {
        // This can run from the tap handler of one of these entries, so they are not deleted on
        // the spot. Hiding and unparenting takes them off the card at once, which keeps the insert
        // positions below correct.
        w->hide();
        w->setParent(nullptr);
        w->deleteLater();
    }
    m_navEntries.clear();
    auto* body = static_cast<ui::Card*>(m_nav)->body();
    const QList<NavEntry> entries = navEntries();
    for (int i = 0; i < entries.size(); ++i) {
        const bool selected = i == m_selected;
        auto* entry = new ui::Card(
            nullptr, {.padding = 10,
                      .selected = selected,
                      .color = selected ? std::optional<ui::Ink>() : ui::Ink(&ui::Tokens::panel),
                      .border = selected ? std::optional<ui::Ink>() : ui::Ink(&ui::Tokens::panel),
                      .onTap = [this, i] { navigate(i); },
                      .name = entries[i].label});
        entry->setObjectName(QStringLiteral("nav%1").arg(i));
        auto* line = new QHBoxLayout;
        line->setSpacing(10);
        auto* icon = new ui::IconBadge(navIcon(i), &ui::Tokens::accent, 28);
        line->addWidget(icon);
        line->addWidget(
            new ui::SText({.text = entries[i].label, .size = 14, .weight = selected ? 700 : 500}),
            1);
        entry->body()->addLayout(line);
        body->insertWidget(i, entry);
        m_navEntries.append(entry);
    }
}

void SettingsPage::navigate(int index) {
    const QList<NavEntry> entries = navEntries();
    // An index outside the entries is ignored, leaving selection, highlight and scroll position
    // alone.
    if (index < 0 || index >= entries.size())
        return;
    if (index != m_selected) {
        m_selected = index;
        syncNavigation();
    }
    const Card target = entries[index].target;
    // At most one card is highlighted: the previous one is cleared before m_highlighted moves on.
    // Tapping the same entry again keeps its highlight and restarts the timer below.
    if (m_highlighted && *m_highlighted != target)
        m_cards.at(*m_highlighted)->setHighlighted(false);
    m_highlighted = target;
    SettingsCard* card = m_cards.at(target);
    card->setHighlighted(true);
    // The card 5 % from the top of the view, where it is now (a redraw may just have moved it).
    m_content->layout()->activate();
    QScrollBar* bar = m_scroll->verticalScrollBar();
    const int top = card->mapTo(m_content, QPoint(0, 0)).y();
    // For a card at 800 in a view 600 high, the target is 800 - 30 = 770. The clamp matters for
    // the last cards, where the bar ends before they can reach the top.
    const int wanted = std::clamp(top - int(m_scroll->viewport()->height() * 0.05), bar->minimum(),
                                  bar->maximum());
    // A tap during a running scroll stops it and starts again from the current position, so the
    // view does not jump.
    m_scrolling->stop();
    m_scrolling->setStartValue(bar->value());
    m_scrolling->setEndValue(wanted);
    m_scrolling->start();
    m_highlightTimer.start();
}

void SettingsPage::clearHighlight() {
    if (m_highlighted)
        m_cards.at(*m_highlighted)->setHighlighted(false);
    m_highlighted.reset();
}

void SettingsPage::scheduleSync() {
    // While a sync is queued, further changes are covered by it: ten preference changes in one go
    // lead to one pass over the cards.
    if (m_syncPending)
        return;
    m_syncPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before syncing, so a change raised by a card during the pass queues another
            // one instead of being lost.
            m_syncPending = false;
            syncNow();
        },
        Qt::QueuedConnection);
}

void SettingsPage::syncNow() {
    m_reset->setBusy(m_busy);
    for (auto& [key, card] : m_cards)
        card->sync();
}

QCoro::Task<> SettingsPage::resetToDefaults() {
    // The dialog is awaited, and the page may close meanwhile, so the guard is tested together
    // with the answer. Nothing has been changed before that point.
    QPointer<SettingsPage> guard(this);
    const bool sure = co_await ui::confirm(
        this, tr("¿Restablecer los valores por defecto?"),
        tr("Vuelven a como vienen de fábrica la calidad de video, el audio, la transmisión, los "
           "atajos y los avisos de esta computadora, y la marca de agua y la zona segura de tu "
           "tienda. Tu logo, tu cámara y tu micrófono quedan como están."),
        tr("Restablecer"));
    if (!guard || !sure)
        co_return;
    m_busy = true;
    syncNow();
    // The work goes on even if the page closes midway, so from here it uses this local pointer and
    // not the member.
    StudioHub* hub = m_hub;
    // Whatever happens below, the page stops being busy.
    struct ClearBusy {
        QPointer<SettingsPage> page;
        // Runs when the coroutine ends, on an early return as well as after the toast. If the page
        // is gone the pointer is null and nothing happens.
        ~ClearBusy() {
            if (page) {
                page->m_busy = false;
                page->syncNow();
            }
        }
    } clearBusy{guard};
    StudioPrefs& prefs = hub->prefs();
    prefs.resetDefaults();
    StudioSettings defaults;
    // Fresh settings would wipe the shop's logo, so its path is carried over from the current ones
    // before saving.
    defaults.brandImagePath = hub->settings().brandImagePath;
    // A failure here does not stop the reset: the studio is still brought in line with the local
    // preferences, and the failure is reported at the end.
    const std::optional<QString> failure = co_await hub->saveSettings(defaults);
    if (hub->disposed())
        co_return;
    StudioController& studio = hub->studio();
    // The studio offers toggles for these two, so each is flipped just when it differs from the
    // preference; an unconditional call would turn a correct value wrong.
    if (studio.mirrorPreview() != prefs.mirror())
        studio.toggleMirror();
    if (studio.safeAreas() != prefs.safeAreas())
        studio.toggleSafeAreas();
    // Copies the current mix and replaces the two levels, leaving its other values as they are.
    studio.setMix(studio.mix().copyWith({.micDb = prefs.micDb(), .musicDb = prefs.musicDb()}));
    studio.setMonitoring(prefs.monitoring());
    const bool onAir = studio.phase() == StudioPhase::onAir;
    // During a live broadcast neither the devices nor the orientation are touched. The same flag
    // picks the closing message.
    if (!onAir) {
        const StudioOrientation wanted = orientationFromText(prefs.orientation());
        if (studio.orientation() == wanted)
            co_await studio.openDevices();
        else
            co_await studio.setOrientation(wanted);
    }
    // The page may have closed during the awaits above, and the toast needs it as its context.
    if (!guard)
        co_return;
    if (failure)
        ui::toast(this,
                  tr("Esta computadora volvió a los valores por defecto, pero la marca de agua "
                     "no: ") +
                      *failure,
                  true);
    else
        ui::toast(this, resetDoneText(onAir));
}

QCoro::Task<> SettingsPage::editShortcuts() {
    QPointer<SettingsPage> guard(this);
    StudioHub* hub = m_hub;
    hub->setShortcutsHeld(true);
    // Tells the destructor that this page holds the shortcuts. Flag and hold are set together here
    // and cleared together after the dialog, or by the destructor if the page closes first.
    m_holdingShortcuts = true;
    const Shortcuts current = hub->prefs().shortcuts();
    const std::optional<Shortcuts> edited = co_await settings::editShortcuts(this, current);
    if (!guard)
        co_return; // the page's destructor let the shortcuts go
    m_holdingShortcuts = false;
    hub->setShortcutsHeld(false);
    // No value means the dialog gave no new shortcuts; the hold is already released, and the
    // preferences stay unchanged.
    if (!edited)
        co_return;
    hub->prefs().setShortcuts(*edited);
    ui::toast(this, tr("Listo, guardamos tus atajos."));
}

} // namespace zo
