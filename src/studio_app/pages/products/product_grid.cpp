/*
 * Draws a scrollable grid of product cards and turns clicks, arrow keys and hovering into signals.
 * The delegate paints a card from a product plus a shared context (category names, selected and
 * hovered ids, busy ids), which the grid's setters and mouse handlers change before asking for a
 * repaint. Painting and hit testing take the button rectangles from the same geometry function, so
 * what is drawn and what is clickable agree. The grid places cards itself from the column count,
 * which relayout must refresh after a resize or a model reset. It doesn't act on a press: it emits
 * a product id and leaves the work to its listeners.
 */
#include "product_grid.h"

#include "catalog/catalog_text.h"

#include "shell/studio_hub.h"
#include "studio/studio_controller.h"
#include "ui/kit/badges.h"
#include "ui/kit/media.h"
#include "ui/kit/paint.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace zo {

namespace {

// Pixel sizes of the card's bands. Below the cover, these and the gaps between them add up to 174;
// cardHeight, partRect and paintCard each write that sum out, so a changed gap must be changed in
// all three.
constexpr int kGap = 16;
constexpr qreal kPad = 12;
constexpr qreal kTitleH = 20;
constexpr qreal kCategoryH = 18;
constexpr qreal kPriceH = 26;
constexpr qreal kLiveH = 32;
constexpr qreal kSmallH = 30;

// Rounded to a whole pixel so that the bands below the cover start at the same place for painting,
// hit testing and the card height: a width of 317 gives 209.22, so 209.
int coverHeight(qreal width) {
    return int(std::round(width * 0.66));
}

// Any status other than these three falls through to the muted colour, so an unknown one still
// gets a readable tag.
QColor statusColor(const ui::Tokens& t, const QString& status) {
    if (status == QLatin1String("active"))
        return t.success;
    if (status == QLatin1String("pending_review"))
        return t.warning;
    if (status == QLatin1String("rejected"))
        return t.danger;
    return t.mutedText;
}

// A small label over the cover: panel fill, the text in its colour, an optional leading icon.
qreal paintTag(QPainter& p, const QPointF& at, const QString& text, const QColor& color,
               const ui::Theme& theme, char16_t icon = 0) {
    const QFont font = theme.body(11.5, 700);
    const qreal iconW = icon ? 16 : 0;
    // 18 is 9 of padding on both sides, and an icon adds 16 more on the left. A text 60 wide with
    // an icon gives a tag 94 wide, and the text rectangle below takes 25 off the left and 9 off
    // the right, leaving exactly 60.
    const qreal w = ui::textWidth(font, text) + 18 + iconW;
    const QRectF r(at, QSizeF(w, 22));
    p.setPen(Qt::NoPen);
    p.setBrush(theme.colors.panel);
    p.drawRoundedRect(r, 11, 11);
    if (icon)
        ui::paintIcon(p, QRectF(r.left() + 7, r.top(), 14, r.height()), icon, color, 13);
    ui::drawLine(p, r.adjusted(9 + iconW, 0, -9, 0), text, font, color);
    // The width goes back to the caller so that it can set the next tag beside this one.
    return w;
}

// Icon and label are centred as one group. With neither (label empty, icon 0) just the frame and
// fill are drawn, which the busy live button uses as the ground for its spinner.
void paintButton(QPainter& p, const QRectF& r, const QString& label, char16_t icon,
                 ui::SButton::Kind kind, const ui::Theme& theme, qreal fontSize, bool enabled,
                 bool hovered, std::optional<QColor> iconColor = std::nullopt) {
    const auto colors = ui::SButton::colorsFor(kind, theme);
    p.save();
    // The opacity covers all that follows, border, icon and text, until the restore at the end.
    if (!enabled)
        p.setOpacity(0.45);
    QColor fill = colors.fill;
    if (hovered && enabled)
        fill = fill.alpha() == 0 ? theme.colors.panelSelected : fill.lighter(112);
    p.setPen(colors.border.alpha() ? QPen(colors.border, 1) : Qt::NoPen);
    p.setBrush(fill);
    // Half a pixel inwards puts the one pixel border inside the rectangle instead of across its
    // edge.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    const QFont font = theme.body(fontSize, 700);
    const qreal iconPx = fontSize + 3;
    const qreal textW = label.isEmpty() ? 0 : ui::textWidth(font, label);
    // Capped at the button's width less 12, so an overlong label starts 6 from the left edge
    // rather than outside it. At font size 12.5 the icon is 15.5 wide, and with a text of 80 the
    // group is 15.5 + 5 + 80 = 100.5.
    const qreal totalW = std::min(r.width() - 12, (icon ? iconPx + 5 : 0) + textW);
    qreal x = r.center().x() - totalW / 2;
    if (icon) {
        ui::paintIcon(p, QRectF(x, r.top(), iconPx, r.height()), icon,
                      iconColor.value_or(colors.text), iconPx);
        x += iconPx + 5;
    }
    if (!label.isEmpty())
        ui::drawLine(p, QRectF(x, r.top(), r.right() - 6 - x, r.height()), label, font,
                     colors.text);
    p.restore();
}

} // namespace

// The view is both the parent and the source of theme, pixel ratio and cached images. The cover
// cache may hold 24 MiB, since cover() gives the byte size of a pixmap as its cost.
ProductCardDelegate::ProductCardDelegate(QWidget* view, StudioHub& hub)
    : QAbstractItemDelegate(view)
    , m_view(view)
    , m_hub(&hub)
    , m_covers(24 << 20) {}

// The full height follows from the width alone, so all cards of one width are equally high,
// whatever their content. A width of 300 gives 198 for the cover plus 174, so 372.
int ProductCardDelegate::cardHeight(int width) {
    return coverHeight(width) +
           int(10 + kTitleH + 2 + kCategoryH + 6 + kPriceH + 10 + kLiveH + 8 + kSmallH + kPad);
}

namespace {

constexpr qreal kSmallFont = 11.5;
constexpr qreal kSmallPad = 8;

// The two labels differ in length, so the featured flag changes the widths of all three small
// buttons. That is why partRect and partAt ask for it.
QString featureText(bool featured) {
    return featured ? QObject::tr("Destacado") : QObject::tr("Destacar");
}

// The widths of the three small buttons, whether each shows its icon and the text size: as
// wide as their content when the card allows; icons dropped (edit and offer first), then a
// smaller text, when it does not.
struct SmallRow {
    // Index 0 is feature, 1 is edit and 2 is offer, in the order they stand from left to right.
    qreal widths[3];
    bool icons[3];
    qreal fontSize;
};

// Tries layouts from roomiest to tightest and takes the first that fits: size 11.5 with all icons,
// then without edit's, offer's and feature's in turn, then the same four steps at 10.5. The widths
// it returns add up to exactly inner less the two gaps of 6.
SmallRow smallRow(qreal inner, bool featured) {
    const qreal room = inner - 12;
    SmallRow row{{0, 0, 0}, {true, true, true}, kSmallFont};
    for (qreal size : {kSmallFont, kSmallFont - 1}) {
        const QFont font = ui::bodyFont(size, 700);
        const qreal text[3] = {ui::textWidth(font, featureText(featured)),
                               ui::textWidth(font, QObject::tr("Editar")),
                               ui::textWidth(font, QObject::tr("Crear oferta"))};
        // The icon's drawn size and the gap after it, as in paintButton (font size + 3, then 5).
        // The two must stay equal, or labels would be cut or sit off centre.
        const qreal icon = size + 3 + 5;
        // Room for the font's own rounding beside the padding.
        const qreal pad = 2 * kSmallPad + 4;
        // The smaller size starts again with all icons shown, so small text with icons is tried
        // after large text without any.
        row = {{0, 0, 0}, {true, true, true}, size};
        // -1 drops nothing. The later steps add up, because the row isn't reset between them: at 0
        // all three icons are gone.
        for (int drop : {-1, 1, 2, 0}) {
            if (drop >= 0)
                row.icons[drop] = false;
            qreal total = 0;
            for (int i = 0; i < 3; ++i)
                total += text[i] + pad + (row.icons[i] ? icon : 0);
            // The tightest layout is taken even when it doesn't fit, so the loop yields a row for
            // any width.
            const bool last = drop == 0 && size < kSmallFont;
            if (total <= room || last) {
                // Leftover room is shared out evenly: room 244 and content 214 give each button 10
                // more. In the forced last layout it can be negative, which narrows the buttons so
                // that the row still ends at the card's padding.
                const qreal extra = (room - total) / 3;
                for (int i = 0; i < 3; ++i)
                    row.widths[i] = text[i] + pad + (row.icons[i] ? icon : 0) + extra;
                return row;
            }
        }
    }
    return row;
}

} // namespace

// The one source of button positions for painting, hit testing and the menu's popup point. For a
// card 300 wide, the live button starts at 198 + 92 = 290 and the small row at 290 + 32 + 8 = 330,
// ending at 360 with the bottom padding of 12 below. The part none gives an empty rectangle.
QRectF ProductCardDelegate::partRect(const QRectF& rect, CardPart part, bool featured) {
    const qreal coverH = coverHeight(rect.width());
    const qreal inner = rect.width() - 2 * kPad;
    const qreal liveTop = rect.top() + coverH + 10 + kTitleH + 2 + kCategoryH + 6 + kPriceH + 10;
    const qreal smallTop = liveTop + kLiveH + 8;
    const SmallRow small = smallRow(inner, featured);
    const qreal x0 = rect.left() + kPad;
    const qreal x1 = x0 + small.widths[0] + 6;
    const qreal x2 = x1 + small.widths[1] + 6;
    switch (part) {
    case CardPart::menu:
        return QRectF(rect.right() - 8 - 30, rect.top() + 8, 30, 30);
    case CardPart::live:
        return QRectF(x0, liveTop, inner, kLiveH);
    case CardPart::feature:
        return QRectF(x0, smallTop, small.widths[0], kSmallH);
    case CardPart::edit:
        return QRectF(x1, smallTop, small.widths[1], kSmallH);
    case CardPart::offer:
        return QRectF(x2, smallTop, small.widths[2], kSmallH);
    case CardPart::card:
        return rect;
    case CardPart::none:
        break;
    }
    return {};
}

// A point inside the card but on none of the buttons counts as the card itself, so cover, texts
// and the gaps between buttons all act as one tap area.
CardPart ProductCardDelegate::partAt(const QRectF& rect, const QPointF& pos, bool featured) {
    if (!rect.contains(pos))
        return CardPart::none;
    for (CardPart part :
         {CardPart::menu, CardPart::live, CardPart::feature, CardPart::edit, CardPart::offer}) {
        if (partRect(rect, part, featured).contains(pos))
            return part;
    }
    return CardPart::card;
}

QSize ProductCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // At least 200 wide, for an option whose rectangle is empty or narrower; the height is then
    // 132 + 174 = 306.
    const int w = std::max(option.rect.width(), 200);
    return {w, cardHeight(w)};
}

void ProductCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    // Another kind of model has no product to offer, so nothing is drawn for it.
    const auto* model = qobject_cast<const ProductGridModel*>(index.model());
    if (!model)
        return;
    paintCard(*painter, QRectF(option.rect), model->product(index.row()));
}

// Gives the cover scaled for the given size, or a null pixmap when there is no address or no image
// yet. A miss isn't remembered, so a later paint asks again.
QPixmap ProductCardDelegate::cover(const StudioProduct& product, const QSize& size) const {
    const auto url = m_hub->api().listingImage(product.cover());
    if (!url)
        return {};
    // The size is part of the key because the pixmap is kept already scaled: after a resize the
    // cover is scaled anew and the old entry ages out of the cache.
    const QString key = *url + QLatin1Char('|') + QString::number(size.width()) + QLatin1Char('x') +
                        QString::number(size.height());
    if (const QPixmap* kept = m_covers.object(key))
        return *kept;
    const QImage image = ui::cachedImage(m_view, QUrl(*url));
    if (image.isNull())
        return {};
    const qreal dpr = m_view->devicePixelRatioF();
    // Scaled in device pixels and then marked with the ratio, so it stays sharp and keeps its
    // logical size. A square photo for 298 x 197 at ratio 2 becomes 394 x 394 pixels and is drawn
    // as 197 x 197.
    QImage scaled = image.scaled(size * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(dpr);
    auto* pixmap = new QPixmap(QPixmap::fromImage(scaled));
    // The copy must be taken before the insert: the cache owns the pixmap from then on and may
    // delete it at once if it costs more than the whole limit. Copying is cheap, as pixmaps share
    // their data.
    const QPixmap copy = *pixmap;
    m_covers.insert(key, pixmap, int(scaled.sizeInBytes()));
    return copy;
}

// Paints from back to front: the card's ground, cover, tags and menu, texts, then buttons. The
// steps for y must follow the same sums as partRect, or the texts would run into the buttons.
void ProductCardDelegate::paintCard(QPainter& p, const QRectF& rect,
                                    const StudioProduct& product) const {
    const ui::Theme& theme = ui::Theme::of(m_view);
    const ui::Tokens& t = theme.colors;
    const bool selected = product.id == m_context.selectedId;
    const bool hovered = product.id == m_context.hoveredId;
    // Notes a drawn text while paintedTexts is running; in normal painting m_record is null and
    // this does nothing.
    auto record = [this](const QString& text) {
        if (m_record)
            m_record->append(text);
    };
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    theme.card(std::nullopt, std::nullopt, selected).paint(p, rect);
    if (hovered && !selected) {
        p.setPen(QPen(t.lineSelected, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), theme.metrics.cardRadius,
                          theme.metrics.cardRadius);
    }

    // The cover, shown whole on the inset colour.
    const qreal coverH = coverHeight(rect.width());
    const QRectF coverRect(rect.left() + 1, rect.top() + 1, rect.width() - 2, coverH - 1);
    {
        p.save();
        QPainterPath clip;
        const qreal r = theme.metrics.cardRadius - 1;
        // The clip reaches one radius below the cover, so its lower rounded corners fall outside
        // the filled area: the cover is round at the top and straight where it meets the texts.
        clip.addRoundedRect(coverRect.adjusted(0, 0, 0, r), r, r);
        p.setClipPath(clip);
        p.fillRect(coverRect, t.inset);
        const QPixmap pixmap = cover(product, coverRect.size().toSize());
        if (!pixmap.isNull()) {
            const QSizeF shown = pixmap.deviceIndependentSize();
            const QPointF at(coverRect.center().x() - shown.width() / 2,
                             coverRect.center().y() - shown.height() / 2);
            p.drawPixmap(at, pixmap);
        } else {
            ui::paintIcon(p, coverRect,
                          product.images.isEmpty() ? ui::icon::image : ui::icon::hide_image,
                          t.faintText, 34);
        }
        p.restore();
    }

    // Status and featured tags, the menu.
    qreal tagX = rect.left() + 8;
    // An active product that has been moderated is the normal case and carries no status tag; an
    // active one not yet moderated still shows it.
    if (!(product.status == QLatin1String("active") && product.moderated)) {
        const QString label = statusLabel(product.status);
        record(label);
        tagX += paintTag(p, QPointF(tagX, rect.top() + 8), label, statusColor(t, product.status),
                         theme) +
                6;
    }
    if (product.featured) {
        record(tr("Destacado"));
        paintTag(p, QPointF(tagX, rect.top() + 8), tr("Destacado"), t.warning, theme,
                 ui::icon::star);
    }
    const QRectF menu = partRect(rect, CardPart::menu, product.featured);
    p.setPen(Qt::NoPen);
    p.setBrush(hovered && m_context.hoveredPart == CardPart::menu ? t.panelSelected : t.panel);
    p.drawEllipse(menu);
    ui::paintIcon(p, menu, ui::icon::more_vert, t.text, 18);

    // Title, category, price and stock.
    qreal y = rect.top() + coverH + 10;
    const qreal left = rect.left() + kPad;
    const qreal inner = rect.width() - 2 * kPad;
    ui::drawLine(p, QRectF(left, y, inner, kTitleH), product.title, theme.body(14.5, 700), t.text);
    record(product.title);
    y += kTitleH + 2;
    ui::drawLine(p, QRectF(left, y, inner, kCategoryH), m_context.names.textOf(product),
                 theme.body(12.5), t.mutedText);
    y += kCategoryH + 6;
    const QString price = products::priceLine(product);
    record(price);
    const QString stock =
        ui::StockChip::textOf(int(std::clamp<qint64>(product.stock, -1, 1 << 30)), true);
    const QFont chipFont = theme.body(11.5, 700);
    const qreal chipW = ui::textWidth(chipFont, stock) + 18;
    // The chip's width is measured first, so that a long price ends 6 before it instead of running
    // beneath it.
    ui::drawLine(p, QRectF(left, y, inner - chipW - 6, kPriceH), price, theme.body(14.5, 800),
                 t.text);
    const auto level = ui::StockChip::levelOf(int(std::clamp<qint64>(product.stock, -1, 1 << 30)));
    // The kit's stock chip colours, which keep the small text readable on its field.
    const QColor chipColor = level == ui::StockChip::Level::ok    ? t.successText
                             : level == ui::StockChip::Level::low ? t.warningText
                                                                  : t.dangerText;
    const QColor chipFill = level == ui::StockChip::Level::ok    ? t.successFill
                            : level == ui::StockChip::Level::low ? t.warningFill
                                                                 : t.dangerFill;
    const QRectF chip(left + inner - chipW, y + 2, chipW, kPriceH - 4);
    p.setPen(Qt::NoPen);
    p.setBrush(chipFill);
    p.drawRoundedRect(chip, chip.height() / 2, chip.height() / 2);
    ui::drawLine(p, chip.adjusted(9, 0, -9, 0), stock, chipFont, chipColor);
    record(stock);

    // The live button in its small form and the three small buttons.
    const LiveButtonState live = liveButtonState(product, m_hub->studio(), siteName(m_hub->api()));
    const bool busy = m_context.busy.contains(product.id);
    const QRectF liveRect = partRect(rect, CardPart::live, product.featured);
    // While busy the button keeps its colours and full opacity but shows a spinner in place of
    // label and icon. The label is still recorded below.
    if (busy) {
        paintButton(p, liveRect, {}, 0, live.kind, theme, 12.5, true, false);
        const auto colors = ui::SButton::colorsFor(live.kind, theme);
        ui::paintSpinner(p, QRectF(liveRect.center() - QPointF(8, 8), QSizeF(16, 16)), colors.text);
    } else {
        paintButton(p, liveRect, live.label, live.icon, live.kind, theme, 12.5,
                    live.press != LiveButtonState::Press::none,
                    hovered && m_context.hoveredPart == CardPart::live);
    }
    record(live.label);
    const auto part = [&](CardPart which) { return hovered && m_context.hoveredPart == which; };
    const QString featureLabel = featureText(product.featured);
    const SmallRow small = smallRow(inner, product.featured);
    const bool f = product.featured;
    paintButton(p, partRect(rect, CardPart::feature, f), featureLabel,
                small.icons[0] ? (f ? ui::icon::star : ui::icon::star_border) : char16_t(0),
                ui::SButton::Kind::outline, theme, small.fontSize, true, part(CardPart::feature),
                f ? std::optional<QColor>(t.warning) : std::nullopt);
    paintButton(p, partRect(rect, CardPart::edit, f), tr("Editar"),
                small.icons[1] ? ui::icon::edit : char16_t(0), ui::SButton::Kind::outline, theme,
                small.fontSize, true, part(CardPart::edit));
    // Drawn dimmed without a price; mouseReleaseEvent ignores presses on it under the same
    // condition.
    paintButton(p, partRect(rect, CardPart::offer, f), tr("Crear oferta"),
                small.icons[2] ? ui::icon::local_offer : char16_t(0), ui::SButton::Kind::outline,
                theme, small.fontSize, product.price.has_value(), part(CardPart::offer));
    record(featureLabel);
    record(tr("Editar"));
    record(tr("Crear oferta"));
    p.restore();
}

// Runs the real painting on an image off screen and returns the recorded texts in drawing order:
// tags if any, title, price, stock, then the button labels. The category isn't recorded.
QStringList ProductCardDelegate::paintedTexts(const StudioProduct& product, int width) const {
    QStringList texts;
    QImage image(QSize(width, cardHeight(width)), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    m_record = &texts;
    paintCard(p, QRectF(0, 0, width, cardHeight(width)), product);
    // Must be cleared before returning, since texts is a local list and later paints would write
    // through a dangling pointer.
    m_record = nullptr;
    return texts;
}

// The delegate gets the viewport, not the scroll area, as its view, because that is the widget the
// cards are painted on.
ProductGrid::ProductGrid(StudioHub& hub, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_hub(&hub)
    , m_model(new ProductGridModel(this))
    , m_delegate(new ProductCardDelegate(viewport(), hub)) {
    setObjectName(QStringLiteral("productGrid"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events would come only while a button is held, and hovering would not
    // work.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAccessibleName(tr("Productos"));
    verticalScrollBar()->setSingleStep(40);
    // A reset may change the number of products, so the scroll range is worked out again before
    // the repaint.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        relayout();
        viewport()->update();
    });
    // Changed data leaves the rows in place, so just those cards are repainted, with 2 pixels
    // around them for the edge.
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) {
                for (int r = from.row(); r <= to.row(); ++r)
                    viewport()->update(cardRect(r).adjusted(-2, -2, 2, 2));
            });
    // The cards' live buttons follow the controller, but only a change of what they show
    // (on air or not, which products are in) repaints them.
    connect(&hub.studio(), &StudioController::changed, this, [this] {
        const QString mark = liveMark();
        if (mark == m_liveMark)
            return;
        m_liveMark = mark;
        viewport()->update();
    });
    // Taken now so that the first change signal is compared with the real state.
    m_liveMark = liveMark();
}

// Sums up in one string what the live buttons depend on: the phase, a bar, then the ids joined by
// commas. On air these are the products in the show, otherwise the chosen ones.
QString ProductGrid::liveMark() const {
    const StudioController& s = m_hub->studio();
    QStringList in;
    if (s.phase() == StudioPhase::onAir) {
        for (const LiveProduct& p : s.liveProducts())
            in << p.listingId;
    } else {
        in = s.chosenIds();
    }
    return QString::number(int(s.phase())) + QLatin1Char('|') + in.join(QLatin1Char(','));
}

void ProductGrid::setSelectedId(const QString& id) {
    auto& ctx = m_delegate->context();
    if (ctx.selectedId == id)
        return;
    // Looked up before the id is overwritten, so the card losing the selection is repainted as
    // well. An id no longer in the model gives a negative row and is skipped.
    const int before = m_model->rowOf(ctx.selectedId);
    ctx.selectedId = id;
    for (int row : {before, m_model->rowOf(id)}) {
        if (row >= 0)
            viewport()->update(cardRect(row).adjusted(-2, -2, 2, 2));
    }
}

void ProductGrid::setNames(const products::CategoryNames& names) {
    if (m_delegate->context().names == names)
        return;
    m_delegate->context().names = names;
    viewport()->update();
}

void ProductGrid::setBusy(const QSet<QString>& ids) {
    if (m_delegate->context().busy == ids)
        return;
    m_delegate->context().busy = ids;
    viewport()->update();
}

// Whole pixel division: a viewport 1000 wide with 3 columns has cells of 333 and cards of 317.
// m_columns must be at least 1 here and in the functions below.
int ProductGrid::cardWidth() const {
    return viewport()->width() / m_columns - kGap;
}

int ProductGrid::cellHeight() const {
    return ProductCardDelegate::cardHeight(cardWidth()) + kGap;
}

QRect ProductGrid::cardRect(int row) const {
    if (row < 0)
        return {};
    const int cellW = viewport()->width() / m_columns;
    const int r = row / m_columns;
    const int c = row % m_columns;
    return QRect(c * cellW + kGap / 2, r * cellHeight() - verticalScrollBar()->value(), cardWidth(),
                 ProductCardDelegate::cardHeight(cardWidth()));
}

// The reverse of cardRect: gives the row of the card under a viewport point, or -1 for the gaps,
// the space after the last card and points outside.
int ProductGrid::rowAt(const QPoint& pos) const {
    const int cellW = viewport()->width() / m_columns;
    if (cellW <= 0)
        return -1;
    const int y = pos.y() + verticalScrollBar()->value();
    const int r = y / cellHeight();
    const int c = pos.x() / cellW;
    const int row = r * m_columns + c;
    // The division can leave a strip at the right: at width 1000, x = 999 gives column 3 of 0 to
    // 2. The last test rejects the gaps, and also negative rows, whose rectangle is empty.
    if (c >= m_columns || row >= m_model->rowCount() || !cardRect(row).contains(pos))
        return -1;
    return row;
}

// Scrolls by the least that brings the card in. The top edge is checked first, so it wins when a
// card is taller than the viewport. A bottom at 650 in a viewport 600 high scrolls by 50 plus the
// gap of 16.
void ProductGrid::ensureVisible(int row) {
    if (row < 0)
        return;
    const QRect r = cardRect(row);
    if (r.top() < 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + r.top());
    else if (r.bottom() > viewport()->height())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + r.bottom() -
                                      viewport()->height() + kGap);
}

void ProductGrid::relayout() {
    // Comes first because cellHeight depends on the card width, and that on the column count.
    m_columns = products::gridColumns(viewport()->width() - kGap);
    // Rounds up, so a partly filled last line counts: 7 products in 3 columns give (7 + 2) / 3 = 3
    // lines.
    const int rows = (m_model->rowCount() + m_columns - 1) / m_columns;
    const int content = rows * cellHeight();
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, content - viewport()->height()));
}

void ProductGrid::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    relayout();
}

void ProductGrid::paintEvent(QPaintEvent* e) {
    QPainter p(viewport());
    const int n = m_model->rowCount();
    // Counts the cards drawn by this paint event, and is 0 for an empty grid.
    m_lastPainted = 0;
    if (n == 0)
        return;
    const int cellH = cellHeight();
    const int top = verticalScrollBar()->value() + e->rect().top();
    const int bottom = verticalScrollBar()->value() + e->rect().bottom();
    const int firstRow = std::max(0, top / cellH);
    const int lastRow = bottom / cellH;
    QStyleOptionViewItem option;
    option.initFrom(viewport());
    for (int r = firstRow; r <= lastRow; ++r) {
        for (int c = 0; c < m_columns; ++c) {
            const int row = r * m_columns + c;
            // Ends the partly filled last line.
            if (row >= n)
                break;
            option.rect = cardRect(row);
            if (!option.rect.intersects(e->rect()))
                continue;
            m_delegate->paint(&p, option, m_model->index(row));
            ++m_lastPainted;
        }
    }
}

void ProductGrid::mouseMoveEvent(QMouseEvent* e) {
    auto& ctx = m_delegate->context();
    const int row = rowAt(e->position().toPoint());
    const QString id = row >= 0 ? m_model->idAt(row) : QString();
    const CardPart part = row >= 0
                              ? ProductCardDelegate::partAt(QRectF(cardRect(row)), e->position(),
                                                            m_model->product(row).featured)
                              : CardPart::none;
    // Moves within the same part change nothing, so the repaint is limited to the card left and
    // the card entered, or the one card whose part changed.
    if (id != ctx.hoveredId || part != ctx.hoveredPart) {
        const int before = m_model->rowOf(ctx.hoveredId);
        ctx.hoveredId = id;
        ctx.hoveredPart = part;
        for (int r : {before, row}) {
            if (r >= 0)
                viewport()->update(cardRect(r).adjusted(-2, -2, 2, 2));
        }
        viewport()->setCursor(part == CardPart::none ? Qt::ArrowCursor : Qt::PointingHandCursor);
    }
    QAbstractScrollArea::mouseMoveEvent(e);
}

void ProductGrid::leaveEvent(QEvent* e) {
    auto& ctx = m_delegate->context();
    const int before = m_model->rowOf(ctx.hoveredId);
    ctx.hoveredId.clear();
    ctx.hoveredPart = CardPart::none;
    if (before >= 0)
        viewport()->update(cardRect(before).adjusted(-2, -2, 2, 2));
    QAbstractScrollArea::leaveEvent(e);
}

// Just remembers where the press began; the release decides whether it counts as a click.
void ProductGrid::mousePressEvent(QMouseEvent* e) {
    m_pressedRow = rowAt(e->position().toPoint());
    m_pressedPart = m_pressedRow >= 0
                        ? ProductCardDelegate::partAt(QRectF(cardRect(m_pressedRow)), e->position(),
                                                      m_model->product(m_pressedRow).featured)
                        : CardPart::none;
    setFocus(Qt::MouseFocusReason);
    e->accept();
}

void ProductGrid::mouseReleaseEvent(QMouseEvent* e) {
    const int row = rowAt(e->position().toPoint());
    const CardPart part = row >= 0
                              ? ProductCardDelegate::partAt(QRectF(cardRect(row)), e->position(),
                                                            m_model->product(row).featured)
                              : CardPart::none;
    // Press and release must hit the same part of the same card, so dragging off a button before
    // letting go cancels it.
    if (e->button() != Qt::LeftButton || row < 0 || row != m_pressedRow || part != m_pressedPart)
        return;
    const QString id = m_model->idAt(row);
    const StudioProduct& product = m_model->product(row);
    switch (part) {
    case CardPart::card:
        Q_EMIT tapped(id);
        break;
    case CardPart::offer:
        if (product.price)
            Q_EMIT partPressed(id, part, e->globalPosition().toPoint());
        break;
    case CardPart::live:
        // Worked out anew at the click rather than taken from the last paint, so a press is
        // refused if the button can do nothing now or the product is busy.
        if (liveButtonState(product, m_hub->studio(), siteName(m_hub->api())).press !=
                LiveButtonState::Press::none &&
            !m_delegate->context().busy.contains(id))
            Q_EMIT partPressed(id, part, e->globalPosition().toPoint());
        break;
    case CardPart::menu: {
        // The menu's position doesn't depend on the featured flag, so false serves for all. Its
        // lower left corner is sent instead of the pointer, so that a popup can hang from the
        // button.
        const QRectF menu =
            ProductCardDelegate::partRect(QRectF(cardRect(row)), CardPart::menu, false);
        Q_EMIT partPressed(id, part, viewport()->mapToGlobal(menu.bottomLeft().toPoint()));
        break;
    }
    case CardPart::feature:
    case CardPart::edit:
        Q_EMIT partPressed(id, part, e->globalPosition().toPoint());
        break;
    case CardPart::none:
        break;
    }
}

void ProductGrid::keyPressEvent(QKeyEvent* e) {
    const int n = m_model->rowCount();
    if (n == 0)
        return QAbstractScrollArea::keyPressEvent(e);
    // With nothing selected, or a selected product no longer in the model, moving counts from row
    // 0.
    int row = std::max(0, m_model->rowOf(selectedId()));
    switch (e->key()) {
    case Qt::Key_Right:
        row = std::min(n - 1, row + 1);
        break;
    case Qt::Key_Left:
        row = std::max(0, row - 1);
        break;
    case Qt::Key_Down:
        // Down stops at the last product when there is none directly below: from row 5 of 7 in 3
        // columns, 8 is cut to 6.
        row = std::min(n - 1, row + m_columns);
        break;
    case Qt::Key_Up:
        row = std::max(0, row - m_columns);
        break;
    case Qt::Key_Home:
        row = 0;
        break;
    case Qt::Key_End:
        row = n - 1;
        break;
    default:
        return QAbstractScrollArea::keyPressEvent(e);
    }
    ensureVisible(row);
    // Keys act like a tap on the card; the selection itself isn't changed here but through
    // setSelectedId.
    Q_EMIT tapped(m_model->idAt(row));
}

// Tooltips depend on the part of the card under the pointer, so they are chosen here rather than
// set on a widget. Parts without a text hide a tip still open from a neighbour.
bool ProductGrid::viewportEvent(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const int row = rowAt(help->pos());
        QString tip;
        if (row >= 0) {
            const StudioProduct& product = m_model->product(row);
            switch (
                ProductCardDelegate::partAt(QRectF(cardRect(row)), help->pos(), product.featured)) {
            case CardPart::feature:
                tip = product.featured ? tr("Quitar de destacados") : tr("Destacar en tu catálogo");
                break;
            case CardPart::offer:
                // The tip explains why the button is dimmed, so a product with a price needs none.
                tip = product.price ? QString() : tr("Primero ponele un precio");
                break;
            case CardPart::live:
                tip = liveButtonState(product, m_hub->studio(), siteName(m_hub->api())).tooltip;
                break;
            default:
                break;
            }
        }
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(e);
}

} // namespace zo
