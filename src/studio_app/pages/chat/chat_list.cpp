/*
 * Builds the chat list's widgets once and from then on updates them: sync() reads the feed, fills
 * the error box and the pinned band, hands the entries to the model and picks the stack page. Two
 * pieces of state outlive a refresh. m_follow says whether a growing scroll range pulls the view
 * down, and m_hoveredKey names the row that owns the floating buttons, by key because row numbers
 * shift. Hover, scroll and range signals lead to placeActions(), while clicks arrive through the
 * viewport's event filter and are tested against the delegate's product button area.
 */
#include "chat_list.h"

#include "chat_actions.h"
#include "chat_list_model.h"
#include "chat_texts.h"

#include "chat/chat_feed.h"
#include "shell/studio_hub.h"
#include "ui/kit/kit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QListView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace zo {

namespace {

// Indexes into m_stack, so the order here must match the order of the addWidget() calls in the
// constructor.
enum Page { rowsPage, loadingPage, emptyPage };

// A row of small icon buttons on the panel colour, shown over a hovered row.
QWidget* actionBar(QWidget* parent, const QList<ui::IconButton*>& buttons) {
    auto* bar = new ui::Card(nullptr, {.padding = 3, .hoverFill = false, .spacing = 2}, parent);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (ui::IconButton* b : buttons)
        row->addWidget(b);
    bar->body()->addLayout(row);
    bar->adjustSize();
    return bar;
}

ui::IconButton* action(char16_t icon, const QString& tip, std::function<void()> run,
                       bool danger = false) {
    auto* b = new ui::IconButton(icon, tip, std::move(run),
                                 {.size = 28, .iconSize = 17, .radius = 7, .outlined = false});
    // The options above name no ink, so a destructive action sets its icon a second time with the
    // danger colour.
    if (danger)
        b->setIcon(icon, &ui::Tokens::danger);
    return b;
}

} // namespace

ChatList::ChatList(ChatFeed& feed, ChatActions& actions, Options options, QWidget* parent)
    : QWidget(parent)
    , m_feed(&feed)
    , m_actions(&actions)
    , m_options(options) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);

    m_error = new ui::FormError({}, ui::FormError::Style::box, this);
    m_error->setObjectName(QStringLiteral("chatError"));
    m_error->hide();
    col->addWidget(m_error);

    m_pinned = new PinnedRow(options.metrics, this);
    m_pinned->setObjectName(QStringLiteral("pinnedRow"));
    m_pinned->installEventFilter(this);
    m_pinned->hide();
    // These callbacks read the band's line when pressed, not when built, so the one bar serves
    // whichever message is pinned at that moment.
    m_pinnedActions =
        actionBar(m_pinned, {action(ui::icon::push_pin, tr("Desfijar"),
                                    [this] { m_actions->pin(m_pinned->line(), false); }),
                             action(ui::icon::visibility_off, tr("Ocultar mensaje"),
                                    [this] { m_actions->hide(m_pinned->line()); })});
    m_pinnedActions->hide();
    col->addWidget(m_pinned);

    m_stack = new QStackedWidget(this);
    m_model = new ChatListModel(this);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("chatRows"));
    m_delegate = new ChatRowDelegate(options.metrics, rowSource(), m_list);
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setMouseTracking(true);
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &QListView::entered, this, &ChatList::hoverRow);
    QScrollBar* bar = m_list->verticalScrollBar();
    // New or taller rows raise the maximum, and a following list jumps to it. The buttons are
    // placed again because the hovered row may have moved.
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int max) {
        if (m_follow)
            bar->setValue(max);
        placeActions();
    });
    // Four pixels of slack count as the bottom: with a maximum of 1000, a value of 996 keeps
    // following and 995 stops it. A view that is not anchored at the bottom leaves m_follow as
    // setView() set it.
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        if (chattext::anchoredAtBottom(m_view))
            m_follow = value >= bar->maximum() - 4;
        placeActions();
    });
    m_stack->addWidget(m_list);
    m_stack->addWidget(new ui::Loading);
    m_empty = new QWidget;
    m_emptyLayout = new QVBoxLayout(m_empty);
    m_emptyLayout->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_empty);
    col->addWidget(m_stack, 1);
    sync();
}

ChatRowSource ChatList::rowSource() const {
    StudioHub& hub = m_feed->hub();
    ChatRowSource source{hub.storeName(), hub.brandUrl(), {}};
    // The callable may outlive the feed, so it holds a guarded pointer and answers no image once
    // the feed is gone. The product's own path wins over the lookup by id.
    source.productImage = [feed = QPointer<ChatFeed>(m_feed)](const ChatProduct& product) {
        if (!feed)
            return std::optional<QString>();
        if (product.imagePath)
            return feed->hub().api().listingImage(product.imagePath);
        return feed->imageOf(product.id);
    };
    return source;
}

void ChatList::setView(ChatView view) {
    if (view == m_view)
        return;
    m_view = view;
    // Set before sync(), because new rows can change the scroll range and the rangeChanged handler
    // reads m_follow.
    m_follow = chattext::anchoredAtBottom(view);
    sync();
    if (m_follow)
        m_list->scrollToBottom();
    else
        m_list->scrollToTop();
}

void ChatList::sync() {
    const ChatFeed& feed = *m_feed;
    const QList<FeedEntry> entries = feed.entries(m_view);

    // Once there are messages, a failed refresh leaves them on show without the error box.
    const bool showError = feed.error() && feed.chat().messages.isEmpty();
    if (showError)
        m_error->setText(*feed.error());
    m_error->setVisible(showError);

    const std::optional<ChatLine> pinned = feed.pinned();
    if (pinned)
        m_pinned->setLine(*pinned, rowSource());
    m_pinned->setVisible(pinned.has_value());

    // The model is updated first, so that rowOf() answers for the new entries; a hovered row that
    // left takes its buttons with it.
    m_model->apply(entries);
    if (!m_hoveredKey.isEmpty() && m_model->rowOf(m_hoveredKey) < 0)
        hoverRow({});

    // Tested before emptiness, since a feed that has not loaded yet would otherwise pass for an
    // empty chat.
    if (!feed.loaded()) {
        m_stack->setCurrentIndex(loadingPage);
        return;
    }
    if (entries.isEmpty()) {
        const chattext::EmptyText text = chattext::emptyText(m_view, feed.canSend(), m_options.tab);
        showEmpty(text.filtered, text.title, text.hint);
        m_stack->setCurrentIndex(emptyPage);
        return;
    }
    m_stack->setCurrentIndex(rowsPage);
}

void ChatList::showEmpty(bool filtered, const QString& title, const QString& hint) {
    // The title stands for the whole note: while it stays the same, a refresh keeps the existing
    // widget.
    if (title == m_emptyTitle && !m_emptyLayout->isEmpty())
        return;
    m_emptyTitle = title;
    while (QLayoutItem* item = m_emptyLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_emptyLayout->addWidget(
        new ui::EmptyNote(filtered ? ui::icon::filter_alt : ui::icon::forum, title, hint));
}

QString ChatList::shownState() const {
    switch (m_stack->currentIndex()) {
    case loadingPage:
        return QStringLiteral("loading");
    case emptyPage:
        return QStringLiteral("empty");
    default:
        return QStringLiteral("rows");
    }
}

QString ChatList::emptyTitle() const {
    return m_stack->currentIndex() == emptyPage ? m_emptyTitle : QString();
}

// isVisible() also depends on the parents, so the answer is empty while the list itself is not
// shown.
QString ChatList::errorText() const {
    return m_error->isVisible() ? m_error->text() : QString();
}

void ChatList::hoverRow(const QModelIndex& index) {
    // An invalid index gives the empty key, which stands for no hovered row: the old buttons go
    // and no new ones are made.
    const QString key = index.isValid() ? index.data(ChatListModel::KeyRole).toString() : QString();
    if (key == m_hoveredKey)
        return;
    m_hoveredKey = key;
    if (m_rowActions) {
        // Its button may be the one being pressed.
        m_rowActions->hide();
        m_rowActions->deleteLater();
        m_rowActions = nullptr;
    }
    if (key.isEmpty())
        return;
    const FeedEntry& entry = m_model->entry(index.row());
    if (!entry.isMessage())
        return;
    // A copy, since the callbacks run later, when a refresh may have replaced the entry behind the
    // reference.
    const ChatLine line = entry.line();
    QList<ui::IconButton*> buttons;
    buttons << action(ui::icon::push_pin, line.pinned ? tr("Desfijar") : tr("Fijar"),
                      [this, line] { m_actions->pin(line, !line.pinned); });
    // The store's own lines offer just pin and hide; there is no viewer to answer, mute or block.
    if (!line.isHost) {
        buttons << action(ui::icon::reply, tr("Responder"),
                          [this, line] { m_actions->reply(line); })
                << action(ui::icon::timer_off, tr("Silenciar 10 min"),
                          [this, line] { m_actions->mute(line); })
                << action(
                       ui::icon::block, tr("Bloquear"), [this, line] { m_actions->block(line); },
                       true);
    }
    buttons << action(ui::icon::visibility_off, tr("Ocultar mensaje"),
                      [this, line] { m_actions->hide(line); });
    // The bar is a child of the viewport, so moving the pointer onto it sends the viewport no
    // Leave that would remove it.
    m_rowActions = actionBar(m_list->viewport(), buttons);
    m_rowActions->setObjectName(QStringLiteral("rowActions"));
    placeActions();
    m_rowActions->show();
}

void ChatList::placeActions() {
    if (!m_rowActions)
        return;
    const int row = m_model->rowOf(m_hoveredKey);
    // Scroll signals can arrive after the row has left the model and before sync() clears the
    // hover.
    if (row < 0) {
        m_rowActions->hide();
        return;
    }
    const QRect rect = m_list->visualRect(m_model->index(row));
    const FeedEntry& entry = m_model->entry(row);
    const QSize size = m_rowActions->sizeHint();
    const int x = rect.right() - size.width() - 8;
    // The store's lines carry it at the top right; the others centred at the right.
    const int y = entry.isMessage() && entry.line().isHost
                      ? rect.top() + 4
                      : rect.top() + (rect.height() - size.height()) / 2;
    m_rowActions->setGeometry(QRect(QPoint(x, y), size));
}

void ChatList::openProduct(const QPoint& at) {
    const QModelIndex index = m_list->indexAt(at);
    if (!index.isValid())
        return;
    const FeedEntry& entry = m_model->entry(index.row());
    // The area is empty for rows without a product card, so the product is dereferenced below only
    // when it is set.
    if (!m_delegate->productButton(m_list->visualRect(index), entry).contains(at))
        return;
    m_feed->hub().go(StudioSection::products, entry.line().product->id);
}

bool ChatList::eventFilter(QObject* watched, QEvent* event) {
    // The band is filtered before m_list and m_pinnedActions exist, hence the null tests for
    // events that come during construction.
    if (m_list && watched == m_list->viewport()) {
        if (event->type() == QEvent::Leave)
            hoverRow({});
        else if (event->type() == QEvent::MouseButtonRelease)
            openProduct(static_cast<QMouseEvent*>(event)->position().toPoint());
    } else if (watched == m_pinned && m_pinnedActions) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave ||
            event->type() == QEvent::Resize) {
            const QSize size = m_pinnedActions->sizeHint();
            // Keeps the bar 8 pixels from the right edge: a band 400 wide and a bar 70 wide give x
            // = 322.
            m_pinnedActions->setGeometry(
                QRect(QPoint(m_pinned->width() - size.width() - 8, 6), size));
            // A resize passes here too, and underMouse() then decides whether the bar stays in
            // view.
            m_pinnedActions->setVisible(event->type() == QEvent::Leave ? false
                                                                       : m_pinned->underMouse());
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zo
