/*
 * Draws the small status widgets: pills, dots, icon squares, change indicators, live and viewer
 * badges, and flags. Widths are sums of paddings, gaps and measured text, written once in sizeHint
 * and again as x offsets in paintEvent, so both must change together. Inks and theme colours are
 * resolved during painting. Setters that alter the text call updateGeometry as well as update,
 * because the new text may need another width. The stock and "Nuevo" chips only choose options for
 * the pill, which does their measuring and painting.
 */
#include "ui/kit/badges.h"

#include "ui/format/format.h"
#include "ui/kit/kit_scope.h"
#include "ui/kit/paint.h"
#include "ui/theme/icons.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

namespace zo::ui {
namespace {

// Default padding scales with the text: size 12.5 gives 10 at the sides and 5 above and below. A
// given padding replaces it whole.
QMarginsF pillPadding(const std::optional<QMarginsF>& p, qreal size) {
    return p.value_or(QMarginsF(size * 0.8, size * 0.4, size * 0.8, size * 0.4));
}

} // namespace

SPill::SPill(Options options, QWidget* parent)
    : Control(QAccessible::StaticText, parent) {
    setOptions(std::move(options));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Takes over a full set of options and refreshes what depends on them: the accessible name, the
// size and the pixels.
void SPill::setOptions(Options options) {
    m_options = std::move(options);
    setAccessibleName(m_options.text);
    updateGeometry();
    update();
}

void SPill::setText(const QString& text) {
    m_options.text = text;
    // The name is replaced before notifyAccessible, so that the new text is in place when the
    // change is announced.
    setAccessibleName(text);
    updateGeometry();
    update();
    notifyAccessible();
}

QSize SPill::sizeHint() const {
    const QMarginsF pad = pillPadding(m_options.padding, m_options.size);
    const QFont font = bodyFont(m_options.size, 600);
    qreal w = pad.left() + pad.right() + textWidth(font, m_options.text);
    // The 8 wide dot and its 6 gap, the same amount paintEvent adds to x.
    if (m_options.dot)
        w += 8 + 6;
    // An icon is 3 larger than the text size and followed by a gap of 4, so size 12.5 adds 19.5.
    if (m_options.icon)
        w += m_options.size + 3 + 4;
    // The icon's height counts even when there is no icon, so pills with equal size and padding
    // keep equal height in a row.
    const qreal h = pad.top() + pad.bottom() + std::max(lineHeight(font), m_options.size + 3);
    return QSize(int(std::ceil(w)), int(std::ceil(h)));
}

void SPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& t = theme();
    const QColor color = m_options.color.resolve(t);
    // Without a fill of its own the pill gets a faint tint of its text colour.
    const QColor fill = m_options.fill ? m_options.fill->resolve(t) : alpha(color, 0.16);
    p.setBrush(fill);
    p.setPen(m_options.outlined ? QPen(alpha(color, 0.55), 1) : Qt::NoPen);
    // The half pixel inset puts the 1 wide border inside the widget; on the bare rect its outer
    // half would be clipped.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    const QMarginsF pad = pillPadding(m_options.padding, m_options.size);
    qreal x = pad.left();
    if (m_options.dot) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(x, (height() - 8) / 2.0, 8, 8));
        x += 8 + 6;
    }
    if (m_options.icon) {
        const qreal s = m_options.size + 3;
        paintIcon(p, QRectF(x, (height() - s) / 2.0, s, s), m_options.icon, color, s);
        x += s + 4;
    }
    // The text gets what is left after the dot, icon and right padding, plus 1 of slack against
    // rounding.
    drawLine(p, QRectF(x, 0, width() - x - pad.right() + 1, height()), m_options.text,
             bodyFont(m_options.size, 600), color);
}

StockChip::Level StockChip::levelOf(int quantity) {
    // Negative quantities count as none; 1 to 5 are low and 6 or more are ok.
    if (quantity <= 0)
        return Level::none;
    return quantity <= 5 ? Level::low : Level::ok;
}

QString StockChip::textOf(int quantity, bool showCount) {
    switch (levelOf(quantity)) {
    case Level::none:
        // An empty stock never shows a number, whatever showCount says.
        return QObject::tr("Sin stock");
    case Level::low:
        return showCount ? QObject::tr("Stock bajo (%1)").arg(quantity) : QObject::tr("Stock bajo");
    case Level::ok:
        break;
    }
    return showCount ? QObject::tr("En stock (%1)").arg(quantity) : QObject::tr("En stock");
}

// Maps the level to text, colours and icon. It is static because it runs while the SPill base is
// being built, before any StockChip exists. An unset padding is passed on unset, so SPill derives
// it from the size: 12 gives 9.6 and 4.8.
SPill::Options StockChip::pillOptions(const Options& o) {
    SPill::Options p{.text = textOf(o.quantity, o.showCount), .size = o.size, .padding = o.padding};
    switch (levelOf(o.quantity)) {
    case Level::none:
        p.color = &Tokens::dangerText;
        p.fill = Ink(&Tokens::dangerFill);
        // 0 means no icon to SPill, which then reserves no width for it.
        p.icon = o.icon ? icon::cancel : 0;
        break;
    case Level::low:
        p.color = &Tokens::warningText;
        p.fill = Ink(&Tokens::warningFill);
        p.icon = o.icon ? icon::error : 0;
        break;
    case Level::ok:
        p.color = &Tokens::successText;
        p.fill = Ink(&Tokens::successFill);
        p.icon = o.icon ? icon::check_circle : 0;
        break;
    }
    return p;
}

StockChip::StockChip(Options options, QWidget* parent)
    : SPill(pillOptions(options), parent) {}

DotLabel::DotLabel(Ink color, const QString& label, qreal size, QWidget* parent)
    : Control(QAccessible::StaticText, parent)
    , m_color(color)
    , m_label(label)
    , m_size(size) {
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize DotLabel::sizeHint() const {
    const QFont f = bodyFont(m_size, 600);
    // 8 for the dot and 6 for the gap make the 14 at which paintEvent starts the label; the extra
    // 1 absorbs rounding.
    return QSize(int(std::ceil(8 + 6 + textWidth(f, m_label) + 1)), int(std::ceil(lineHeight(f))));
}

void DotLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = m_color.resolve(theme());
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QRectF(0, (height() - 8) / 2.0, 8, 8));
    drawLine(p, QRectF(14, 0, width() - 14, height()), m_label, bodyFont(m_size, 600), c);
}

// Presence is turned into a colour, a label and a tooltip at construction, and the class has no
// setter, so a change of presence needs a new widget.
PresenceDot::PresenceDot(bool present, qreal size, QWidget* parent)
    : DotLabel(present ? Ink(&Tokens::success) : Ink(&Tokens::warning),
               present ? QObject::tr("En vivo") : QObject::tr("En espera"), size, parent) {
    setToolTip(present ? QObject::tr("Está mirando tu vivo ahora")
                       : QObject::tr("No está mirando el vivo en este momento"));
}

// The explicit padding is tighter than the 8.8 and 4.4 that size 11 would get by default.
NewChip::NewChip(QWidget* parent)
    : SPill({.text = QObject::tr("Nuevo"),
             .color = &Tokens::accent,
             .size = 11,
             .padding = QMarginsF(7, 2, 7, 2)},
            parent) {}

IconBadge::IconBadge(char16_t icon, Ink color, qreal size, QWidget* parent)
    : Control(QAccessible::Graphic, parent)
    , m_icon(icon)
    , m_color(color)
    , m_size(size) {
    setFixedSize(int(size), int(size));
}

void IconBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = m_color.resolve(theme());
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(c, 0.16));
    // Corners grow with the badge but never drop below 8: size 40 gives 11.2, while size 24 would
    // give 6.72 and gets 8.
    const qreal r = std::max<qreal>(8, m_size * 0.28);
    p.drawRoundedRect(QRectF(rect()), r, r);
    paintIcon(p, QRectF(rect()), m_icon, c, m_size * 0.5);
}

Delta::Delta(Options options, QWidget* parent)
    : Control(QAccessible::StaticText, parent)
    , m_options(std::move(options)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Puts the arrow into words, since direction is otherwise only drawn. Without a value only the
// dash remains, followed by the suffix if there is one.
QString Delta::accessibleText() const {
    const DeltaText d =
        deltaText(m_options.value, m_options.invert, m_options.badge, m_options.points);
    QString s = d.empty ? d.text : (d.up ? QObject::tr("Sube ") : QObject::tr("Baja ")) + d.text;
    if (!m_options.suffix.isEmpty())
        s += QLatin1Char(' ') + m_options.suffix;
    return s;
}

// Calls deltaText with the same options as paintEvent, so the measured text is the painted one.
QSize Delta::sizeHint() const {
    const DeltaText d =
        deltaText(m_options.value, m_options.invert, m_options.badge, m_options.points);
    const QFont f = bodyFont(m_options.size, 700);
    qreal w = textWidth(f, d.text);
    // Room for the arrow, which is left out when there is no value to point at.
    if (!d.empty)
        w += m_options.size + 2;
    // 6 of padding on each side of the filled badge; the dash has no background and needs none.
    if (m_options.badge && !d.empty)
        w += 12;
    if (!m_options.suffix.isEmpty())
        w += 4 + textWidth(bodyFont(m_options.size, 500), m_options.suffix);
    // The extra height depends on badge alone, so a badge without a value is as tall as its
    // neighbours.
    const qreal h = lineHeight(f) + (m_options.badge ? 6 : 0);
    return QSize(int(std::ceil(w + 1)), int(std::ceil(h)));
}

void Delta::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& t = theme();
    const DeltaText d =
        deltaText(m_options.value, m_options.invert, m_options.badge, m_options.points);
    const QFont f = bodyFont(m_options.size, 700);
    const QColor muted = t.colors.mutedText;
    qreal x = 0;
    if (d.empty) {
        drawLine(p, QRectF(0, 0, width(), height()), d.text, f, muted);
        x = textWidth(f, d.text);
    } else {
        // Colour follows good and the arrow follows up, so an inverted rise shows an upward arrow
        // in the danger colour.
        const QColor c = d.good ? t.colors.success : t.colors.danger;
        const qreal arrow = m_options.size + 2;
        // Width of the coloured part. With size 13, a badge and 30 of text it is 15 + 30 + 12 =
        // 57, and the suffix then starts at 61.
        const qreal w = arrow + textWidth(f, d.text) + (m_options.badge ? 12 : 0);
        if (m_options.badge) {
            p.setPen(Qt::NoPen);
            p.setBrush(d.good ? t.colors.successFill : t.colors.dangerFill);
            p.drawRoundedRect(QRectF(0, 0, w, height()), 6, 6);
            x = 6;
        }
        paintIcon(p, QRectF(x, 0, arrow, height()),
                  d.up ? icon::arrow_upward : icon::arrow_downward, c, m_options.size);
        x += arrow;
        drawLine(p, QRectF(x, 0, textWidth(f, d.text) + 1, height()), d.text, f, c);
        // Jumps to the right edge of the coloured part, which includes the badge's right padding,
        // before the suffix is placed.
        x = w;
    }
    if (!m_options.suffix.isEmpty())
        drawLine(p, QRectF(x + 4, 0, width() - x - 4, height()), m_options.suffix,
                 bodyFont(m_options.size, 500), muted);
}

LiveBadge::LiveBadge(Options options, QWidget* parent)
    : Control(QAccessible::StaticText, parent)
    , m_options(options) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void LiveBadge::setState(bool onAir, std::chrono::milliseconds onAirFor) {
    // Compares whole seconds because the clock shows no less: going from 1200 to 1900 ms repaints
    // nothing, reaching 2000 ms does. The exact duration is stored either way.
    const bool changed = onAir != m_options.onAir || onAirFor / 1000 != m_options.onAirFor / 1000;
    m_options.onAir = onAir;
    m_options.onAirFor = onAirFor;
    if (changed) {
        updateGeometry();
        update();
    }
}

// Says the state in words; on screen only the opacity of the red part tells off air from on air.
QString LiveBadge::accessibleText() const {
    QString s = m_options.onAir ? QObject::tr("En vivo") : QObject::tr("Fuera del aire");
    if (m_options.withClock)
        s += QLatin1Char(' ') + clock(m_options.onAirFor);
    return s;
}

QSize LiveBadge::sizeHint() const {
    const qreal k = m_options.scale;
    const QFont f = bodyFont(12 * k, 800);
    // Left padding, dot, gap, text and right padding, all times the scale. paintEvent repeats this
    // sum as liveW to know where the clock begins.
    qreal w = 10 * k + 7 * k + 6 * k + textWidth(f, QStringLiteral("LIVE")) + 10 * k;
    // A gap of 6 between the two parts, then 10 of padding on each side of the clock text.
    if (m_options.withClock)
        w += 6 * k + 20 * k + textWidth(bodyFont(12 * k, 700), clock(m_options.onAirFor));
    return QSize(int(std::ceil(w)), int(std::ceil(26 * k)));
}

void LiveBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal k = m_options.scale;
    const qreal h = 26 * k;
    const QFont f = bodyFont(12 * k, 800);
    const qreal liveW = 10 * k + 7 * k + 6 * k + textWidth(f, QStringLiteral("LIVE")) + 10 * k;
    const Theme& t = theme();
    QColor red = t.colors.live;
    if (!m_options.onAir)
        red = alpha(red, 0.55);
    p.setPen(Qt::NoPen);
    p.setBrush(red);
    p.drawRoundedRect(QRectF(0, 0, liveW, h), 7 * k, 7 * k);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(10 * k, (h - 7 * k) / 2, 7 * k, 7 * k));
    // 23 is where the text starts: 10 of padding, 7 of dot and 6 of gap.
    drawLine(p, QRectF(23 * k, 0, liveW - 23 * k, h), QStringLiteral("LIVE"), f, Qt::white);
    if (m_options.withClock) {
        // The clock background fills the rest of the widget, so it takes up any width beyond the
        // hint.
        const QRectF clockRect(liveW + 6 * k, 0, width() - liveW - 6 * k, h);
        p.setBrush(t.colors.glass);
        p.drawRoundedRect(clockRect, 7 * k, 7 * k);
        drawLine(p, clockRect, clock(m_options.onAirFor), bodyFont(12 * k, 700), Qt::white,
                 Qt::AlignCenter);
    }
}

ViewersBadge::ViewersBadge(qint64 count, qreal scale, QWidget* parent)
    : Control(QAccessible::StaticText, parent)
    , m_count(count)
    , m_scale(scale) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ViewersBadge::setCount(qint64 count) {
    // Compares exact counts, so 1210 after 1200 still repaints although both read "1.2K".
    if (count == m_count)
        return;
    m_count = count;
    updateGeometry();
    update();
}

QString ViewersBadge::accessibleText() const {
    return compact(m_count) + QObject::tr(" espectadores");
}

QSize ViewersBadge::sizeHint() const {
    const qreal k = m_scale;
    // Padding 10, eye 16 and gap 5 make the 31 at which paintEvent starts the number; another 10
    // closes the right side.
    return QSize(int(std::ceil(10 * k + 16 * k + 5 * k +
                               textWidth(bodyFont(12 * k, 700), compact(m_count)) + 10 * k)),
                 int(std::ceil(26 * k)));
}

void ViewersBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal k = m_scale;
    const Theme& t = theme();
    p.setPen(Qt::NoPen);
    p.setBrush(t.colors.glass);
    p.drawRoundedRect(QRectF(rect()), 7 * k, 7 * k);
    paintIcon(p, QRectF(10 * k, 0, 16 * k, height()), icon::visibility, Qt::white, 16 * k);
    drawLine(p, QRectF(31 * k, 0, width() - 31 * k, height()), compact(m_count),
             bodyFont(12 * k, 700), Qt::white);
}

CountryFlag::CountryFlag(const QString& code, qreal size, QWidget* parent)
    : Control(QAccessible::Graphic, parent)
    , m_code(code)
    , m_size(size) {
    setFixedSize(int(size), int(size));
    setAccessibleName(code == QLatin1String("??") ? QObject::tr("Sin país") : code.toUpper());
}

// Loads the image on the first call and caches the outcome, hence the mutable members in a const
// method. A missing or unreadable file leaves the image null, and paintEvent then draws the code
// instead.
bool CountryFlag::hasImage() const {
    // Looked up once the flag is in its window, whose scope says where the images are.
    if (!m_looked && m_code.size() == 2 && m_code != QLatin1String("??")) {
        // Set before the file is tried, so a missing flag is not searched for on every paint. It
        // also means the lookup is not repeated if the flag later moves to a window with another
        // folder.
        m_looked = true;
        // File names are expected in lower case: "AR" looks for ar.png.
        const QString path = KitScope::of(this).flagDir() + QLatin1Char('/') + m_code.toLower() +
                             QStringLiteral(".png");
        if (QFileInfo::exists(path))
            m_image.load(path);
    }
    return !m_image.isNull();
}

void CountryFlag::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const Theme& t = theme();
    // Inset by half a pixel so that the 1 wide outline fits inside the widget.
    const QRectF r(0.5, 0.5, m_size - 1, m_size - 1);
    if (m_code == QLatin1String("??")) {
        p.setPen(Qt::NoPen);
        p.setBrush(t.colors.inset);
        p.drawEllipse(r);
        paintIcon(p, r, icon::public_, t.colors.mutedText, m_size * 0.8);
        return;
    }
    if (hasImage()) {
        QPainterPath clip;
        clip.addEllipse(r);
        p.setClipPath(clip);
        // Scales the image to cover the circle without distortion. At size 22 the circle is 21
        // wide, so a 40 × 30 image becomes 28 × 21 and, once centred, loses 3.5 on each side to
        // the clip.
        const QSizeF s = QSizeF(m_image.size()).scaled(r.size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2,
                           s.width(), s.height()),
                    m_image);
        // The clip has to go before the outline is drawn, or the outer half of the stroke would be
        // cut away.
        p.setClipping(false);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(alpha(t.colors.onGlass, 0.24), 1));
        p.drawEllipse(r);
        return;
    }
    // Reached when no image could be loaded, or when the code is not two characters long and so
    // was never looked up.
    p.setPen(QPen(t.colors.line, 1));
    p.setBrush(t.colors.inset);
    p.drawEllipse(r);
    drawLine(p, r, m_code.toUpper(), bodyFont(m_size * 0.36, 700), t.colors.mutedText,
             Qt::AlignCenter);
}

} // namespace zo::ui
