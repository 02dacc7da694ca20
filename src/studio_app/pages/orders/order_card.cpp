/*
 * Draws orders as cards or rows, turns clicks and keys on them into signals, and runs the drag of
 * one card from list to list. Painting, clicks and tooltips share the rectangles from cardHeight,
 * handleRect and buttonRect, so a layout change must be made there and in paint together. Nothing
 * here alters an order: input ends in a delegate signal, a drop in the list's dropped callback. A
 * press sets m_pressed and m_pressOnHandle, which startDrag reads; on the receiving list
 * dragEnterEvent sets the hover flag that dragMoveEvent and dropEvent rely on.
 */
#include "pages/orders/order_card.h"

#include "pages/orders/order_actions.h"
#include "pages/orders/order_column_model.h"
#include "ui/kit/kit.h"
#include "ui/kit/paint.h"

#include <QDrag>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace zo {

namespace {

// Part of each item's height in sizeHint but not of the card: the code that draws or hit-tests a
// card rebuilds its rectangle without it.
constexpr int kGap = 10; // between cards
constexpr int kPad = 12;
constexpr int kButton = 32;

// Counts the items beyond the one drawn: three items give "+2 más", one or none gives an empty
// string.
QString moreText(const StudioOrder& o) {
    return o.items.size() > 1 ? QObject::tr("+%1 más").arg(o.items.size() - 1) : QString();
}

// The buyer's picture, or their initials on their colour as the kit's avatar draws them.
void paintPerson(QPainter& p, QWidget* w, const ui::Theme& theme, const QRectF& r,
                 const StudioPerson& person) {
    // A missing URL and a picture that cachedImage can't supply both end as a null image, and so
    // in the initials below.
    const QImage picture =
        person.avatarUrl ? ui::cachedImage(w, QUrl(*person.avatarUrl)) : QImage();
    if (!picture.isNull()) {
        // A corner radius of half the width turns the square picture into a circle.
        ui::paintImage(p, r, picture, r.width() / 2, true);
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(ui::alpha(ui::SAvatar::colorFor(person.name), 0.85));
    p.drawEllipse(r);
    // The letters scale with the circle: 22 pixels wide gives a font size of about 9.5.
    ui::drawLine(p, r, ui::SAvatar::initials(person.name), theme.body(r.width() * 0.43, 700),
                 Qt::white, Qt::AlignCenter);
}

// These are the two statuses in which nextStage would move an order if it were not shared. The
// button is still shown for them, but dimmed and without effect; a shared order in another status
// keeps a working button.
bool disabledForShared(const StudioOrder& o) {
    return o.shared &&
           (o.status == QLatin1String("paid") || o.status == QLatin1String("preparing"));
}

} // namespace

OrderCardDelegate::OrderCardDelegate(Mode mode, CardHost host, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_mode(mode)
    , m_host(std::move(host)) {}

// Has to agree with the steps by which paint advances y. A card without a button is 154 high, with
// one 154 + 32 + 10 = 196; a row is 92, or 132 with a button.
int OrderCardDelegate::cardHeight(Mode mode, const StudioOrder& o) {
    if (mode == Mode::row)
        return 92 + (actionLabel(o) ? kButton + 8 : 0);
    int h = 154;
    if (actionLabel(o))
        h += kButton + 10;
    // Room for the extra line paint draws under this status. It has no action label, so the card
    // comes to 174. Rows need no such room because they show the status in a pill.
    if (o.status == QLatin1String("ready_for_pickup"))
        h += 20;
    return h;
}

QSize OrderCardDelegate::sizeHint(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    // The cast works only when the view is set directly on an OrderColumnModel; a proxy model in
    // between would give null.
    const auto* model = qobject_cast<const OrderColumnModel*>(index.model());
    return QSize(option.rect.width(), cardHeight(m_mode, model->at(index.row())) + kGap);
}

// Uses only the right and top edges, so it gives the same answer for a card's rectangle and for an
// item's rectangle that still includes the gap.
QRect OrderCardDelegate::handleRect(const QRect& card) const {
    return QRect(card.right() - kPad - 22, card.top() + 8, 26, 26);
}

// Empty when the order has no action, and an empty rectangle contains no point, so callers can
// hit-test it without asking first.
QRect OrderCardDelegate::buttonRect(const QRect& card, const StudioOrder& o) const {
    if (!actionLabel(o))
        return {};
    // Measured up from the card's bottom: with a height of 196 the button spans 152 to 184, just
    // below the status line that ends at 148.
    const int bottom = card.top() + cardHeight(m_mode, o) - kPad;
    if (m_mode == Mode::row)
        return QRect(card.right() - kPad - 170, bottom - kButton, 170, kButton);
    return QRect(card.left() + kPad, bottom - kButton, card.width() - 2 * kPad, kButton);
}

void OrderCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const auto* model = qobject_cast<const OrderColumnModel*>(index.model());
    const StudioOrder& o = model->at(index.row());
    const auto* widget = option.widget;
    const ui::Theme& theme = ui::Theme::of(widget);
    const ui::Tokens& t = theme.colors;
    // The item's rectangle is taller by kGap; this is the part that is drawn.
    const QRect card(option.rect.left(), option.rect.top(), option.rect.width(),
                     cardHeight(m_mode, o));
    // The host may leave its callbacks unset, and calling an empty std::function throws, so each
    // is tested and has a default.
    const bool selected = m_host.selected && m_host.selected(o.id);
    const bool busy = m_host.busy && m_host.busy(o.id);
    const QDateTime now = m_host.now ? m_host.now() : QDateTime::currentDateTime();

    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    theme.card(std::nullopt, std::nullopt, selected)
        .paint(*p, QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5));
    // The focus ring needs the view itself to have focus, so a current card in an unfocused list
    // shows none.
    if ((option.state & QStyle::State_HasFocus) && widget && widget->hasFocus()) {
        p->setPen(QPen(t.lineSelected, 2));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(QRectF(card).adjusted(1, 1, -1, -1), 13, 13);
    }

    const QFont bold = theme.body(13, 700);
    const QFont body = theme.body(12.5);
    const QFont small = theme.body(11.5);
    int y = card.top() + kPad;
    const int left = card.left() + kPad;
    const int right = card.right() - kPad;
    // The image helpers take a non-const widget, while the style option offers only a const one.
    auto* w = const_cast<QWidget*>(widget);

    if (m_mode == Mode::card) {
        // Number, age, handle.
        const QString number = cardNumber(o);
        // The number is measured so the age can follow it. The age's box ends at right - 32, ten
        // pixels short of the handle, which starts at right - 22.
        const qreal nw = ui::textWidth(bold, number);
        ui::drawLine(*p, QRectF(left, y, nw + 2, 18), number, bold, t.text);
        ui::drawLine(*p, QRectF(left + nw + 8, y, right - left - nw - 40, 18),
                     ui::ago(o.placedAt, now), small, t.mutedText);
        // Follows the same test as the model's drag flag: the grip appears only on cards that can
        // be dragged, the dots on those that only have a menu.
        ui::paintIcon(*p, handleRect(card),
                      nextStage(o) ? ui::icon::drag_indicator : ui::icon::more_horiz, t.mutedText,
                      18);
        y += 26;
        // Buyer.
        paintPerson(*p, w, theme, QRectF(left, y, 22, 22), o.buyer);
        ui::drawLine(*p, QRectF(left + 30, y, right - left - 30, 22), o.buyer.name, body, t.text);
        y += 32;
    }

    // The first product.
    const int image = m_mode == Mode::card ? 44 : 48;
    const QRectF pic(left, y, image, image);
    const OrderItem* first = o.items.isEmpty() ? nullptr : &o.items.first();
    // Stays empty without an item or without an imageUrl callback; the placeholder icon is then
    // drawn on the inset square.
    const QString url = first && m_host.imageUrl ? m_host.imageUrl(first->imagePath) : QString();
    const QImage product = url.isEmpty() ? QImage() : ui::cachedImage(w, QUrl(url));
    p->setPen(Qt::NoPen);
    p->setBrush(t.inset);
    p->drawRoundedRect(pic, 8, 8);
    if (!product.isNull())
        ui::paintImage(*p, pic, product, 8, true);
    else
        ui::paintIcon(*p, pic, ui::icon::inventory_2, t.faintText, image * 0.45);
    const int textLeft = left + image + 10;
    const QString amount = money(o.amount());
    // The amount is measured before the text beside it is drawn, so that text gets only the width
    // left over.
    const qreal aw = ui::textWidth(bold, amount);
    if (m_mode == Mode::row) {
        const QString top = orderNumber(o) + QStringLiteral("  ·  ") + ui::ago(o.placedAt, now);
        ui::drawLine(*p, QRectF(textLeft, y, right - textLeft - aw - 8, 18), top, bold, t.text);
        ui::drawLine(*p, QRectF(right - aw, y, aw, 18), amount, bold, t.text,
                     Qt::AlignRight | Qt::AlignVCenter);
        paintPerson(*p, w, theme, QRectF(textLeft, y + 21, 16, 16), o.buyer);
        ui::drawLine(*p, QRectF(textLeft + 22, y + 20, right - textLeft - 22, 18), o.buyer.name,
                     body, t.mutedText);
        QString what = first ? first->title : QString();
        if (o.items.size() > 1)
            what += QObject::tr(" +%1 más").arg(o.items.size() - 1);
        const OrderLabel line = statusLine(o);
        // Ten pixels of padding at each end of the pill; the product text to its left is shortened
        // by the same width.
        const qreal lw = ui::textWidth(small, line.label) + 20;
        ui::drawLine(*p, QRectF(textLeft, y + 40, right - textLeft - lw - 8, 18), what, body,
                     t.text);
        const QRectF pill(right - lw, y + 40, lw, 20);
        const QColor tone = toneColor(t, line.tone);
        p->setPen(Qt::NoPen);
        p->setBrush(ui::alpha(tone, 0.16));
        p->drawRoundedRect(pill, 10, 10);
        ui::drawLine(*p, pill, line.label, small, tone, Qt::AlignCenter);
        y += image + 12;
    } else {
        const QString title = first ? first->title : QObject::tr("Pedido sin productos tuyos");
        ui::drawLine(*p, QRectF(textLeft, y, right - textLeft, 18), title, body, t.text);
        // Moves down only when there is a variant, so the line about further products closes up
        // beneath the title otherwise.
        int ly = y + 18;
        if (first && !first->variant.isEmpty()) {
            ui::drawLine(*p, QRectF(textLeft, ly, right - textLeft, 16), first->variant, small,
                         t.mutedText);
            ly += 16;
        }
        const QString more = moreText(o);
        // With a variant this line runs from 34 to 50 below the picture's top, past its 44 but
        // within the 56 that y advances. Its width stops before the amount, which is drawn at an
        // overlapping height.
        if (!more.isEmpty())
            ui::drawLine(*p, QRectF(textLeft, ly, right - textLeft - aw - 6, 16), more, small,
                         t.accent);
        ui::drawLine(*p, QRectF(right - aw, y + image - 18, aw, 18), amount, bold, t.text,
                     Qt::AlignRight | Qt::AlignVCenter);
        y += image + 12;
        // Status.
        const OrderLabel line = statusLine(o);
        const QColor tone = toneColor(t, line.tone);
        p->setPen(Qt::NoPen);
        p->setBrush(tone);
        p->drawEllipse(QRectF(left, y + 5, 8, 8));
        ui::drawLine(*p, QRectF(left + 14, y, right - left - 40, 18), line.label, small, tone);
        if (o.shared)
            ui::paintIcon(*p, QRectF(right - 18, y, 18, 18), ui::icon::storefront, t.mutedText, 16);
        y += 22;
        if (o.status == QLatin1String("ready_for_pickup")) {
            ui::drawLine(*p, QRectF(left, y, right - left, 18),
                         QObject::tr("Esperando que el comprador lo retire"), small, t.mutedText);
            y += 20;
        }
    }

    // The main button, painted with the kit's button colours.
    if (const auto label = actionLabel(o)) {
        const QRect b = buttonRect(card, o);
        // The shipped stage also covers ready_for_pickup, but that status has no action label and
        // never gets here.
        const bool tracking = orderStage(o) == OrderStage::shipped;
        const bool outline =
            tracking || (m_mode == Mode::row && o.status == QLatin1String("pending_payment"));
        // Outline marks the quieter actions: tracking in both modes, and a pending payment in rows
        // only, since in a card it gets the primary colours.
        const ui::SButton::Colors c = ui::SButton::colorsFor(
            outline ? ui::SButton::Kind::outline : ui::SButton::Kind::primary, theme);
        const bool dimmed = disabledForShared(o);
        p->setOpacity(dimmed ? 0.45 : 1.0);
        p->setPen(c.border.alpha() ? QPen(c.border, 1) : Qt::NoPen);
        p->setBrush(c.fill);
        p->drawRoundedRect(QRectF(b).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
        if (busy) {
            // The spinner takes the place of the text, so the button keeps its size while the
            // order is busy.
            ui::paintSpinner(*p, QRectF(b.center().x() - 8, b.center().y() - 8, 16, 16), c.text);
        } else {
            const QString text = tracking ? QObject::tr("Ver seguimiento") : *label;
            const QFont f = theme.body(12.5, 600);
            // Icon and text are centred as one block. Text 80 wide makes 100 with the icon: the
            // block starts 50 left of the centre and the text 30 left of it.
            const qreal tw = ui::textWidth(f, text) + (tracking ? 20 : 0);
            const qreal x = b.center().x() - tw / 2;
            if (tracking)
                ui::paintIcon(*p, QRectF(x, b.top(), 16, b.height()), ui::icon::open_in_new, c.text,
                              15);
            ui::drawLine(*p, QRectF(x + (tracking ? 20 : 0), b.top(), tw, b.height()), text, f,
                         c.text);
        }
        // Opacity is absolute, so it is put back before anything else is drawn with this painter.
        p->setOpacity(1.0);
    }
    p->restore();
}

bool OrderCardDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                    const QStyleOptionViewItem& option, const QModelIndex& index) {
    // Acts on release rather than press, which leaves a press free to become a drag. The check
    // also makes the cast below valid.
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto* e = static_cast<QMouseEvent*>(event);
    if (e->button() != Qt::LeftButton)
        return false;
    const StudioOrder& o = static_cast<OrderColumnModel*>(model)->at(index.row());
    const QPoint pos = e->position().toPoint();
    const QRect card(option.rect.left(), option.rect.top(), option.rect.width(),
                     cardHeight(m_mode, o));
    // A release in the gap beneath the card belongs to no card.
    if (!card.contains(pos))
        return false;
    if (buttonRect(card, o).contains(pos)) {
        // A click on the dimmed button is consumed without a signal; falling through would open
        // the order instead.
        if (!disabledForShared(o))
            Q_EMIT actionPressed(o.id);
        return true;
    }
    // Comes before the general case because the handle lies inside the card. Rows draw no handle,
    // so there the same spot opens the order.
    if (m_mode == Mode::card && handleRect(card).contains(pos)) {
        Q_EMIT handlePressed(o.id, e->globalPosition().toPoint());
        return true;
    }
    Q_EMIT opened(o.id);
    return true;
}

bool OrderCardDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                  const QStyleOptionViewItem& option, const QModelIndex& index) {
    const StudioOrder& o = static_cast<const OrderColumnModel*>(index.model())->at(index.row());
    const QRect card(option.rect.left(), option.rect.top(), option.rect.width(),
                     cardHeight(m_mode, o));
    // The order of the tests matters: the handle covers 8 to 34 from the top, inside the band that
    // shows the number, and would never get its own tip if that band came first.
    QString tip;
    if (buttonRect(card, o).contains(event->pos()) && disabledForShared(o))
        tip = QObject::tr("Este pedido tiene productos de otra tienda: lo mueve Zolvo.");
    else if (m_mode == Mode::card && handleRect(card).contains(event->pos()))
        tip = nextStage(o)
                  ? QObject::tr("Arrastrá a %1 o hacé clic").arg(columnTitle(*nextStage(o)))
                  : QObject::tr("Opciones");
    else if (o.shared && event->pos().y() > card.top() + 110 && event->pos().y() < card.top() + 140)
        tip = QObject::tr("Pedido compartido con otra tienda: ves sólo tus productos.");
    else if (event->pos().y() < card.top() + 34)
        tip = orderNumber(o);
    // The base class asks the model for its tooltip role, which is the order number, so the rest
    // of the card shows that.
    if (tip.isEmpty())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    QToolTip::showText(event->globalPos(), tip, view);
    return true;
}

OrderCardList::OrderCardList(OrderCardDelegate* delegate, OrderColumnModel* model, QWidget* parent)
    : QListView(parent)
    , m_delegate(delegate)
    , m_model(model) {
    setModel(model);
    setItemDelegate(delegate);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The selected look comes from the host's callback, not from the view's selection; the view's
    // current index still serves the keyboard.
    setSelectionMode(QAbstractItemView::NoSelection);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setDragEnabled(true);
    setAcceptDrops(true);
    // A drop concerns the column as a whole, not a place between two cards.
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    // Heights differ with status and action, so the view must not apply one item's size to all.
    setUniformItemSizes(false);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
}

void OrderCardList::mousePressEvent(QMouseEvent* e) {
    const QModelIndex index = indexAt(e->position().toPoint());
    // Cleared on each press, so an earlier press on a handle can't let a drag start from
    // elsewhere.
    m_pressOnHandle = false;
    if (index.isValid()) {
        const QRect r = visualRect(index);
        m_pressOnHandle = m_delegate->handleRect(r).contains(e->position().toPoint());
    }
    // Held as a persistent index, so it follows its row if the model changes between the press and
    // the drag.
    m_pressed = index;
    QListView::mousePressEvent(e);
}

void OrderCardList::keyPressEvent(QKeyEvent* e) {
    const QModelIndex index = currentIndex();
    if (!index.isValid()) {
        QListView::keyPressEvent(e);
        return;
    }
    const StudioOrder& o = m_model->at(index.row());
    const QRect r = visualRect(index);
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Q_EMIT m_delegate->opened(o.id);
        return;
    case Qt::Key_Space:
        // The same conditions under which a click on the button has an effect; the key is consumed
        // either way.
        if (actionLabel(o) && !disabledForShared(o))
            Q_EMIT m_delegate->actionPressed(o.id);
        return;
    case Qt::Key_Menu:
        // There is no pointer position to report, so the menu is placed at the item's centre.
        // visualRect is in viewport coordinates, hence the mapping through the viewport.
        Q_EMIT m_delegate->handlePressed(o.id, viewport()->mapToGlobal(r.center()));
        return;
    default:
        QListView::keyPressEvent(e);
    }
}

void OrderCardList::startDrag(Qt::DropActions actions) {
    const QModelIndex card = m_pressed;
    // The view would start a drag from any point of an item; this limits it to the handle and to
    // orders with a next stage.
    if (!m_pressOnHandle || !card.isValid() || !(m_model->flags(card) & Qt::ItemIsDragEnabled))
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(m_model->mimeData({card}));
    // A lifted copy of the card follows the pointer.
    const QRect r = visualRect(card);
    // Sized in device pixels: an item of 300 by 206 at ratio 2 needs 600 by 412. Setting the ratio
    // lets the delegate paint in logical units.
    QPixmap lifted(r.size() * devicePixelRatioF());
    lifted.setDevicePixelRatio(devicePixelRatioF());
    // A new pixmap has undefined content, and the gap and the rounded corners are never painted
    // over.
    lifted.fill(Qt::transparent);
    {
        // The braces end this painter before the pixmap is handed to the drag.
        QPainter painter(&lifted);
        painter.setOpacity(0.92);
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        // The delegate draws at the option's rectangle, so the item is moved to the pixmap's
        // origin.
        option.rect = QRect(QPoint(0, 0), r.size());
        m_delegate->paint(&painter, option, card);
    }
    drag->setPixmap(lifted);
    // The pointer's offset within the item: pointer at (150, 330) over an item at (0, 300) gives
    // (150, 30), so the copy doesn't jump.
    drag->setHotSpot(mapFromGlobal(QCursor::pos()) - r.topLeft());
    // Returns only when the drag has ended, so the flag is reset after the drop.
    drag->exec(actions & Qt::MoveAction);
    m_pressOnHandle = false;
}

void OrderCardList::setDragHover(bool on) {
    // The signal is sent on changes only; leaving a list that refused the card announces nothing.
    if (m_dragHover == on)
        return;
    m_dragHover = on;
    Q_EMIT dragHoverChanged(on);
}

void OrderCardList::dragEnterEvent(QDragEnterEvent* e) {
    const QString id = QString::fromUtf8(e->mimeData()->data(OrderColumnModel::kMimeType));
    // An unset accepts callback refuses everything. The answer is kept in m_dragHover, so moves
    // need not ask again.
    if (!id.isEmpty() && accepts && accepts(id)) {
        setDragHover(true);
        e->acceptProposedAction();
    } else {
        e->ignore();
    }
}

void OrderCardList::dragMoveEvent(QDragMoveEvent* e) {
    if (m_dragHover)
        e->acceptProposedAction();
    else
        e->ignore();
}

void OrderCardList::dragLeaveEvent(QDragLeaveEvent* e) {
    setDragHover(false);
    e->accept();
}

void OrderCardList::dropEvent(QDropEvent* e) {
    const QString id = QString::fromUtf8(e->mimeData()->data(OrderColumnModel::kMimeType));
    // Read before the hover flag is cleared on the next line. The callback is asked once more
    // because its answer may have changed since the card entered.
    const bool taken = m_dragHover && accepts && accepts(id);
    setDragHover(false);
    if (!taken) {
        e->ignore();
        return;
    }
    // The card stays where it is until the backend has moved the order and the board reloads.
    e->setDropAction(Qt::CopyAction);
    // acceptProposedAction would restore the proposed action over the copy just set.
    e->accept();
    if (dropped)
        dropped(id);
}

} // namespace zo
