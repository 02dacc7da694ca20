/*
 * Draws the offer lists' rows and cards in three delegates and turns clicks and hovers on them
 * into hook calls and tooltips. A paint starts by reading the offer from the model and asking the
 * hooks for its state. PaintedRows then either reuses a stored picture or calls the delegate's own
 * painting routine, which draws through the shared RowText caches. In each delegate, painting and
 * tooltips take their rectangles from the same areasOf, so what is drawn and what answers the
 * mouse stay together. Clicks leave through hooks that receive the offer's id; the delegates
 * themselves change no offer.
 */
#include "offer_rows.h"

#include "offer_widgets.h"

#include "offers/offer_list_model.h"
#include "offers/offer_logic.h"
#include "ui/format/format.h"
#include "ui/kit/kit.h"
#include "ui/kit/paint.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStaticText>
#include <QToolTip>

#include <map>

namespace zo {

namespace {

// The outline is drawn only for a valid colour. A default QColor is invalid and means no outline,
// while Qt::transparent is valid and counts as a colour. Drawing an outline leaves the painter's
// pen changed, so callers set their own pen afterwards.
void roundRect(QPainter& p, const QRectF& r, qreal radius, const QColor& fill,
               const QColor& border = {}) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, fill);
    if (border.isValid()) {
        p.setPen(QPen(border, 1));
        p.drawPath(path);
    }
}

} // namespace

// The rows' fonts, made once each, and their lines laid out once, by text, font and width: a
// live's rows repeat their products, prices, ages and labels, and a laid-out line is drawn
// without shaping it again.
class RowText {
public:
    // Returns a reference into a std::map, whose entries stay where they are as others are added.
    // That is why the painting routines can hold several of these fonts at once while asking for
    // more.
    const QFont& font(qreal px, int weight, bool title = false) {
        // Packs size, weight and family into one number: tenths of a pixel from bit 20 up, the
        // weight from bit 1, the title flag in bit 0. For 13.5 px at 700 that is 135 shifted left
        // by 20, plus 1400. Sizes that differ by less than a tenth can share a font.
        const qint64 key = (qint64(px * 10) << 20) | (qint64(weight) << 1) | (title ? 1 : 0);
        auto it = m_fonts.find(key);
        if (it == m_fonts.end())
            it = m_fonts.emplace(key, title ? ui::titleFont(px, weight) : ui::bodyFont(px, weight))
                     .first;
        return it->second;
    }

    // As ui::drawLine: one line, elided, vertically centred.
    void line(QPainter& p, const QRectF& rect, const QString& text, const QFont& font,
              const QColor& color, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
        if (text.isEmpty())
            return;
        // The reference points into a cache and holds only until another line is laid out, since
        // that may evict this entry. It is used up within this call.
        const Laid& l = laid(text, font, rect.width());
        qreal x = rect.left();
        if (align & Qt::AlignRight)
            x = rect.right() - l.width;
        else if (align & Qt::AlignHCenter)
            x = rect.left() + (rect.width() - l.width) / 2;
        const qreal y = rect.top() + (rect.height() - l.height) / 2;
        p.setFont(font);
        p.setPen(color);
        p.drawStaticText(QPointF(x, y), l.text);
    }

    // As ui::paintIcon.
    void glyph(QPainter& p, const QRectF& rect, char16_t icon, const QColor& color, qreal px) {
        // Rounded to a tenth of a pixel, so computed sizes such as 38 * 0.45 = 17.1 find the same
        // entry each time despite floating-point noise.
        const int key = qRound(px * 10);
        auto it = m_icons.find(key);
        if (it == m_icons.end())
            it = m_icons.emplace(key, ui::iconFont(px)).first;
        line(p, rect, ui::iconText(icon), it->second, color, Qt::AlignCenter);
    }

    // A line's natural width.
    qreal width(const QFont& font, const QString& text) { return laid(text, font, 1e6).width; }

    // A rounded box, filled and outlined. Antialiased outlines are the dearest part of a row and
    // every row has the same boxes: a box on whole pixels is drawn from its picture, made once
    // per size and colours.
    void pane(QPainter& p, const QRectF& r, qreal radius, const QColor& fill,
              const QColor& border = {}) {
        // The picture can only be copied pixel for pixel when the box has whole coordinates and
        // the painter does no more than translate. A 32 by 32 button qualifies; a discount chip
        // sized from its text usually has a fractional width and is drawn directly.
        const bool whole =
            QRectF(r.toRect()) == r && p.transform().type() <= QTransform::TxTranslate;
        if (!whole || r.isEmpty()) {
            roundRect(p, r, radius, fill, border);
            return;
        }
        // The device pixel ratio is part of the key: a window moved to a screen with another scale
        // needs a picture with a different number of pixels.
        const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
        const QString key = QString::number(r.width()) + QLatin1Char('x') +
                            QString::number(r.height()) + QLatin1Char('r') +
                            QString::number(radius) + QLatin1Char('@') + QString::number(dpr) +
                            QLatin1Char('|') + QString::number(fill.rgba()) + QLatin1Char('|') +
                            (border.isValid() ? QString::number(border.rgba()) : QString());
        const QPixmap* known = m_panes.object(key);
        if (!known) {
            auto* made = new QPixmap((r.size() * dpr).toSize());
            made->setDevicePixelRatio(dpr);
            made->fill(Qt::transparent);
            {
                // The inner scope ends this painter before the pixmap is stored and drawn; a
                // pixmap must not be in use by a painter at that point.
                QPainter into(made);
                into.setRenderHint(QPainter::Antialiasing);
                roundRect(into, QRectF(QPointF(0, 0), r.size()), radius, fill, border);
            }
            // Four bytes a pixel, counted in kB to match the cache's limit, and at least 1 so that
            // small boxes are counted too. A 1000 by 70 box at ratio 1 costs 280000 / 1024 = 273.
            const int cost = std::max(1, made->width() * made->height() * 4 / 1024);
            m_panes.insert(key, made, cost);
            // QCache owns what it is given and deletes at once an object dearer than its whole
            // limit. The pointer is therefore looked up again instead of using the one just
            // inserted, and a box too large to keep is drawn directly.
            known = m_panes.object(key);
            if (!known) {
                roundRect(p, r, radius, fill, border);
                return;
            }
        }
        p.drawPixmap(r.topLeft(), *known);
    }

private:
    struct Laid {
        QStaticText text;
        qreal width = 0;
        qreal height = 0;
    };

    // Finds or makes the laid-out line for a text, font and width. The returned reference is only
    // good until the next call, which may evict it.
    const Laid& laid(const QString& text, const QFont& font, qreal width) {
        // Widths are told apart in half pixels: 100.1 and 100.2 both give 200, while 100.3 gives
        // 201. The separator character keeps the end of the text from running into the font's key.
        const QString key =
            text + QChar(0x1f) + font.key() + QChar(0x1f) + QString::number(qRound(width * 2));
        if (const Laid* known = m_lines.object(key))
            return *known;
        const QFontMetricsF fm(font);
        auto* made = new Laid;
        // The extra half pixel absorbs the rounding in the key and in text measurement, so a text
        // given a box of its own measured width is not cut with an ellipsis.
        made->text.setText(fm.elidedText(text, Qt::ElideRight, width + 0.5));
        // Names, titles and notes are data: without this, QStaticText would guess the format and
        // could treat a text with tags as rich text.
        made->text.setTextFormat(Qt::PlainText);
        made->text.setPerformanceHint(QStaticText::AggressiveCaching);
        // Does the layout now, for this font and no transform. Drawing with another font or scale
        // would make Qt lay the text out again, so line() sets the same font before it draws.
        made->text.prepare(QTransform(), font);
        made->width = std::min(made->text.size().width(), width + 0.5);
        made->height = fm.height();
        m_lines.insert(key, made);
        // Each entry has the default cost of 1 against a limit of 4000, so the one just inserted
        // is not refused and the lookup cannot return null.
        return *m_lines.object(key);
    }

    std::map<qint64, QFont> m_fonts;
    std::map<int, QFont> m_icons;
    QCache<QString, Laid> m_lines{4000};
    QCache<QString, QPixmap> m_panes{8 * 1024}; // in kB
};

namespace {

// Null for an index without an OfferListModel behind it, including one that comes from a proxy
// model, and for a row out of range. The pointer leads into the model, so it is for immediate use
// and must not be kept across a change of the model.
const StudioOffer* offerAt(const QModelIndex& index) {
    const auto* model = qobject_cast<const OfferListModel*>(index.model());
    if (!model || index.row() < 0 || index.row() >= model->rowCount())
        return nullptr;
    return &model->offer(index.row());
}

// Replaces the colour's opacity and does not multiply it: a colour that was already half
// transparent ends up at exactly the given value.
QColor alpha(QColor c, qreal a) {
    c.setAlphaF(float(a));
    return c;
}

// A listing picture from the window's cache, or an inset square while it loads or without one.
void paintPicture(QPainter& p, const QRectF& rect, const QString& url, const QWidget* view,
                  const ui::Tokens& k, RowText& t) {
    // The cache call takes a mutable widget while the style option hands the delegates a const
    // one, hence the cast.
    const QImage image =
        url.isEmpty() || !view ? QImage() : ui::cachedImage(const_cast<QWidget*>(view), QUrl(url));
    if (image.isNull()) {
        // The placeholder's icon scales with the square: 40 px gives an 18 px glyph.
        t.pane(p, rect, 8, k.inset, k.line);
        t.glyph(p, rect, ui::icon::local_offer, k.faintText, rect.height() * 0.45);
        return;
    }
    ui::paintImage(p, rect, image, 8, true);
}

// The buyer's initials on a disc of their colour.
void paintAvatar(QPainter& p, const QRectF& rect, const QString& name, qreal fontSize,
                 const ui::Tokens& k, RowText& t) {
    QPainterPath circle;
    circle.addEllipse(rect);
    p.fillPath(circle, alpha(ui::SAvatar::colorFor(name), 0.85));
    t.line(p, rect, ui::SAvatar::initials(name), t.font(fontSize, 700), k.onPrimary,
           Qt::AlignCenter);
}

// A card's pane, with the kit controls' focus ring when its list has the keyboard.
void paintCardFrame(QPainter& p, const QRect& card, qreal radius, bool hover, bool focused,
                    const ui::Tokens& k, RowText& t) {
    t.pane(p, card, radius, hover ? k.panelSelected : k.panel, k.line);
    if (!focused)
        return;
    // A 2 px pen is centred on its path, so the ring is moved in by 1 px to stay inside the card,
    // and its radius shrinks by the same 1 px to keep the corners parallel.
    p.setPen(QPen(k.lineSelected.lighter(130), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(card).adjusted(1, 1, -1, -1), radius - 1, radius - 1);
}

// What a row shows besides its offer, for its picture's key.
QString stateOf(const QRect& rect, const QWidget* view, const ui::Tokens& k, const QString& image,
                const StudioOffer& o, std::initializer_list<bool> flags) {
    QString state = QString::number(rect.width()) + QLatin1Char('x') +
                    QString::number(rect.height()) + QLatin1Char('|');
    for (const bool flag : flags)
        state += flag ? QLatin1Char('1') : QLatin1Char('0');
    // The letter flips once the image is in the cache, which is what replaces the placeholder with
    // the real picture on the next paint.
    const bool pictured = !image.isEmpty() && view &&
                          !ui::cachedImage(const_cast<QWidget*>(view), QUrl(image)).isNull();
    state += pictured ? QLatin1Char('p') : QLatin1Char('-');
    return state + QString::number(k.panel.rgba()) + QString::number(k.text.rgba()) +
           ui::ago(o.createdAt);
}

} // namespace

// Made at the first paint and then shared by the rows of this PaintedRows, so repeated texts and
// boxes are found across rows.
RowText& PaintedRows::text() {
    if (!m_text)
        m_text = std::make_shared<RowText>();
    return *m_text;
}

// Each offer id has one entry, holding a copy of the offer and the state it was painted in. The
// first paint of a new look goes straight to the view and stores an entry without a picture, the
// second makes the picture, and later ones only copy it. A change of offer or state starts this
// again.
void PaintedRows::draw(QPainter* p, const QRect& rect, const StudioOffer& offer,
                       const QString& state,
                       const std::function<void(QPainter*, const QRect&)>& paint) {
    const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    const QString key = state + QLatin1Char('@') + QString::number(dpr);
    const Row* row = m_rows.object(offer.id);
    const bool same = row && row->state == key && row->offer == offer;
    if (same && !row->picture.isNull()) {
        p->drawPixmap(rect.topLeft(), row->picture);
        return;
    }
    if (!same) {
        // Painted once as it is: most rows a poll brings are painted once, as they arrive;
        // the picture is made when the same row is painted again.
        paint(p, rect);
        // Replaces the entry of the same id, if there is one, and frees the old picture with it.
        // Without a picture the entry costs the minimum of 1.
        m_rows.insert(offer.id, new Row{offer, key, QPixmap()}, 1);
        return;
    }
    QPixmap picture((QSizeF(rect.size()) * dpr).toSize());
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    {
        QPainter into(&picture);
        // The row is painted at the origin here but at its place in the view on the first paint.
        // The callback must therefore position everything from the rectangle it is given, not from
        // the style option's.
        paint(&into, QRect(QPoint(0, 0), rect.size()));
    }
    // Drawn from the local pixmap before the cache takes it, because the cache may refuse a
    // picture larger than its limit.
    p->drawPixmap(rect.topLeft(), picture);
    // Width times height over 256 is the size in kB at four bytes a pixel: 1000 by 72 costs 281.
    const qsizetype cost =
        std::max<qsizetype>(1, qsizetype(picture.width()) * picture.height() / 256);
    m_rows.insert(offer.id, new Row{offer, key, picture}, cost);
}

// Splits a row's width into its columns. The check and actions columns are taken off first, and
// the rest is shared in the proportion 240 : 287 : 153 : 182.
OfferColumns OfferColumns::forWidth(int width) {
    OfferColumns c;
    // Three buttons come to 174 or 138 px, both below the 240 and 200 in the next step, so with
    // these numbers the minimum decides the column's width.
    const int perButton = width >= 1000 ? 58 : 46;
    // The accept button carries the amount: the column is wider than three bare buttons.
    c.actions = std::max(3 * perButton, width >= 1000 ? 240 : 200);
    // The rest never falls below 300, so in a very narrow view the columns together are wider than
    // the row.
    const int rest = std::max(300, width - c.check - c.actions);
    const int total = 240 + 287 + 153 + 182;
    c.buyer = rest * 240 / total;
    c.product = rest * 287 / total;
    c.offer = rest * 153 / total;
    // The last column takes what integer division drops, so the four add up exactly. With a rest
    // of 600 the others get 167, 199 and 106, which leaves 128 for the time.
    c.time = rest - c.buyer - c.product - c.offer;
    return c;
}

OfferRowDelegate::OfferRowDelegate(Hooks hooks, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_hooks(std::move(hooks)) {}

// Gives the number of paint calls since the last reading and starts again from zero. Rows served
// from a stored picture count too.
int OfferRowDelegate::takePaintCount() const {
    const int n = m_paints;
    m_paints = 0;
    return n;
}

QSize OfferRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // As wide as the view shows, so that the actions never scroll out of sight.
    int width = option.rect.width();
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        width = view->viewport()->width();
    return {width, kRowHeight};
}

// Expects the row already cut by 3 px above and below, as painting, clicks and tooltips all pass
// it. An offer that awaits the seller gets accept and reject, any other gets the chip; the
// rectangles not set stay empty and contain no point, so they cannot be hit.
OfferRowDelegate::Areas OfferRowDelegate::areasOf(const QRect& row, const StudioOffer& offer) {
    const OfferColumns c = OfferColumns::forWidth(row.width());
    Areas a;
    const int mid = row.center().y();
    a.check = QRect(row.left() + 16, mid - 10, 20, 20);
    const int timeLeft = row.left() + c.check + c.buyer + c.product + c.offer;
    a.time = QRect(timeLeft, row.top(), c.time, row.height());
    // QRect::right() is the last pixel inside, hence the + 1. In a row from 0 to 999 with 240 px
    // of actions, the column starts at 760, accept covers 764 to 912, reject 919 to 952 and the
    // message button 959 to 990.
    const int actionsLeft = row.right() - c.actions + 1;
    a.message = QRect(row.right() - 8 - 32, mid - 16, 32, 32);
    if (offers::awaitsSeller(offer)) {
        a.reject = QRect(a.message.left() - 6 - 34, mid - 16, 34, 32);
        a.accept = QRect(actionsLeft + 4, mid - 16, a.reject.left() - 6 - actionsLeft - 4, 32);
    } else {
        a.chip = QRect(actionsLeft + 4, mid - 13, a.message.left() - 6 - actionsLeft - 4, 26);
    }
    return a;
}

void OfferRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const StudioOffer* o = offerAt(index);
    if (!o)
        return;
    ++m_paints;
    const auto* view = qobject_cast<const QWidget*>(option.widget);
    // Hooks may be left unset; an unset one reads as false here and is passed over on a click.
    const bool selected = m_hooks.selected && m_hooks.selected(o->id);
    const bool hover = option.state & QStyle::State_MouseOver;
    const bool ticked = m_hooks.ticked && m_hooks.ticked(o->id);
    const bool busy = m_hooks.busy && m_hooks.busy(o->id);
    // The current row of a list with the keyboard focus (its keys act on it).
    const bool focused = (option.state & QStyle::State_HasFocus) && view && view->hasFocus();
    // The flags passed here are the same ones paintRow receives. A new flag that affects the
    // drawing must be added in both places, or the stored picture will not follow it.
    const QString state = stateOf(option.rect, view, ui::Theme::of(view).colors,
                                  m_hooks.image ? m_hooks.image(*o) : QString(), *o,
                                  {selected, hover, ticked, busy, focused});
    m_painted.draw(p, option.rect, *o, state, [&](QPainter* into, const QRect& rect) {
        paintRow(into, rect, *o, view, selected, hover, ticked, busy, focused);
    });
}

void OfferRowDelegate::paintRow(QPainter* p, const QRect& rect, const StudioOffer& offer,
                                const QWidget* view, bool selected, bool hover, bool ticked,
                                bool busy, bool focused) const {
    const StudioOffer* o = &offer;
    RowText& t = m_painted.text();
    const ui::Theme& theme = ui::Theme::of(view);
    const ui::Tokens& k = theme.colors;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect row = rect.adjusted(0, 3, 0, -3);
    // A selected row gets its outline twice, the second one a pixel further in with a transparent
    // fill, which makes the border look thicker without moving the content.
    t.pane(*p, row, 12, hover ? k.panelSelected : k.panel, selected ? k.lineSelected : k.line);
    if (selected)
        t.pane(*p, row.adjusted(1, 1, -1, -1), 11, QColor(Qt::transparent), k.lineSelected);
    if (focused) {
        p->setPen(QPen(k.lineSelected, 2));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(QRectF(row).adjusted(1, 1, -1, -1), 11, 11);
    }

    const OfferColumns c = OfferColumns::forWidth(row.width());
    const Areas a = areasOf(row, *o);
    const bool pending = offers::awaitsSeller(*o);

    // Check box.
    t.pane(*p, a.check, 5, ticked ? k.primary : k.field,
           pending ? (ticked ? k.primary : k.fieldBorder) : alpha(k.line, 0.5));
    if (ticked)
        t.glyph(*p, a.check, ui::icon::check, k.onPrimary, 16);

    const QFont& name = t.font(13.5, 700);
    const QFont& small = t.font(12, 400);
    int x = row.left() + c.check;
    const int top = row.top();
    const int h = row.height();

    // Buyer: initials avatar, name, new chip, handle.
    const QRectF avatar(x, top + (h - 34) / 2.0, 34, 34);
    paintAvatar(*p, avatar, o->buyer.name, 12.5, k, t);
    const int textLeft = x + 44;
    const int textWidth = c.buyer - 52;
    QString title = o->buyer.name;
    // With the chip, 46 px are held back: 40 for the chip and 6 for the gap before it. A long name
    // is elided earlier and the chip follows directly after a short one.
    t.line(*p, QRectF(textLeft, top + 11, textWidth - (o->buyerIsNew ? 46 : 0), 20), title, name,
           k.text);
    if (o->buyerIsNew) {
        const qreal w = std::min<qreal>(t.width(name, title), textWidth - 46);
        const QRectF chip(textLeft + w + 6, top + 13, 40, 17);
        t.pane(*p, chip, 8, alpha(k.accent, 0.16));
        t.line(*p, chip, tr("Nuevo"), t.font(10.5, 700), k.accent, Qt::AlignCenter);
    }
    if (!o->buyer.handle().isEmpty())
        t.line(*p, QRectF(textLeft, top + 31, textWidth, 18), o->buyer.handle(), small,
               k.mutedText);
    x += c.buyer;

    // Product: its picture, title and attributes.
    const QRectF picture(x, top + (h - 40) / 2.0, 40, 40);
    paintPicture(*p, picture, m_hooks.image ? m_hooks.image(*o) : QString(), view, k, t);
    const int productLeft = x + 50;
    const int productWidth = c.product - 62;
    t.line(*p, QRectF(productLeft, top + 11, productWidth, 20), o->title, t.font(13.5, 600),
           k.text);
    if (!o->attributesText.isEmpty())
        t.line(*p, QRectF(productLeft, top + 31, productWidth, 18), o->attributesText, small,
               k.mutedText);
    x += c.product;

    // Offer.
    ui::drawTabularLine(*p, QRectF(x, top + 11, c.offer - 8, 20), o->offer.format(),
                        t.font(14, 800), k.text);
    // Reads "(-15%)" for a single unit and "(-15%) · 3 u." from two units on.
    QString discount =
        QStringLiteral("(-") + QString::number(o->discountPercent) + QStringLiteral("%)");
    if (o->quantity >= 2)
        discount += QStringLiteral(" · ") + QString::number(o->quantity) + tr(" u.");
    t.line(*p, QRectF(x, top + 31, c.offer - 8, 18), discount, small, k.danger);
    x += c.offer;

    // Time and presence.
    const QRectF dot(x, top + h / 2.0 - 4, 8, 8);
    QPainterPath dotPath;
    dotPath.addEllipse(dot);
    p->fillPath(dotPath, o->watching ? k.success : alpha(k.mutedText, 0.4));
    t.line(*p, QRectF(x + 14, top, c.time - 18, h), ui::ago(o->createdAt), small, k.mutedText);

    // Actions.
    if (pending && busy) {
        // While an answer is under way the text stands in the accept button's place and the reject
        // button is not drawn. The message button stays.
        t.line(*p, a.accept, tr("Respondiendo…"), small, k.mutedText, Qt::AlignCenter);
    } else if (pending) {
        t.pane(*p, a.accept, 9, k.success);
        t.line(*p, a.accept.adjusted(6, 0, -6, 0), tr("Aceptar ") + o->offer.format(),
               t.font(12, 700), k.onPrimary, Qt::AlignCenter);
        t.pane(*p, a.reject, 9, alpha(k.danger, 0.14), k.danger);
        t.glyph(*p, a.reject, ui::icon::close, k.danger, 18);
    } else {
        const offers::Outcome out = offers::outcomeOf(*o);
        const QColor tone = offerui::toneInk(out.tone).resolve(theme);
        t.pane(*p, a.chip, 13, alpha(tone, 0.14));
        const QRectF icon(a.chip.left() + 6, a.chip.top() + 4, 18, 18);
        t.glyph(*p, icon, offerui::outcomeIconOf(*o), tone, 16);
        t.line(*p, QRectF(icon.right() + 4, a.chip.top(), a.chip.width() - 32, 26),
               offers::statusLabel(*o), t.font(12, 700), tone);
    }
    t.pane(*p, a.message, 9, k.field, k.line);
    t.glyph(*p, a.message, pending ? ui::icon::chat : ui::icon::visibility, k.accent, 17);
    p->restore();
}

// Handles the mouse release only. The areas are tried from the smallest purpose to the widest, and
// a click that hits none of them selects the row.
bool OfferRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const StudioOffer* o = offerAt(index);
    if (!o)
        return false;
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    // The same 3 px cut as in paintRow; if the two differ, the click areas drift away from the
    // drawn buttons.
    const QRect row = option.rect.adjusted(0, 3, 0, -3);
    const Areas a = areasOf(row, *o);
    // Copied before a hook runs: the offer pointer leads into the model, which a hook may cause to
    // change.
    const QString id = o->id;
    const bool pending = offers::awaitsSeller(*o);
    const bool busy = m_hooks.busy && m_hooks.busy(id);
    // The 20 px box answers in a 36 px square, so a near miss does not select the row. For an
    // offer that no longer awaits the seller the click is consumed without effect.
    if (a.check.adjusted(-8, -8, 8, 8).contains(at)) {
        if (pending && m_hooks.tick)
            m_hooks.tick(id);
        return true;
    }
    if (a.message.contains(at)) {
        if (m_hooks.message)
            m_hooks.message(id);
        return true;
    }
    // When the row is busy, accept and reject do not apply and a click there falls through to
    // selecting the row.
    if (pending && !busy && a.accept.contains(at)) {
        if (m_hooks.answer)
            m_hooks.answer(id, true);
        return true;
    }
    if (pending && !busy && a.reject.contains(at)) {
        if (m_hooks.answer)
            m_hooks.answer(id, false);
        return true;
    }
    if (m_hooks.select)
        m_hooks.select(id);
    return true;
}

bool OfferRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                 const QStyleOptionViewItem& option, const QModelIndex& index) {
    const StudioOffer* o = offerAt(index);
    if (!o || !event)
        return false;
    // The tips follow the drawn areas. The time column shows an age, so its tip gives the full
    // date in Spanish; the quoted part of the format is literal text. The accept button has no
    // tip, as its label already says everything.
    const Areas a = areasOf(option.rect.adjusted(0, 3, 0, -3), *o);
    QString tip;
    if (a.message.contains(event->pos()))
        tip = offers::awaitsSeller(*o) ? tr("Responder con un mensaje") : tr("Ver detalle");
    else if (a.chip.contains(event->pos()))
        tip = offerui::outcomeTooltip(*o);
    else if (a.reject.contains(event->pos()))
        tip = tr("Rechazar");
    else if (a.time.contains(event->pos()))
        tip = QLocale(QLocale::Spanish).toString(o->createdAt, QStringLiteral("d 'de' MMM, HH:mm"));
    if (tip.isEmpty())
        return false;
    QToolTip::showText(event->globalPos(), tip, view);
    return true;
}

LiveCardDelegate::LiveCardDelegate(Hooks hooks, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_hooks(std::move(hooks)) {}

QSize LiveCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    int width = option.rect.width();
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        width = view->viewport()->width();
    return {width, kCardHeight};
}

// Places the three buttons from the right edge, at a fixed height below the card's top, whatever
// the offer's state. In a card from 0 to 399, accept covers 195 to 228, reject 235 to 268 and
// counter 275 to 386.
LiveCardDelegate::Areas LiveCardDelegate::areasOf(const QRect& card) {
    Areas a;
    const int y = card.top() + 58;
    a.counter = QRect(card.right() - 12 - 112, y, 112, 34);
    a.reject = QRect(a.counter.left() - 6 - 34, y, 34, 34);
    a.accept = QRect(a.reject.left() - 6 - 34, y, 34, 34);
    return a;
}

void LiveCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const StudioOffer* o = offerAt(index);
    if (!o)
        return;
    const auto* view = qobject_cast<const QWidget*>(option.widget);
    const bool hover = option.state & QStyle::State_MouseOver;
    const bool busy = m_hooks.busy && m_hooks.busy(o->id);
    // The hook returns the reason why a counter-offer is not possible, and an empty text means it
    // is. The same text serves as the button's tooltip.
    const bool blocked = m_hooks.counterBlocked && !m_hooks.counterBlocked(*o).isEmpty();
    // The current card of a list with the keyboard focus (its keys act on it).
    const bool focused = (option.state & QStyle::State_HasFocus) && view && view->hasFocus();
    const QString state =
        stateOf(option.rect, view, ui::Theme::of(view).colors,
                m_hooks.image ? m_hooks.image(*o) : QString(), *o, {hover, busy, blocked, focused});
    m_painted.draw(p, option.rect, *o, state, [&](QPainter* into, const QRect& rect) {
        paintCard(into, rect, *o, view, hover, busy, blocked, focused);
    });
}

void LiveCardDelegate::paintCard(QPainter* p, const QRect& rect, const StudioOffer& offer,
                                 const QWidget* view, bool hover, bool busy, bool blocked,
                                 bool focused) const {
    const StudioOffer* o = &offer;
    RowText& t = m_painted.text();
    const ui::Theme& theme = ui::Theme::of(view);
    const ui::Tokens& k = theme.colors;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect card = rect.adjusted(0, 4, 0, -4);
    paintCardFrame(*p, card, 14, hover, focused, k, t);
    const int left = card.left() + 12;
    const int top = card.top() + 10;

    paintAvatar(*p, QRectF(left, top, 38, 38), o->buyer.name, 13, k, t);
    const int textLeft = left + 48;
    const int timeWidth = 70;
    const int textWidth = card.right() - 12 - timeWidth - textLeft;
    const QFont& name = t.font(13.5, 700);
    t.line(*p, QRectF(textLeft, top, textWidth - (o->buyerIsNew ? 46 : 0), 20), o->buyer.name, name,
           k.text);
    if (o->buyerIsNew) {
        const qreal w = std::min<qreal>(t.width(name, o->buyer.name), textWidth - 46);
        const QRectF chip(textLeft + w + 6, top + 2, 40, 17);
        t.pane(*p, chip, 8, alpha(k.accent, 0.16));
        t.line(*p, chip, tr("Nuevo"), t.font(10.5, 700), k.accent, Qt::AlignCenter);
    }
    QString product = o->title;
    if (!o->attributesText.isEmpty())
        product += QStringLiteral(" · ") + o->attributesText;
    t.line(*p, QRectF(textLeft, top + 20, textWidth, 18), product, t.font(12, 400), k.mutedText);
    const QRectF when(card.right() - 12 - timeWidth, top, timeWidth, 18);
    t.line(*p, when, ui::ago(o->createdAt), t.font(11.5, 400), k.faintText,
           Qt::AlignRight | Qt::AlignVCenter);
    if (o->watching) {
        const QRectF dot(card.right() - 12 - 8, top + 24, 8, 8);
        QPainterPath dotPath;
        dotPath.addEllipse(dot);
        p->fillPath(dotPath, k.success);
    }

    // The price line, after the product's picture.
    const int priceTop = card.top() + 58;
    paintPicture(*p, QRectF(left, priceTop - 2, 38, 38),
                 m_hooks.image ? m_hooks.image(*o) : QString(), view, k, t);
    const Areas a = areasOf(card);
    // What does not fit before the buttons is left out: the list price first, then the
    // quantity; the amount and its discount stay.
    const qreal room = a.accept.left() - 8;
    qreal x = left + 46;
    const QFont& amount = t.font(17, 800, true);
    const QString offerText = o->offer.format();
    t.line(*p, QRectF(x, priceTop, std::min<qreal>(160, room - x), 34), offerText, amount, k.text);
    x += t.width(amount, offerText) + 8;
    const QFont& small = t.font(12, 400);
    const QString listed = o->listed.format();
    const QString discount =
        QStringLiteral("-") + QString::number(o->discountPercent) + QStringLiteral("%");
    const QFont& chipFont = t.font(12, 700);
    const qreal chipWidth = t.width(chipFont, discount) + 14;
    const qreal listedWidth = t.width(small, listed);
    if (x + listedWidth + 8 + chipWidth <= room) {
        t.line(*p, QRectF(x, priceTop, 120, 34), listed, small, k.faintText);
        x += listedWidth + 8;
    }
    const QRectF chip(x, priceTop + 7, chipWidth, 20);
    t.pane(*p, chip, 10, alpha(k.danger, 0.16));
    t.line(*p, chip, discount, chipFont, k.danger, Qt::AlignCenter);
    x = chip.right() + 8;
    const QString quantity = QStringLiteral("× ") + QString::number(o->quantity);
    // Measured after the chip, so the quantity appears only when it still fits before the accept
    // button, and only from two units on.
    if (o->quantity > 1 && x + t.width(chipFont, quantity) <= room)
        t.line(*p, QRectF(x, priceTop, 40, 34), quantity, chipFont, k.text);

    if (busy) {
        // The text is centred over the space of all three buttons, which are not drawn meanwhile.
        t.line(*p, a.accept.united(a.counter), tr("Respondiendo…"), small, k.mutedText,
               Qt::AlignCenter);
    } else {
        t.pane(*p, a.accept, 9, alpha(k.success, 0.16), k.success);
        t.glyph(*p, a.accept, ui::icon::check, k.success, 18);
        t.pane(*p, a.reject, 9, alpha(k.danger, 0.14), k.danger);
        t.glyph(*p, a.reject, ui::icon::close, k.danger, 18);
        t.pane(*p, a.counter, 9, k.field, blocked ? alpha(k.line, 0.5) : k.line);
        t.line(*p, a.counter, tr("Contraofertar"), t.font(12.5, 700),
               blocked ? k.faintText : k.text, Qt::AlignCenter);
    }
    const QString note = o->note.value_or(QString()).trimmed();
    // Blank notes count as none, since the text was trimmed first.
    if (!note.isEmpty())
        t.line(*p, QRectF(left, card.top() + 96, card.width() - 24, 18),
               QStringLiteral("“") + note + QStringLiteral("”"), small, k.mutedText);
    p->restore();
}

bool LiveCardDelegate::editorEvent(QEvent* event, QAbstractItemModel*,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const StudioOffer* o = offerAt(index);
    if (!o)
        return false;
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    const Areas a = areasOf(option.rect.adjusted(0, 4, 0, -4));
    const QString id = o->id;
    const bool busy = m_hooks.busy && m_hooks.busy(id);
    // Unlike in the offer rows, a click on a button of a busy card is consumed and does not open
    // the card.
    if (a.accept.contains(at) || a.reject.contains(at)) {
        if (!busy && m_hooks.answer)
            m_hooks.answer(id, a.accept.contains(at));
        return true;
    }
    if (a.counter.contains(at)) {
        // Asked again at the click, so the answer is current even if the card was painted earlier.
        // A blocked click does nothing, and the reason shows on hover.
        const bool blocked = m_hooks.counterBlocked && !m_hooks.counterBlocked(*o).isEmpty();
        if (!busy && !blocked && m_hooks.counter)
            m_hooks.counter(id);
        return true;
    }
    if (m_hooks.open)
        m_hooks.open(id);
    return true;
}

bool LiveCardDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                 const QStyleOptionViewItem& option, const QModelIndex& index) {
    const StudioOffer* o = offerAt(index);
    if (!o || !event)
        return false;
    const Areas a = areasOf(option.rect.adjusted(0, 4, 0, -4));
    // The counter button only has a tip while it is blocked; otherwise the hook's text is empty
    // and no tooltip appears.
    QString tip;
    if (a.accept.contains(event->pos()))
        tip = tr("Aceptar ") + o->offer.format();
    else if (a.reject.contains(event->pos()))
        tip = tr("Rechazar");
    else if (a.counter.contains(event->pos()) && m_hooks.counterBlocked)
        tip = m_hooks.counterBlocked(*o);
    if (tip.isEmpty())
        return false;
    QToolTip::showText(event->globalPos(), tip, view);
    return true;
}

LiveRowDelegate::LiveRowDelegate(Hooks hooks, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_hooks(std::move(hooks)) {}

QSize LiveRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    int width = option.rect.width();
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        width = view->viewport()->width();
    return {width, kRowHeight};
}

// The counter-offer's amount counts only in the three statuses where it stands. With an offer of
// 20 and a counter of 25, a countered row shows 25, while a row in any other status shows 20 even
// though the counter is still set.
Money LiveRowDelegate::shownAmount(const StudioOffer& o) {
    const bool agreed = o.counter && (o.status == QLatin1String("countered") ||
                                      o.status == QLatin1String("accepted") ||
                                      o.status == QLatin1String("converted"));
    return agreed ? *o.counter : o.offer;
}

// An empty text means the row has no countdown. The layout, the picture's key and the painting all
// rely on that, so the three agree on whether there is one.
QString LiveRowDelegate::countdownText(const StudioOffer& o) const {
    if (o.status != QLatin1String("countered") || !o.expiresAt)
        return {};
    const QDateTime now = m_hooks.now ? m_hooks.now() : QDateTime::currentDateTime();
    const qint64 left = offers::secondsLeft(*o.expiresAt, now);
    return left < 1 ? tr("Venció") : ui::minutesClock(left);
}

// Laid out from the right: icon, countdown if there is one, amount, and the text in what remains.
// In a card from 0 to 499 the icon starts at 466 and the countdown at 396, so the amount covers
// 294 to 389; without a countdown it moves right to 362 to 457.
LiveRowDelegate::Areas LiveRowDelegate::areasOf(const QRect& card, const StudioOffer& o) const {
    Areas a;
    const int mid = card.center().y();
    a.avatar = QRect(card.left() + 8, mid - 14, 28, 28);
    a.icon = QRect(card.right() - 8 - 26 + 1, mid - 13, 26, 26);
    int right = a.icon.left() - 8;
    if (!countdownText(o).isEmpty()) {
        a.countdown = QRect(right - 62, card.top(), 62, card.height());
        right = a.countdown.left() - 6;
    }
    a.amount = QRect(right - 96, card.top(), 96, card.height());
    // Made with no width and then stretched to 8 px before the amount's box.
    a.text = QRect(a.avatar.right() + 9, card.top(), 0, card.height());
    a.text.setRight(a.amount.left() - 8);
    return a;
}

void LiveRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    const StudioOffer* o = offerAt(index);
    if (!o)
        return;
    const auto* view = qobject_cast<const QWidget*>(option.widget);
    const bool hover = option.state & QStyle::State_MouseOver;
    const bool focused = (option.state & QStyle::State_HasFocus) && view && view->hasFocus();
    // The countdown's text is part of what the row shows: a second later, it is drawn anew.
    const QString state =
        stateOf(option.rect, view, ui::Theme::of(view).colors, QString(), *o, {hover, focused}) +
        countdownText(*o);
    m_painted.draw(p, option.rect, *o, state, [&](QPainter* into, const QRect& rect) {
        paintRow(into, rect, *o, view, hover, focused);
    });
}

void LiveRowDelegate::paintRow(QPainter* p, const QRect& rect, const StudioOffer& o,
                               const QWidget* view, bool hover, bool focused) const {
    RowText& t = m_painted.text();
    const ui::Theme& theme = ui::Theme::of(view);
    const ui::Tokens& k = theme.colors;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect card = rect.adjusted(0, 4, 0, -4);
    paintCardFrame(*p, card, 12, hover, focused, k, t);
    const Areas a = areasOf(card, o);
    paintAvatar(*p, a.avatar, o.buyer.name, 10.5, k, t);
    // The name and product take what the amount leaves.
    const QString amount = shownAmount(o).format();
    const QFont& amountFont = t.font(13, 700);
    QRect text = a.text;
    // The amount is right-aligned in a 96 px box and often needs less, so the text may run on to
    // 10 px before its real start. With the amount's box ending at 389 and 50 px of digits, the
    // text ends at 329 and not at 286. The lower bound keeps a very wide amount from turning the
    // rectangle inside out.
    text.setRight(
        std::max(text.left(), a.amount.right() - int(ui::tabularWidth(amountFont, amount)) - 10));
    t.line(*p, text, o.buyer.name + QStringLiteral(" · ") + o.title, t.font(12.5, 400), k.text);
    ui::drawTabularLine(*p, a.amount, amount, amountFont, k.text,
                        Qt::AlignRight | Qt::AlignVCenter);
    if (const QString clock = countdownText(o); !clock.isEmpty()) {
        const qint64 left = offers::secondsLeft(
            *o.expiresAt, m_hooks.now ? m_hooks.now() : QDateTime::currentDateTime());
        // Muted once less than a second is left, a warning colour for the last 59 seconds, the
        // accent colour before that.
        const QColor color = left < 1 ? k.mutedText : left < 60 ? k.warning : k.accent;
        const QRectF icon(a.countdown.left(), a.countdown.center().y() - 7.5, 15, 15);
        t.glyph(*p, icon, left < 1 ? ui::icon::timer_off : ui::icon::timer, color, 15);
        ui::drawTabularLine(*p,
                            QRectF(icon.right() + 4, a.countdown.top(), 43, a.countdown.height()),
                            clock, t.font(12, 700), color);
    }
    const QColor tone = offerui::toneInk(offers::outcomeOf(o).tone).resolve(theme);
    t.pane(*p, a.icon, 8, alpha(tone, 0.16));
    t.glyph(*p, a.icon, offerui::outcomeIconOf(o), tone, 13);
    p->restore();
}

bool LiveRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem&,
                                  const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const StudioOffer* o = offerAt(index);
    if (!o)
        return false;
    // The whole row acts as one button, so no areas are checked.
    if (m_hooks.open)
        m_hooks.open(o->id);
    return true;
}

bool LiveRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                const QStyleOptionViewItem& option, const QModelIndex& index) {
    const StudioOffer* o = offerAt(index);
    if (!o || !event)
        return false;
    // Needs the offer as well as the rectangle, since the layout depends on the countdown. Only
    // the outcome icon has a tip.
    const Areas a = areasOf(option.rect.adjusted(0, 4, 0, -4), *o);
    if (!a.icon.contains(event->pos()))
        return false;
    QToolTip::showText(event->globalPos(), offerui::outcomeTooltip(*o), view);
    return true;
}

} // namespace zo
