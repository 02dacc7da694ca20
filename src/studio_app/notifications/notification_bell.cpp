/*
 * Shows a bell button with an unread badge and, on a press, a drop-down list of the feed's
 * notifications. The feed holds the data: its changed signal runs refresh, which updates the badge
 * and tooltip and rebuilds the list if one exists. Opening creates a new popup, fills it, places
 * it under the button and then marks everything read. Closing goes through the popup's hide event,
 * which returns the button to its closed look however the popup was dismissed.
 */
#include "notifications/notification_bell.h"

#include "notifications/notification_feed.h"
#include "ui/kit/icon_buttons.h"
#include "ui/kit/layout.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zo {

namespace {

// The drop-down's surface: a rounded menu panel with a line border.
class ListFrame : public QFrame {
public:
    ListFrame(QWidget* owner, std::function<void()> onHide)
        : QFrame(owner, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
        , m_onHide(std::move(onHide)) {
        setObjectName(QStringLiteral("NotificationList"));
        setAccessibleName(QObject::tr("Avisos"));
        setAttribute(Qt::WA_TranslucentBackground);
        // A press outside closes the list and goes no further, so pressing the bell again
        // closes it instead of opening it anew.
        setAttribute(Qt::WA_NoMouseReplay);
        // Each opening makes a new frame, so a closed one must delete itself or frames would pile
        // up under the bell.
        setAttribute(Qt::WA_DeleteOnClose);
    }

protected:
    void hideEvent(QHideEvent* e) override {
        QFrame::hideEvent(e);
        // The hide event also comes when the popup closes by itself on an outside press or Escape,
        // which toggle never sees.
        if (m_onHide)
            m_onHide();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ui::Theme& t = ui::Theme::of(this);
        p.setPen(QPen(t.colors.line, 1));
        p.setBrush(t.colors.panelSelected);
        // Moving each edge in by half a unit keeps the 1-wide outline inside the widget: its left
        // stroke covers 0 to 1 instead of -0.5 to 0.5, where half would be cut off.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    std::function<void()> m_onHide;
};

QWidget* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    // Without this the palette's Window colour would not be painted on a child widget. The colour
    // is read once, so an existing divider keeps it until the list is rebuilt.
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, ui::Theme::of(parent).colors.line);
    line->setPalette(pal);
    return line;
}

// The caller passes the time so that all rows of one list measure their age from the same moment.
QWidget* row(const StudioNotification& n, const QDateTime& now, QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setObjectName(QStringLiteral("notification:") + n.id);
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(16, 12, 16, 12);
    col->setSpacing(4);
    col->addWidget(new ui::SText({.text = n.title, .size = 14, .weight = 700, .wrap = true}, w));
    if (!n.body.isEmpty())
        col->addWidget(new ui::SText(
            {.text = n.body, .size = 13, .color = &ui::Tokens::mutedText, .wrap = true}, w));
    col->addWidget(new ui::SText(
        {.text = notificationAge(n.createdAt, now), .size = 12, .color = &ui::Tokens::faintText},
        w));
    return w;
}

} // namespace

QString NotificationBell::tooltipFor(int unread) {
    return unread > 0 ? QString::number(unread) + QObject::tr(" avisos sin leer")
                      : QObject::tr("Avisos");
}

NotificationBell::NotificationBell(NotificationFeed& feed, QWidget* parent)
    : QWidget(parent)
    , m_feed(&feed)
    , m_button(new ui::IconButton(
          ui::icon::notifications, tooltipFor(0), [this] { toggle(); }, ui::IconButtonStyles::bar,
          this)) {
    setObjectName(QStringLiteral("NotificationBell"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    connect(m_feed, &NotificationFeed::changed, this, &NotificationBell::refresh);
    // The feed may already hold unread items, and no changed signal would announce them to a new
    // bell.
    refresh();
}

NotificationBell::~NotificationBell() {
    // Done here, while the button still exists, ahead of the general removal of child widgets.
    // With no list this deletes null, which does nothing.
    delete m_list.data();
}

QFrame* NotificationBell::list() const {
    // A closed frame is deleted a little later, not at once, so the pointer may still be set;
    // visibility decides whether the list counts as open.
    return m_list && m_list->isVisible() ? m_list.data() : nullptr;
}

bool NotificationBell::isOpen() const {
    return list() != nullptr;
}

void NotificationBell::toggle() {
    if (isOpen()) {
        m_list->close();
        return;
    }
    // The callback holds a guarded pointer because the frame can be hidden during teardown, when
    // the button may be gone.
    auto* frame = new ListFrame(this, [button = QPointer<ui::IconButton>(m_button)] {
        if (button)
            button->setOpen(false);
    });
    // Must be set before fill, which takes its frame from m_list.
    m_list = frame;
    fill();
    // Lines up the right edges of list and button, with a gap of 8 below. For a button 40 wide and
    // a list 360 wide, x starts at -320 relative to the button, and the list ends at 40.
    const QPoint below = m_button->mapToGlobal(QPoint(m_button->width() - listWidth, 0)) +
                         QPoint(0, m_button->height() + 8);
    frame->move(below);
    frame->show();
    m_button->setOpen(true);
    // If the feed signals a change in response, refresh finds m_list set and rebuilds the list
    // that is already on screen.
    m_feed->markAllRead();
}

void NotificationBell::refresh() {
    const int unread = m_feed->unread();
    m_button->setBadge(unread);
    m_button->setTip(tooltipFor(unread));
    if (m_list)
        fill();
}

void NotificationBell::fill() {
    // Needs an existing frame: toggle has just set one, and refresh checks for it.
    QFrame* frame = m_list;
    if (!frame->layout()) {
        auto* outer = new QVBoxLayout(frame);
        // The margin of 1 keeps the content off the painted border.
        outer->setContentsMargins(1, 1, 1, 1);
    }
    // Everything inside is made anew; widgets added to a shown window must be shown by hand.
    delete frame->findChild<QWidget*>(QStringLiteral("NotificationContent"),
                                      Qt::FindDirectChildrenOnly);
    // The old content is already gone, so the object name stays unique and the next fill finds the
    // right widget to delete. On the first fill there was none to delete.
    auto* content = new QWidget(frame);
    content->setObjectName(QStringLiteral("NotificationContent"));
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* header = new QWidget(content);
    auto* hl = new QHBoxLayout(header);
    hl->setContentsMargins(16, 14, 16, 10);
    hl->addWidget(new ui::SText(
        {.text = QObject::tr("Avisos"), .size = 16, .weight = 800, .title = true}, header));
    hl->addStretch();
    outer->addWidget(header);
    outer->addWidget(divider(content));

    // Made without a parent because the scroll area takes ownership in setWidget.
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    const QList<StudioNotification>& items = m_feed->items();
    if (items.isEmpty()) {
        auto* empty = new QWidget(body);
        empty->setObjectName(QStringLiteral("NotificationEmpty"));
        auto* el = new QVBoxLayout(empty);
        el->setContentsMargins(18, 18, 18, 20);
        el->addWidget(new ui::SText({.text = emptyText,
                                     .size = 13.5,
                                     .color = &ui::Tokens::mutedText,
                                     .wrap = true,
                                     .lineHeight = 1.3},
                                    empty));
        col->addWidget(empty);
    } else {
        const QDateTime now = QDateTime::currentDateTime();
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (i > 0)
                col->addWidget(divider(body));
            col->addWidget(row(items.at(i), now, body));
        }
    }
    col->addStretch();

    auto* scroll = new QScrollArea(content);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the body follow the viewport's width, so long texts wrap instead of running past the
    // edge.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body);
    outer->addWidget(scroll);

    // The width left for content after the frame's margin of 1 on each side.
    const int inner = listWidth - 2;
    // Wrapped text grows taller as it gets narrower, so the height is asked for at the real width;
    // a plain size hint could be wrong for it.
    const int bodyHeight =
        col->hasHeightForWidth() ? col->totalHeightForWidth(inner) : col->totalSizeHint().height();
    // Adds the header, the divider of 1, the body and the two frame margins. A header of 50 and a
    // body of 200 want 253; with a body of 430 the sum is 483, over the limit of 480, so the list
    // scrolls.
    const int wanted = header->sizeHint().height() + 1 + bodyHeight + 2;
    // A list that fits shows no scroll bar; a longer one scrolls within 480.
    if (wanted <= listMaxHeight)
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frame->setFixedSize(listWidth, std::min(listMaxHeight, wanted));
    frame->layout()->addWidget(content);
    content->show();
    body->show();
}

} // namespace zo
