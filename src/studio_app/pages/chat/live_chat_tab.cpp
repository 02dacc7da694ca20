/*
 * Shows the current session's chat in a column that is refreshed from the feed and the studio
 * controller. Change signals from both lead to scheduleSync(), which folds a burst of them into
 * one syncNow() on a later turn of the event loop. syncNow() calls build() on the first run and
 * when a session appears or ends, then brings the status line, list, chips and composer up to
 * date. Without a session those child pointers are null, so code that can run at such a time tests
 * them first.
 */
#include "live_chat_tab.h"

#include "chat_composer.h"
#include "chat_list.h"
#include "chat_texts.h"
#include "moderation_dialogs.h"

#include "chat/chat_feed.h"
#include "shell/studio_hub.h"
#include "shell/studio_scope.h"
#include "studio/studio_controller.h"
#include "ui/kit/kit.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace zo {

LiveChatTab::LiveChatTab(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("liveChatTab"));
    StudioHub& hub = StudioScope::of(this, [this] { scheduleSync(); });
    m_hub = &hub;
    m_feed = new ChatFeed(hub, this);
    m_actions = std::make_unique<ChatActions>(this, *m_feed, [this](const ChatLine& line) {
        if (m_composer)
            m_composer->prefill(chattext::replyText(line));
    });
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    connect(m_feed, &ChatFeed::changed, this, &LiveChatTab::scheduleSync);
    connect(&hub.studio(), &StudioController::changed, this, &LiveChatTab::scheduleSync);
    m_feed->start(false);
    // The first sync runs directly, so the tab has its content as soon as it is constructed.
    syncNow();
}

LiveChatTab::~LiveChatTab() {
    // The body runs before m_actions and the child widgets are destroyed, so the feed is disposed
    // while its users still exist.
    m_feed->dispose();
}

void LiveChatTab::scheduleSync() {
    if (m_syncPending)
        return;
    m_syncPending = true;
    // Waiting for the event loop lets the handler that raised the change return before widgets are
    // replaced. With `this` as context, the call is dropped if the tab is destroyed first.
    QTimer::singleShot(0, this, [this] { syncNow(); });
}

void LiveChatTab::build() {
    while (QLayoutItem* item = m_column->takeAt(0)) {
        delete item->widget();
        delete item->layout();
        delete item;
    }
    m_status = nullptr;
    m_list = nullptr;
    m_chips = nullptr;
    // Forgetting the shown replies makes the next syncChips() fill the new strip even if the
    // replies are the same as before.
    m_shownReplies.reset();
    m_composer = nullptr;
    if (!m_withSession) {
        m_column->addWidget(new ui::EmptyNote(
            ui::icon::forum, tr("El chat aparece cuando salís en vivo"),
            tr("Cuando estés al aire, acá vas a ver los mensajes, responder, fijar y moderar sin "
               "salir de esta pantalla.")));
        return;
    }
    auto* title = new QHBoxLayout;
    title->setSpacing(6);
    title->addWidget(new ui::SText({.text = tr("Chat en vivo"), .size = 14.5, .weight = 800}));
    m_status = new ui::SText({.size = 12.5, .color = &ui::Tokens::mutedText});
    title->addWidget(m_status, 1);
    title->addWidget(new ui::SLink(
        tr("Moderar"), [this] { m_hub->go(StudioSection::chat); }, 13));
    m_column->addLayout(title);

    m_list = new ChatList(*m_feed, *m_actions, {.metrics = ChatMetrics::tab(), .tab = true});
    m_column->addWidget(m_list, 1);

    auto* strip = new QWidget;
    m_chips = new QHBoxLayout(strip);
    m_chips->setContentsMargins(0, 0, 0, 0);
    m_chips->setSpacing(6);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("replyChips"));
    scroll->setWidget(strip);
    // The strip grows to the viewport's width, so the stretch at its end keeps the chips to the
    // left; a wider strip scrolls.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFixedHeight(46);
    scroll->viewport()->setAutoFillBackground(false);
    strip->setAutoFillBackground(false);
    m_column->addWidget(scroll);

    m_composer = new ChatComposer(*m_feed, {.reactions = false, .compact = true});
    m_column->addWidget(m_composer);
}

void LiveChatTab::syncNow() {
    // Cleared before the work, so a change that arrives during the sync schedules another one.
    m_syncPending = false;
    const bool withSession = m_hub->sessionId().has_value();
    // m_withSession starts false, so m_built is what makes a tab opened without a session draw its
    // empty note.
    if (!m_built || withSession != m_withSession) {
        m_built = true;
        m_withSession = withSession;
        build();
    }
    if (!m_withSession)
        return;
    const bool canSend = m_feed->canSend();
    m_status->setText(canSend ? chattext::chatStatusLine(true, m_feed->chat().kpis.online)
                              : chattext::chatStatusLine(false, 0));
    m_list->sync();
    syncChips();
    m_composer->sync();
}

void LiveChatTab::syncChips() {
    const QList<QuickReply>& replies = m_feed->replies();
    // An unset m_shownReplies differs even from an empty list, so a fresh strip still gets its add
    // chip.
    if (m_shownReplies == replies)
        return;
    m_shownReplies = replies;
    // takeAt() gives up the item but not its widget, so both are deleted; the stretch has no
    // widget, and deleting null does nothing.
    while (QLayoutItem* item = m_chips->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // A chip shows the reply's start (at most 190 wide) and the whole reply as its tooltip.
    for (const QuickReply& r : replies) {
        auto* chip = new ui::Card(nullptr, {.padding = 0,
                                            .color = &ui::Tokens::selectionFill,
                                            .radius = 16.0,
                                            .onTap =
                                                [this, body = r.body] {
                                                    if (m_composer)
                                                        m_composer->prefill(body);
                                                },
                                            .name = r.body});
        chip->body()->setContentsMargins(12, 7, 12, 7);
        chip->body()->addWidget(new ui::SText({.text = r.body, .size = 12.5, .weight = 600}));
        chip->setToolTip(r.body);
        chip->setMaximumWidth(190);
        chip->setFixedHeight(32);
        m_chips->addWidget(chip);
    }
    auto* add =
        new ui::SButton({.label = replies.isEmpty() ? tr("Respuesta rápida") : tr("Agregar"),
                         .kind = ui::SButton::Kind::outline,
                         .icon = ui::icon::add,
                         .height = 32,
                         .fontSize = 12.5,
                         .tooltip = tr("Guardar una respuesta rápida"),
                         .padding = 12.0,
                         .radius = 16},
                        [this] { editQuickReply(this, *m_feed); });
    add->setObjectName(QStringLiteral("addReplyChip"));
    m_chips->addWidget(add);
    m_chips->addStretch(1);
}

QStringList LiveChatTab::chipTexts() const {
    QStringList out;
    if (!m_chips)
        return out;
    // Two saved replies give three texts, with the add chip's label last. The closing stretch has
    // no widget and is skipped.
    for (int i = 0; i < m_chips->count(); ++i) {
        QWidget* w = m_chips->itemAt(i)->widget();
        if (auto* b = qobject_cast<ui::SButton*>(w))
            out << b->options().label;
        else if (w)
            out << w->accessibleName();
    }
    return out;
}

} // namespace zo
