/*
 * Paints chat messages, activity events, the pinned band and activity rows by hand, without a
 * widget per text. In the list, sizeHint() and paint() both go through frameOf() and layoutLine(),
 * so a row wraps alike when measured and when drawn at the same width. Heights are cached by row
 * key for a single width, and the cache is pruned against the model. The two standalone controls
 * follow the same pattern, with a height calculation and a paintEvent() that rely on the same
 * offsets; changing a size in one place means changing it in the other.
 */
#include "chat_rows.h"

#include "chat_list_model.h"
#include "chat_texts.h"

#include "chat/chat_text.h"
#include "ui/format/format.h"
#include "ui/kit/media.h"
#include "ui/kit/paint.h"
#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace zo {

namespace {

constexpr qreal kGap = 10;      // between the avatar, the text and the time
constexpr qreal kTimeSize = 12; // the time's font
constexpr qreal kCardGap = 6;   // above a product card
constexpr qreal kCardWidth = 360;
// The number of cached heights at which heightOf() prunes before adding another.
constexpr qsizetype kHeightsKept = 400;

QTextOption wrapping() {
    QTextOption option;
    // Breaks between words where it can and inside one where it must, so a long link cannot run
    // out of the row.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// Lays the text out in lines of `width`; answers its height.
qreal flow(QTextLayout& layout, qreal width) {
    layout.setTextOption(wrapping());
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The floor of 10 keeps a zero or negative width from reaching the line layout.
        line.setLineWidth(std::max<qreal>(width, 10));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return std::ceil(y);
}

QTextCharFormat chip(QColor ink, qreal size) {
    QTextCharFormat f;
    f.setForeground(ink);
    // The background is the text's own colour at 16 percent, so one ink defines the whole chip.
    f.setBackground(ui::alpha(ink, 0.16));
    f.setFont(ui::bodyFont(size, 600));
    return f;
}

QTextLayout::FormatRange range(qsizetype start, qsizetype length, const QTextCharFormat& f) {
    QTextLayout::FormatRange r;
    r.start = int(start);
    r.length = int(length);
    r.format = f;
    return r;
}

// A chip's text with thin spaces either side, so its background reads as a pill.
QString chipText(const QString& text) {
    return QStringLiteral("\u2009") + text + QStringLiteral("\u2009");
}

} // namespace

// Draws the picture when it is at hand and otherwise a coloured circle with initials. The
// painter's state is saved and restored, on the early return too, so callers keep their pen and
// brush.
void paintAvatar(QPainter& p, QWidget* owner, const QRectF& rect, const QString& name,
                 const std::optional<QString>& url) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (url && !url->trimmed().isEmpty()) {
        const QImage image = ui::cachedImage(owner, QUrl(*url));
        // A null image is no error: the initials take its place for this paint.
        if (!image.isNull()) {
            ui::paintImage(p, rect, image, rect.width() / 2, true);
            p.restore();
            return;
        }
    }
    p.setPen(Qt::NoPen);
    p.setBrush(ui::alpha(ui::SAvatar::colorFor(name), 0.85));
    p.drawEllipse(rect);
    // The letters scale with the circle: a diameter of 40 gives a font size of 14.4.
    ui::drawLine(p, rect, ui::SAvatar::initials(name), ui::bodyFont(0.36 * rect.width(), 700),
                 Qt::white, Qt::AlignCenter);
    p.restore();
}

ChatRowDelegate::ChatRowDelegate(ChatMetrics metrics, ChatRowSource source, QWidget* view)
    : QStyledItemDelegate(view)
    , m_metrics(metrics)
    , m_source(std::move(source))
    , m_view(view) {}

void ChatRowDelegate::setSource(ChatRowSource source) {
    m_source = std::move(source);
}

// The one source of a row's geometry, used for measuring, painting and finding the product button.
ChatRowDelegate::Frame ChatRowDelegate::frameOf(const QRect& row) const {
    const QRectF inner = QRectF(row).marginsRemoved(m_metrics.insets);
    const QFont timeFont = ui::bodyFont(kTimeSize);
    // A sample time fixes the column's width, so the text's wrapping does not depend on the digits
    // of a row's time.
    const qreal timeWidth = ui::textWidth(timeFont, QStringLiteral("00:00")) + 2;
    Frame f;
    f.avatar = QRectF(inner.left(), inner.top(), m_metrics.avatar, m_metrics.avatar);
    f.time = QRectF(inner.right() - timeWidth, inner.top(), timeWidth, ui::lineHeight(timeFont));
    const qreal left = f.avatar.right() + kGap;
    // With an inner width of 400, an avatar of 36 and a time column of 32, the text starts at 46
    // and is 368 - 10 - 46 = 312 wide. The floor of 40 covers rows too narrow for the columns.
    f.text =
        QRectF(left, inner.top(), std::max<qreal>(f.time.left() - kGap - left, 40), inner.height());
    return f;
}

qreal ChatRowDelegate::hostHeaderHeight() const {
    return ui::lineHeight(ui::bodyFont(m_metrics.name, 700)) + 2;
}

// The picture and its padding set the height: 40 + 12 = 52 for the compact card and 50 + 16 = 66
// for the other. The width shrinks with the text column but stops at kCardWidth.
QSizeF ChatRowDelegate::cardSize(qreal width) const {
    const qreal picture = m_metrics.compactCard() ? 40 : 50;
    const qreal pad = m_metrics.compactCard() ? 6 : 8;
    return {std::min(width, kCardWidth), picture + 2 * pad};
}

// Joins all parts of a line into one string and styles them by character ranges, so that name,
// chips and body wrap together as one paragraph. The layout is complete on return, ready to be
// measured or drawn.
void ChatRowDelegate::layoutLine(QTextLayout& layout, const FeedEntry& entry, qreal width) const {
    const ui::Tokens& c = ui::Theme::of(m_view).colors;
    const ChatLine& line = entry.line();
    layout.setFont(ui::bodyFont(m_metrics.body));
    QList<QTextLayout::FormatRange> formats;
    QString text;
    if (line.isHost) {
        // The store's line: the body alone, its mentions and details drawn apart.
        text = line.body;
        for (const chattext::Highlight& h : chattext::highlights(text)) {
            QTextCharFormat f;
            f.setFontWeight(500);
            f.setForeground(h.mention ? c.mentionText : c.detailText);
            formats.append(range(h.start, h.length, f));
        }
    } else {
        QTextCharFormat name;
        name.setFont(ui::bodyFont(m_metrics.name, 700));
        name.setForeground(c.successText);
        text = line.author.name;
        // Each range is taken from the text's length just before its part is added. With the name
        // "Ana" it covers 0 to 3, and after two spaces a member chip starts at 5.
        formats.append(range(0, text.size(), name));
        text += QStringLiteral("  ");
        if (line.isMember) {
            const QString member = chipText(tr("👑 Miembro"));
            formats.append(
                range(text.size(), member.size(), chip(c.warningText, m_metrics.body - 2)));
            text += member + QStringLiteral("  ");
        }
        text += line.body;
        if (line.bought) {
            text += QStringLiteral("  ");
            const QString bought = chipText(tr("Compró: ") + *line.bought);
            formats.append(
                range(text.size(), bought.size(), chip(c.successText, m_metrics.body - 2)));
            text += bought;
        }
    }
    // Text and formats must be in place before the lines are made, as bold and smaller fonts
    // change where they break.
    layout.setText(text);
    layout.setFormats(formats);
    flow(layout, width);
}

// Answers the cached height when there is one; otherwise lays the text out once and stores the
// result. The cache is keyed by row alone, so it relies on a key's content keeping its height.
int ChatRowDelegate::heightOf(const FeedEntry& entry, const QString& key, int width) const {
    // Heights hold for one width only, so a resize drops them all.
    if (width != m_heightsWidth) {
        m_heights.clear();
        m_heightsWidth = width;
    }
    if (const auto it = m_heights.constFind(key); it != m_heights.constEnd())
        return *it;
    // Pruned only when a new height is about to be added, so lookups of known rows cost nothing
    // extra.
    if (m_heights.size() >= kHeightsKept)
        forgetLeftRows();
    ++m_laidOut;
    // Only the text width is used from this frame; the height of 1000 has no effect on it.
    const Frame f = frameOf(QRect(0, 0, width, 1000));
    // The avatar is the least content height: with an avatar of 36, text of 20 still gives 36 and
    // text of 54 gives 54. Events have nothing taller and keep this value.
    qreal content = m_metrics.avatar;
    if (entry.isMessage()) {
        QTextLayout layout;
        layoutLine(layout, entry, f.text.width());
        qreal h = layout.boundingRect().height();
        // The store's lines stack a header, the body and perhaps a card; paintMessage() must add
        // the same parts in the same order.
        if (entry.line().isHost) {
            h += hostHeaderHeight();
            if (entry.line().product)
                h += kCardGap + cardSize(f.text.width()).height();
        }
        content = std::max(content, h);
    }
    const int height = int(std::ceil(m_metrics.insets.top() + content + m_metrics.insets.bottom()));
    m_heights.insert(key, height);
    return height;
}

void ChatRowDelegate::forgetLeftRows() const {
    // Rows leave the window of the chat: forget those the list no longer has, so that the
    // cache stays about a window large and the rows still shown are never measured again.
    const auto* view = qobject_cast<const QAbstractItemView*>(m_view);
    // Null for another kind of view or model, in which case only the full clear below applies.
    const auto* model = view ? qobject_cast<const ChatListModel*>(view->model()) : nullptr;
    if (model) {
        // erase() answers the next entry, so the loop must not advance after removing one.
        for (auto it = m_heights.begin(); it != m_heights.end();)
            it = model->rowOf(it.key()) < 0 ? m_heights.erase(it) : std::next(it);
    }
    // When the list itself has that many rows, pruning frees nothing and all heights are dropped.
    // The insert that follows thus never takes the cache past kHeightsKept.
    if (m_heights.size() >= kHeightsKept)
        m_heights.clear();
}

namespace {
// Answers null for a foreign model or a row out of range. The pointer leads into the model's
// records, so it is for immediate use and not to be kept.
const FeedEntry* entryAt(const QModelIndex& index) {
    const auto* model = qobject_cast<const ChatListModel*>(index.model());
    if (!model || !index.isValid() || index.row() >= model->rowCount())
        return nullptr;
    return &model->entry(index.row());
}
} // namespace

QSize ChatRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    Q_UNUSED(option);
    const FeedEntry* entry = entryAt(index);
    const int width = m_view->width();
    // A row that cannot be read takes up no height.
    if (!entry)
        return {width, 0};
    return {width, heightOf(*entry, index.data(ChatListModel::KeyRole).toString(), width)};
}

void ChatRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    const FeedEntry* entry = entryAt(index);
    if (!entry)
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_MouseOver) {
        p->setPen(Qt::NoPen);
        p->setBrush(ui::Theme::of(m_view).colors.panelSelected);
        // The inset leaves a small gap between the highlights of neighbouring rows.
        p->drawRoundedRect(QRectF(option.rect).adjusted(2, 1, -2, -1), 8, 8);
    }
    if (entry->isMessage())
        paintMessage(*p, option.rect, entry->line());
    else
        paintEvent(*p, option.rect, entry->event());
    p->restore();
}

void ChatRowDelegate::paintMessage(QPainter& p, const QRect& row, const ChatLine& line) const {
    const ui::Tokens& c = ui::Theme::of(m_view).colors;
    const Frame f = frameOf(row);
    if (line.isHost)
        paintAvatar(p, m_view, f.avatar, m_source.storeName, m_source.storeImage);
    else
        paintAvatar(p, m_view, f.avatar, line.author.name, line.author.avatarUrl);
    ui::drawLine(p, f.time, hhmm(line.at), ui::bodyFont(kTimeSize), c.faintText,
                 Qt::AlignRight | Qt::AlignVCenter);

    QTextLayout layout;
    // layoutLine() takes an entry, so the line is wrapped in one for the call.
    layoutLine(layout, FeedEntry(line), f.text.width());
    qreal y = f.text.top();
    if (line.isHost) {
        const QFont nameFont = ui::bodyFont(m_metrics.name, 700);
        // The name gets at most 70 percent of the text width, which leaves room for the host chip
        // beside it.
        const qreal nameWidth =
            std::min(ui::textWidth(nameFont, m_source.storeName) + 1, f.text.width() * 0.7);
        const QRectF name(f.text.left(), y, nameWidth, hostHeaderHeight());
        ui::drawLine(p, name, m_source.storeName, nameFont, c.accent);
        const QFont chipFont = ui::bodyFont(m_metrics.body - 3, 700);
        const QString host = tr("Anfitrión");
        const QRectF chipRect(name.right() + 8, y + (name.height() - 18) / 2,
                              ui::textWidth(chipFont, host) + 14, 18);
        p.setPen(Qt::NoPen);
        p.setBrush(ui::alpha(c.accent, 0.18));
        p.drawRoundedRect(chipRect, 9, 9);
        ui::drawLine(p, chipRect, host, chipFont, c.accent, Qt::AlignCenter);
        y += hostHeaderHeight();
    } else {
        const qreal h = layout.boundingRect().height();
        // A short message is centred on the avatar: 18 high beside an avatar of 36, it moves down
        // by 9. Taller text starts at the top.
        if (h < m_metrics.avatar)
            y += (m_metrics.avatar - h) / 2;
    }
    // Parts without a format of their own, such as a viewer's body text, are drawn with this pen.
    p.setPen(c.text);
    layout.draw(&p, QPointF(f.text.left(), y));
    y += layout.boundingRect().height();
    if (line.isHost && line.product) {
        const QSizeF size = cardSize(f.text.width());
        paintCard(p, QRectF(QPointF(f.text.left(), y + kCardGap), size), *line.product);
    }
}

// Finds the button without laying the text out, by measuring up from the row's bottom, where
// heightOf() leaves the card as the last part. ChatList::openProduct() relies on the empty answer
// for rows without a card.
QRectF ChatRowDelegate::productButton(const QRect& row, const FeedEntry& entry) const {
    if (!entry.isMessage() || !entry.line().isHost || !entry.line().product)
        return {};
    const Frame f = frameOf(row);
    const QSizeF size = cardSize(f.text.width());
    // QRect::bottom() is the last pixel inside, hence the 1: a row at 100 with a height of 120 has
    // its bottom at 219 and ends at 220.
    const QRectF card(f.text.left(), row.bottom() + 1 - m_metrics.insets.bottom() - size.height(),
                      size.width(), size.height());
    const QFont font = ui::bodyFont(12.5, 600);
    const qreal w = ui::textWidth(font, tr("Ver producto")) + 20;
    return QRectF(card.right() - 8 - w, card.center().y() - 14, w, 28);
}

void ChatRowDelegate::paintCard(QPainter& p, const QRectF& rect, const ChatProduct& product) const {
    const ui::Tokens& c = ui::Theme::of(m_view).colors;
    const qreal pad = m_metrics.compactCard() ? 6 : 8;
    p.setPen(QPen(c.line, 1));
    p.setBrush(c.inset);
    // The half pixel centres the one-pixel outline on the pixel grid, so that it stays sharp.
    p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    // Undoes the sum in cardSize(): 66 - 16 = 50, or 52 - 12 = 40 for the compact card.
    const qreal side = rect.height() - 2 * pad;
    const QRectF picture(rect.left() + pad, rect.top() + pad, side, side);
    // The source may carry no image callable, and calling an empty one would throw.
    const std::optional<QString> url =
        m_source.productImage ? m_source.productImage(product) : std::nullopt;
    const QImage image = url ? ui::cachedImage(m_view, QUrl(*url)) : QImage();
    // Covers both a product without a picture and one whose picture is not available at this
    // paint.
    if (image.isNull()) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.panelSelected);
        p.drawRoundedRect(picture, 8, 8);
        ui::paintIcon(p, picture, ui::icon::inventory_2, c.faintText, side * 0.45);
    } else {
        ui::paintImage(p, picture, image, 8, true);
    }
    const QFont buttonFont = ui::bodyFont(12.5, 600);
    const QString see = tr("Ver producto");
    const qreal bw = ui::textWidth(buttonFont, see) + 20;
    const QRectF button(rect.right() - pad - bw, rect.center().y() - 14, bw, 28);
    p.setPen(QPen(c.lineSelected, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(button.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    ui::drawLine(p, button, see, buttonFont, c.accent, Qt::AlignCenter);

    const qreal left = picture.right() + 10;
    // The button is placed from the right first, and the text gets what remains between it and the
    // picture.
    const QRectF textRect(left, picture.top(), button.left() - 10 - left, picture.height());
    const QFont titleFont = ui::bodyFont(13, 600);
    const QString price = product.price ? product.price->format() : QString();
    // Without a price the title has the full height to itself; with one, the two meet at the
    // middle line.
    if (price.isEmpty()) {
        ui::drawLine(p, textRect, product.title, titleFont, c.text);
        return;
    }
    const qreal half = textRect.height() / 2;
    ui::drawLine(p, QRectF(textRect.left(), textRect.top(), textRect.width(), half), product.title,
                 titleFont, c.text, Qt::AlignLeft | Qt::AlignBottom);
    ui::drawLine(p, QRectF(textRect.left(), textRect.top() + half, textRect.width(), half), price,
                 ui::bodyFont(12.5, 700), c.accent, Qt::AlignLeft | Qt::AlignTop);
}

void ChatRowDelegate::paintEvent(QPainter& p, const QRect& row, const ActivityItem& item) const {
    const ui::Tokens& c = ui::Theme::of(m_view).colors;
    const Frame f = frameOf(row);
    // A like without a picture shows a heart on a gradient; all other events, and likes with a
    // picture, go through the usual avatar.
    if (item.kind == QStringLiteral("liked") && !item.avatarUrl) {
        QLinearGradient g(f.avatar.topLeft(), f.avatar.bottomRight());
        g.setColorAt(0, c.live);
        g.setColorAt(1, c.accent);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(f.avatar);
        ui::paintIcon(p, f.avatar, ui::icon::favorite, Qt::white, f.avatar.width() * 0.5);
    } else {
        paintAvatar(p, m_view, f.avatar, item.who, item.avatarUrl);
    }
    // As tall as the avatar, because an event row is measured by the avatar alone.
    const QRectF line(f.text.left(), f.avatar.top(), f.text.width(), f.avatar.height());
    const QFont nameFont = ui::bodyFont(m_metrics.body, 700);
    // A long name stops at 60 percent of the line, so that what happened still has room.
    const qreal nameWidth = std::min(ui::textWidth(nameFont, item.who) + 1, line.width() * 0.6);
    ui::drawLine(p, QRectF(line.left(), line.top(), nameWidth, line.height()), item.who, nameFont,
                 c.text);
    const qreal rest = line.left() + nameWidth + 6;
    ui::drawLine(p, QRectF(rest, line.top(), line.right() - rest, line.height()),
                 chattext::eventText(item), ui::bodyFont(m_metrics.body), c.mutedText);
    ui::drawLine(p, QRectF(f.time.left(), line.top(), f.time.width(), line.height()), hhmm(item.at),
                 ui::bodyFont(kTimeSize), c.faintText, Qt::AlignRight | Qt::AlignVCenter);
}

// ---- Pinned band ----

PinnedRow::PinnedRow(ChatMetrics metrics, QWidget* parent)
    : Control(QAccessible::StaticText, parent)
    , m_metrics(metrics) {
    // The layout takes the height from sizeHint(), which works it out from the wrapped text.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void PinnedRow::setLine(const ChatLine& line, const ChatRowSource& source) {
    // The band draws no product card, so the source's image callable does not count as a change.
    if (line == m_line && source.storeName == m_source.storeName &&
        source.storeImage == m_source.storeImage)
        return;
    m_line = line;
    m_source = source;
    setAccessibleName(tr("Mensaje fijado: ") + line.body);
    // Another body may wrap to another height, and update() is still needed when the size stays
    // the same.
    updateGeometry();
    update();
}

qreal PinnedRow::textLeft() const {
    // Left margin, pin badge, gap, avatar and gap, as paintEvent() places them: an avatar of 36
    // puts the text at 104.
    return 12 + 36 + 10 + m_metrics.avatar + 10;
}

int PinnedRow::heightForWidth(int width) const {
    // Narrower than the box paintEvent() draws in, so the height errs on the tall side. At a width
    // of 400 and a text start of 104 it measures 236 and draws in 284.
    const qreal textWidth = width - textLeft() - 60;
    const qreal body = ui::wrappedHeight(m_line.body, ui::bodyFont(m_metrics.body),
                                         std::max<qreal>(textWidth, 40));
    const qreal content = ui::lineHeight(ui::bodyFont(m_metrics.name, 700)) + 4 + body;
    // The 20 is a margin of 10 above and below; the avatar sets the least height for a short
    // message.
    return int(std::ceil(std::max(content, m_metrics.avatar) + 20));
}

QSize PinnedRow::sizeHint() const {
    // Before the first layout there is no width yet, so 320 is assumed.
    return {320, heightForWidth(width() > 0 ? width() : 320)};
}

void PinnedRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ui::Tokens& c = theme().colors;
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(c.lineSelected, 1));
    p.setBrush(hovered() ? c.selectionFill : c.panelSelected);
    p.drawRoundedRect(r, 12, 12);
    const QRectF pin(12, (height() - 36) / 2.0, 36, 36);
    p.setPen(Qt::NoPen);
    p.setBrush(ui::alpha(c.accent, 0.2));
    p.drawRoundedRect(pin, 10, 10);
    ui::paintIcon(p, pin, ui::icon::push_pin, c.accent, 20);
    const QRectF avatar(pin.right() + 10, 10, m_metrics.avatar, m_metrics.avatar);
    paintAvatar(p, this, avatar, m_source.storeName, m_source.storeImage);

    const qreal left = textLeft();
    const QFont timeFont = ui::bodyFont(kTimeSize);
    const QRectF time(width() - 60, 10, 48, ui::lineHeight(timeFont));
    ui::drawLine(p, time, hhmm(m_line.at), timeFont, c.faintText,
                 Qt::AlignRight | Qt::AlignVCenter);
    const QFont nameFont = ui::bodyFont(m_metrics.name, 700);
    const qreal headerHeight = ui::lineHeight(nameFont);
    // Limited to 60 percent of the space before the time, leaving the rest for the chip.
    const qreal nameWidth =
        std::min(ui::textWidth(nameFont, m_source.storeName) + 1, (time.left() - left) * 0.6);
    ui::drawLine(p, QRectF(left, 10, nameWidth, headerHeight), m_source.storeName, nameFont,
                 c.accent);
    const QFont chipFont = ui::bodyFont(11, 800);
    const QString pinned = tr("FIJADO");
    const QRectF chipRect(left + nameWidth + 8, 10 + (headerHeight - 18) / 2,
                          ui::textWidth(chipFont, pinned) + 14, 18);
    p.setPen(Qt::NoPen);
    p.setBrush(c.primary);
    p.drawRoundedRect(chipRect, 9, 9);
    ui::drawLine(p, chipRect, pinned, chipFont, c.onPrimary, Qt::AlignCenter);
    // The height of 1000 only keeps the box from limiting the text; the widget's real height comes
    // from heightForWidth().
    ui::drawWrapped(&p, QRectF(left, 10 + headerHeight + 4, time.left() + 48 - left, 1000),
                    m_line.body, ui::bodyFont(m_metrics.body), c.text);
}

// ---- Activity rows ----

ActivityRow::ActivityRow(ActivityItem item, bool compact, QWidget* parent)
    : Control(QAccessible::StaticText, parent)
    , m_item(std::move(item))
    , m_compact(compact) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Without this flag a layout would not ask heightForWidth(), and rows that need two lines
    // would keep the height for one.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

namespace {

// Between the two lines of a narrow activity row.
constexpr qreal kLineGap = 3;

QFont activityFont(bool compact, int weight = 400) {
    return ui::bodyFont(compact ? 13 : 14, weight);
}

} // namespace

QSize ActivityRow::sizeHint() const {
    return {260, m_compact ? 34 : 44};
}

qreal ActivityRow::textLeft() const {
    const qreal badge = m_compact ? 26 : 30;
    // The compact row has no avatar and starts its text at 26 + 8 = 34; the other starts at 30 + 8
    // + 28 + 8 = 74.
    return m_compact ? badge + 8 : badge + 8 + 28 + 8;
}

// Decides between one and two lines for both heightForWidth() and paintEvent(). In a compact row
// 260 wide with a time 40 wide, the room is 260 - 42 - 8 - 34 = 176: a name of 60 and a text of
// 100 need 166 and fit, while a text of 120 needs 186 and does not.
bool ActivityRow::fitsOneLine(int width) const {
    const qreal whenWidth = ui::textWidth(ui::bodyFont(12), ui::ago(m_item.at)) + 2;
    const qreal room = width - whenWidth - 8 - textLeft();
    return ui::textWidth(activityFont(m_compact, 700), m_item.who) + 1 + 5 +
               ui::textWidth(activityFont(m_compact), chattext::activityText(m_item)) <=
           room;
}

int ActivityRow::heightForWidth(int width) const {
    const int oneLine = m_compact ? 34 : 44;
    if (fitsOneLine(width))
        return oneLine;
    const qreal line = ui::lineHeight(activityFont(m_compact, 700));
    // Two lines of 18 with the gap make 39, and the margins bring it to 49. The result never falls
    // below the one-line height.
    return std::max(oneLine, int(std::ceil(2 * line + kLineGap)) + 10);
}

QString ActivityRow::accessibleText() const {
    return m_item.who + QLatin1Char(' ') + chattext::activityText(m_item);
}

void ActivityRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ui::Tokens& c = theme().colors;
    // The starting icon and ink serve any kind that is neither a purchase nor a like.
    char16_t icon = ui::icon::person_add;
    QColor ink = c.accent;
    if (m_item.kind == QStringLiteral("purchased")) {
        icon = ui::icon::shopping_cart;
        ink = c.success;
    } else if (m_item.kind == QStringLiteral("liked")) {
        icon = ui::icon::favorite;
        ink = c.live;
    }
    const qreal badge = m_compact ? 26 : 30;
    const QRectF iconRect(0, (height() - badge) / 2, badge, badge);
    p.setPen(Qt::NoPen);
    p.setBrush(ui::alpha(ink, 0.16));
    p.drawRoundedRect(iconRect, 8, 8);
    ui::paintIcon(p, iconRect, icon, ink, badge * 0.55);
    // Must agree with textLeft(), which reserves the avatar's space only in the full row.
    if (!m_compact) {
        const QRectF avatar(iconRect.right() + 8, (height() - 28) / 2.0, 28, 28);
        paintAvatar(p, this, avatar, m_item.who, m_item.avatarUrl);
    }
    const qreal x = textLeft();
    const QFont font = activityFont(m_compact);
    const QFont nameFont = activityFont(m_compact, 700);
    const QString when = ui::ago(m_item.at);
    const qreal whenWidth = ui::textWidth(ui::bodyFont(12), when) + 2;
    const QString what = chattext::activityText(m_item);
    if (!fitsOneLine(width())) {
        // The name and the time above, what happened below, the two lines centred together.
        const qreal line = ui::lineHeight(nameFont);
        // At a height of 49 with lines of 18, the block starts at (49 - 36 - 3) / 2 = 5.
        const qreal top = (height() - 2 * line - kLineGap) / 2.0;
        const QRectF whenRect(width() - whenWidth, top, whenWidth, line);
        ui::drawLine(p, whenRect, when, ui::bodyFont(12), c.faintText,
                     Qt::AlignRight | Qt::AlignVCenter);
        ui::drawLine(p, QRectF(x, top, whenRect.left() - 8 - x, line), m_item.who, nameFont,
                     c.accent);
        // The second line may run the full width, since the time sits on the first.
        ui::drawLine(p, QRectF(x, top + line + kLineGap, width() - x, line), what, font,
                     c.mutedText);
        return;
    }
    const QRectF whenRect(width() - whenWidth, 0, whenWidth, height());
    ui::drawLine(p, whenRect, when, ui::bodyFont(12), c.faintText,
                 Qt::AlignRight | Qt::AlignVCenter);
    const qreal nameWidth = ui::textWidth(nameFont, m_item.who) + 1;
    ui::drawLine(p, QRectF(x, 0, nameWidth, height()), m_item.who, nameFont, c.accent);
    // The gap of 5 is the one fitsOneLine() counted between the name and the text.
    const qreal rest = x + nameWidth + 5;
    ui::drawLine(p, QRectF(rest, 0, whenRect.left() - 8 - rest, height()), what, font, c.mutedText);
}

} // namespace zo
