/*
 * Lays out three columns around one feed and keeps them in step with it. Changes in the feed, the
 * controller or the layout width call scheduleSync(), which folds a burst into a single syncNow().
 * That refreshes the side columns, rebuilds the centre only when a session appears or goes, and
 * then updates the centre's contents. The centre's widgets exist only with a session, so their
 * pointers are null otherwise, and code that reaches them from outside must test for that. m_view
 * lives in the page and so survives a rebuild.
 */
#include "chat_page.h"

#include "chat_columns.h"
#include "chat_composer.h"
#include "chat_list.h"
#include "chat_texts.h"

#include "chat/chat_feed.h"
#include "shell/studio_hub.h"
#include "shell/studio_scope.h"
#include "studio/studio_controller.h"
#include "ui/kit/kit.h"
#include "ui/kit/paint.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zo {

namespace {

// Wraps a column in a vertical scroll area that shows the page's background through it.
QScrollArea* scrolling(QWidget* content, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    // Must follow setWidget(), which turns the content's background filling on.
    content->setAutoFillBackground(false);
    return scroll;
}

// A thin line on the right of the tools column.
class RightBorder : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(QRect(width() - 1, 0, 1, height()), ui::Theme::of(this).colors.line);
    }
};

} // namespace

ChatPage::ChatPage(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("chatPage"));
    StudioHub& hub = StudioScope::of(this, [this] { scheduleSync(); });
    m_hub = &hub;
    m_feed = new ChatFeed(hub, this);
    // The composer exists only while there is a session, and the callback looks it up at each call
    // because buildCentre() replaces it.
    m_actions = std::make_unique<ChatActions>(this, *m_feed, [this](const ChatLine& line) {
        if (m_composer)
            m_composer->prefill(chattext::replyText(line));
    });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* toolsHolder = new RightBorder(this);
    auto* toolsFill = new QVBoxLayout(toolsHolder);
    // The one pixel on the right is left free for the line that RightBorder paints; children would
    // cover it otherwise.
    toolsFill->setContentsMargins(0, 0, 1, 0);
    m_tools = new ChatToolsColumn(*m_feed, [this](const QString& text) {
        if (m_composer)
            m_composer->prefill(text);
        else
            ui::toast(this, tr("Salí en vivo para escribir en el chat."), true);
    });
    toolsFill->addWidget(scrolling(m_tools, toolsHolder));
    row->addWidget(toolsHolder);

    m_centre = new QWidget(this);
    m_centreLayout = new QVBoxLayout(m_centre);
    m_centreLayout->setContentsMargins(20, 16, 20, 16);
    m_centreLayout->setSpacing(14);
    row->addWidget(m_centre, 1);

    m_side = new ChatSideColumn(*m_feed);
    auto* sideScroll = scrolling(m_side, this);
    sideScroll->setObjectName(QStringLiteral("chatSide"));
    row->addWidget(sideScroll);

    // Both signals go through the scheduler, so a feed change and a controller change in the same
    // turn cost one redraw.
    connect(m_feed, &ChatFeed::changed, this, &ChatPage::scheduleSync);
    connect(&hub.studio(), &StudioController::changed, this, &ChatPage::scheduleSync);
    m_feed->start(true);
    // Draws at once, so that the page has its contents before the event loop runs.
    syncNow();
}

ChatPage::~ChatPage() {
    // The feed is a child and is freed by the base destructor, after m_actions, which refers to
    // it, has been destroyed as a member.
    m_feed->dispose();
}

void ChatPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int w = width();
    auto* row = static_cast<QHBoxLayout*>(layout());
    // At a width of 1200 both columns sit at their minimum, 290 and 350, leaving 560 and narrow
    // tiles. At 1600 they stop at 356 and 457, leaving 787 and wide tiles.
    const int tools = std::clamp(int(w * 0.226), 290, 356);
    const int side = std::clamp(int(w * 0.29), 350, 457);
    // Items 0 and 2 are the tools and the side column, in the order the constructor added them;
    // item 1, the centre, takes what is left.
    row->itemAt(0)->widget()->setFixedWidth(tools);
    row->itemAt(2)->widget()->setFixedWidth(side);
    // Narrow figure tiles put the icon above the value, so that values are never cut.
    const bool narrow = w - tools - side < kNarrowCentre;
    // Only crossing the limit asks for a redraw, so dragging the window edge does not rebuild the
    // tiles at each step.
    if (narrow != m_narrowKpis) {
        m_narrowKpis = narrow;
        scheduleSync();
    }
}

void ChatPage::scheduleSync() {
    if (m_syncPending)
        return;
    m_syncPending = true;
    // Runs on the next turn of the event loop. Having the page as context drops the call if the
    // page is destroyed first.
    QTimer::singleShot(0, this, [this] { syncNow(); });
}

void ChatPage::setView(ChatView view) {
    // Kept even when there is no session: buildCentre() gives the stored view to the filter and
    // the list it makes.
    m_view = view;
    if (m_filter)
        m_filter->setValue(chattext::viewKey(view));
    if (m_list)
        m_list->setView(view);
}

void ChatPage::syncNow() {
    // Cleared before the work, so that a change raised during the redraw can schedule another one.
    m_syncPending = false;
    m_tools->sync();
    m_side->sync();
    const bool withSession = m_hub->sessionId().has_value();
    // m_centreBuilt forces the first build, when m_withSession is still false and may equal the
    // real state.
    if (withSession != m_withSession || !m_centreBuilt) {
        m_withSession = withSession;
        m_centreBuilt = true;
        buildCentre();
    }
    syncCentre();
}

void ChatPage::buildCentre() {
    while (QLayoutItem* item = m_centreLayout->takeAt(0)) {
        delete item->widget();
        delete item->layout();
        delete item;
    }
    // These pointed at the former centre. Emptying m_kpiValues also makes syncCentre() see a
    // difference and create the tiles again.
    m_kpis = nullptr;
    m_kpiValues.clear();
    m_status = nullptr;
    m_filter = nullptr;
    m_list = nullptr;
    m_composer = nullptr;
    // Without a session the pointers stay null and syncCentre() returns early.
    if (!m_withSession) {
        m_centreLayout->addWidget(new ui::EmptyNote(
            ui::icon::forum, tr("El chat aparece cuando salís en vivo"),
            tr("Acá vas a ver los mensajes de quienes miran, responder, fijar y moderar mientras "
               "transmitís. Armá tu vivo y salí al aire desde «En vivo»."),
            new ui::SButton({.label = tr("Ir a En vivo"), .icon = ui::icon::videocam},
                            [this] { m_hub->go(StudioSection::live); })));
        return;
    }
    m_kpis = new QHBoxLayout;
    m_kpis->setSpacing(12);
    m_centreLayout->addLayout(m_kpis);

    auto* panel = new ui::Card(nullptr, {.padding = 14, .spacing = 10});
    auto* title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(
        new ui::SText({.text = tr("Chat en vivo"), .size = 16, .weight = 800, .title = true}));
    m_status = new ui::SText({.size = 13, .color = &ui::Tokens::mutedText});
    title->addWidget(m_status, 1);
    QList<ui::SDropdown::Item> items;
    for (ChatView v : chattext::views())
        items.append({chattext::viewKey(v), chattext::viewLabel(v)});
    m_filter = new ui::SDropdown({.value = chattext::viewKey(m_view),
                                  .items = items,
                                  .height = 34,
                                  .width = 190.0,
                                  .dense = true,
                                  .name = tr("Filtro del chat")},
                                 [this](const QString& key) {
                                     // A key that matches no view is ignored and the current
                                     // filter stays.
                                     if (const auto v = chattext::viewOfKey(key))
                                         setView(*v);
                                 });
    title->addWidget(m_filter);
    panel->body()->addLayout(title);
    m_list = new ChatList(*m_feed, *m_actions, {});
    // A new list starts with its own default view, so the page's choice is handed over here.
    m_list->setView(m_view);
    panel->body()->addWidget(m_list, 1);
    m_composer = new ChatComposer(*m_feed, {.reactions = true, .compact = false});
    panel->body()->addWidget(m_composer);
    m_centreLayout->addWidget(panel, 1);
}

void ChatPage::syncCentre() {
    if (!m_withSession)
        return;
    const bool canSend = m_feed->canSend();
    const LiveKpis& k = m_feed->chat().kpis;
    const StudioController& studio = m_hub->studio();
    // After the live the peak is shown. While sending is possible, the controller's live count
    // comes first and the feed's figure stands in when there is no live state.
    qint64 viewers = k.peak;
    if (canSend)
        viewers = studio.liveState() ? studio.liveState()->viewerCount : k.viewers;
    // The first five are the figures in tile order. The last two are never shown: they make the
    // comparison below notice a change of the viewers' label or of the tile layout.
    const QStringList values{ui::compact(viewers),
                             ui::compact(k.likes),
                             ui::compact(k.purchases),
                             ui::compact(k.messagesPerMin),
                             ui::minutesClock(k.avgWatchSeconds),
                             canSend ? QStringLiteral("1") : QStringLiteral("0"),
                             m_narrowKpis ? QStringLiteral("narrow") : QStringLiteral("wide")};
    // The tiles are made anew only when something in them differs, so a quiet refresh leaves them
    // alone.
    if (values != m_kpiValues) {
        m_kpiValues = values;
        while (QLayoutItem* item = m_kpis->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        const struct {
            char16_t icon;
            QString label;
            ui::Ink color;
        } tiles[] = {
            {ui::icon::visibility, canSend ? tr("Espectadores") : tr("Espectadores (pico)"),
             &ui::Tokens::accent},
            {ui::icon::favorite, tr("Me gusta"), &ui::Tokens::live},
            {ui::icon::shopping_cart, tr("Compras"), &ui::Tokens::success},
            {ui::icon::chat, tr("Mensajes/min"), &ui::Tokens::accent},
            {ui::icon::schedule, tr("Tiempo promedio"), &ui::Tokens::warning},
        };
        m_kpis->setSpacing(m_narrowKpis ? 8 : 12);
        // The index pairs each tile with its figure, so the tiles array and the first five values
        // must keep the same order.
        for (int i = 0; i < 5; ++i) {
            auto* tile =
                new ui::Card(nullptr, {.padding = m_narrowKpis ? 8.0 : 12.0, .spacing = 4});
            tile->setAccessibleName(tiles[i].label + QStringLiteral(": ") + values.at(i));
            auto* top =
                new QBoxLayout(m_narrowKpis ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
            top->setSpacing(m_narrowKpis ? 6 : 8);
            top->addWidget(new ui::IconBadge(tiles[i].icon, tiles[i].color, m_narrowKpis ? 26 : 30),
                           0, Qt::AlignLeft);
            top->addWidget(new ui::SText({.text = values.at(i),
                                          .size = 20,
                                          .weight = 800,
                                          .title = true,
                                          .tabular = true}),
                           1);
            tile->body()->addLayout(top);
            auto* label = new ui::SText({.text = tiles[i].label,
                                         .size = m_narrowKpis ? 11.5 : 12.5,
                                         .color = &ui::Tokens::mutedText,
                                         .wrap = true,
                                         .maxLines = 2});
            // Lines break between words, never inside one.
            qreal widestWord = 0;
            // Splits after a space or slash and leaves it with the word before: "Mensajes/min"
            // gives "Mensajes/" and "min".
            static const QRegularExpression kBreaks(QStringLiteral("(?<=[ /])"));
            for (const QString& word : tiles[i].label.split(kBreaks))
                widestWord = std::max(widestWord, ui::textWidth(label->font(), word.trimmed()));
            // Rounded up with a spare pixel, so that the widest word is not broken by a fraction.
            label->setMinimumWidth(int(std::ceil(widestWord)) + 1);
            tile->body()->addWidget(label);
            m_kpis->addWidget(tile, 1);
        }
    }
    QString title;
    // The title stays empty when the feed has no session or the hub does not list it.
    for (const LiveSessionSummary& s : m_hub->sessions()) {
        if (m_feed->sessionId() && s.id == *m_feed->sessionId())
            title = s.title;
    }
    m_status->setText(chattext::chatStatusLine(canSend, k.online, title));
    m_list->sync();
    m_composer->sync();
}

} // namespace zo
