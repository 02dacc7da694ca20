/*
 * Measures and draws text, spinners, shadows and count badges with plain QPainter calls. Text goes
 * one of three ways: drawLine elides a single line, drawWrapped breaks text with a QTextLayout and
 * answers the height used, and drawTabularLine places characters one by one so that digits take
 * equal room. wrappedHeight runs drawWrapped without a painter, so measuring and drawing break
 * lines by the same code. paintSpinner takes its angle from a shared clock at the moment of
 * painting, so its widget must be repainted for it to turn; Ticker does that with a timer.
 */
#include "ui/kit/paint.h"

#include "ui/theme/fonts.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <optional>

namespace zo::ui {

namespace {

// Punctuation that the title family draws far from its word (Plus Jakarta Sans gives "." and
// "," a left bearing as wide as a thin space): the letter before the mark gives up the
// difference to a round letter's bearing, so that the mark sits as close as the letters of
// its word do.
QList<QTextLayout::FormatRange> closeUpPunctuation(const QString& text, const QFont& font) {
    static const QString marks = QStringLiteral(".,;:!?");
    QList<QTextLayout::FormatRange> ranges;
    bool any = false;
    for (QChar c : text)
        any = any || marks.contains(c);
    if (!any)
        return ranges;
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid())
        return ranges;
    const auto bearing = [&raw](QChar c) -> std::optional<qreal> {
        const QList<quint32> glyphs = raw.glyphIndexesForString(QString(c));
        // Glyph index 0 stands for a character the font lacks, and its box says nothing about c.
        if (glyphs.isEmpty() || glyphs.first() == 0)
            return std::nullopt;
        return raw.boundingRect(glyphs.first()).left();
    };
    const std::optional<qreal> round = bearing(QLatin1Char('o'));
    if (!round)
        return ranges;
    // The spacing set on a range replaces the font's own, so the font's absolute spacing is
    // carried into it.
    const qreal spacing =
        font.letterSpacingType() == QFont::AbsoluteSpacing ? font.letterSpacing() : 0;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (!marks.contains(text.at(i)) || !text.at(i - 1).isLetterOrNumber())
            continue;
        // A mark with a bearing of 4 against 1 for "o" gives a pull of 3; with a font spacing of
        // -0.3 the letter before it gets -3.3. A mark without a glyph counts as "o", pulls 0 and
        // is skipped like every pull below one pixel.
        const qreal pull = bearing(text.at(i)).value_or(*round) - *round;
        if (pull < 1)
            continue;
        QTextLayout::FormatRange range;
        range.start = int(i - 1);
        range.length = 1;
        range.format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        range.format.setFontLetterSpacing(spacing - pull);
        ranges << range;
    }
    return ranges;
}

} // namespace

qreal textWidth(const QFont& font, const QString& text) {
    return QFontMetricsF(font).horizontalAdvance(text);
}

// Ascent plus descent, without the leading between lines.
qreal lineHeight(const QFont& font) {
    return QFontMetricsF(font).height();
}

void drawLine(QPainter& p, const QRectF& rect, const QString& text, const QFont& font,
              const QColor& color, Qt::Alignment align) {
    const QFontMetricsF fm(font);
    // The half pixel spares a text whose rect lost a fraction to rounding: 40.3 wide in a rect of
    // 40 is still drawn whole.
    const QString shown = fm.elidedText(text, Qt::ElideRight, rect.width() + 0.5);
    p.save();
    p.setFont(font);
    p.setPen(color);
    p.drawText(rect, int(align) | Qt::TextSingleLine, shown);
    p.restore();
}

qreal drawWrapped(QPainter* p, const QRectF& rect, const QString& text, const QFont& font,
                  const QColor& color, Qt::Alignment align, int maxLines, qreal lineSpacing) {
    // A text layout breaks lines only at the Unicode line separator; "\n" would be drawn as
    // nothing and the words around it run together wherever they fit on one line.
    QString shown = text;
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(shown, font);
    // The formats go in before any line is made, because the tighter letters change where lines
    // break.
    layout.setFormats(closeUpPunctuation(shown, font));
    QTextOption option(align);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QFontMetricsF fm(font);
    const qreal step = fm.height() * lineSpacing;
    layout.beginLayout();
    qreal y = 0;
    int lines = 0;
    QList<QTextLine> made;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(rect.width());
        // The extra of lineSpacing is split above and below the line: a font height of 20 at 1.15
        // gives a step of 23 and an offset of 1.5.
        line.setPosition(QPointF(0, y + (step - fm.height()) / 2));
        made << line;
        y += step;
        ++lines;
        // With maxLines at 0 the loop ends only when the layout has no text left.
        if (maxLines > 0 && lines == maxLines)
            break;
    }
    layout.endLayout();
    if (p) {
        p->save();
        p->setPen(color);
        // Text is left over when the last line ends before the string does: a line ending at 22 of
        // 30 characters is truncated.
        const bool truncated = maxLines > 0 && !made.isEmpty() &&
                               made.last().textStart() + made.last().textLength() < shown.size();
        for (int i = 0; i < made.size(); ++i) {
            if (truncated && i == made.size() - 1) {
                // The last line is drawn again from its start with all the remaining text, so that
                // the ellipsis falls where the width runs out. simplified() turns line separators
                // into spaces, which keeps the rest on one line.
                const QString rest = shown.mid(made[i].textStart());
                const QRectF r(rect.left(), rect.top() + made[i].y(), rect.width(), fm.height());
                p->setFont(font);
                p->drawText(r, int(align) | Qt::TextSingleLine,
                            fm.elidedText(rest.simplified(), Qt::ElideRight, rect.width()));
            } else {
                made[i].draw(p, rect.topLeft());
            }
        }
        p->restore();
    }
    // Number of lines times step. The height of rect plays no part, so text can run past its
    // bottom; callers size the rect with wrappedHeight or limit maxLines.
    return y;
}

qreal wrappedHeight(const QString& text, const QFont& font, qreal width, int maxLines,
                    qreal lineSpacing) {
    // The width is held at 1 or more so that a widget without a size yet still gets a layout.
    // Colour and alignment do not affect the height.
    return drawWrapped(nullptr, QRectF(0, 0, std::max<qreal>(width, 1), 0), text, font, QColor(),
                       Qt::AlignLeft, maxLines, lineSpacing);
}

void paintSpinner(QPainter& p, const QRectF& rect, const QColor& color, qreal stroke) {
    // One clock for all spinners keeps them in step and lets a repaint at any moment find the
    // right angle; a turn takes 1400 ms.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    const qreal t = qreal(clock.elapsed() % 1400) / 1400.0;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect.adjusted(stroke, stroke, -stroke, -stroke);
    QPen track(QColor(color.red(), color.green(), color.blue(), 50), stroke);
    p.setPen(track);
    p.drawEllipse(r);
    QPen arc(color, stroke);
    arc.setCapStyle(Qt::RoundCap);
    p.setPen(arc);
    // Angles are in sixteenths of a degree, counter-clockwise from three o'clock. The arc starts
    // at the top and turns clockwise: after 350 ms t is 0.25 and start is 0. The negative span
    // makes the arc 100 degrees clockwise from there.
    const int start = int(-t * 360 * 16) + 90 * 16;
    p.drawArc(r, start, -100 * 16);
    p.restore();
}

void paintShadow(QPainter& p, const QRectF& rect, qreal radius, const QColor& color, qreal blur,
                 qreal dy) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const int steps = 8;
    // Eight filled layers go from the largest to the smallest and add up towards the rect. For an
    // opaque colour the outermost has alpha 0.025 and the innermost 0.2. They cover the inside as
    // well, so whatever casts the shadow is drawn after it.
    for (int i = steps; i >= 1; --i) {
        const qreal grow = blur * i / steps;
        QColor c = color;
        c.setAlphaF(float(color.alphaF() / steps * 1.6 * (1.0 - qreal(i - 1) / steps)));
        p.setBrush(c);
        p.drawRoundedRect(rect.adjusted(-grow, -grow + dy, grow, grow + dy), radius + grow,
                          radius + grow);
    }
    p.restore();
}

// The ticker is a child of the widget and the timer a child of the ticker, so both go away with
// the widget. The timer stands still until setRunning(true).
Ticker::Ticker(QWidget* widget)
    : QObject(widget)
    , m_widget(widget)
    , m_timer(new QTimer(this)) {
    m_timer->setInterval(33);
    connect(m_timer, &QTimer::timeout, m_widget, [this] {
        if (m_widget->isVisible())
            m_widget->update();
    });
}

void Ticker::setRunning(bool running) {
    // Starting a running timer begins its interval anew, so calls closer together than 33 ms put
    // off the next repaint.
    if (running)
        m_timer->start();
    else
        m_timer->stop();
}

namespace {
qreal digitCell(const QFontMetricsF& fm) {
    qreal cell = 0;
    for (char d = '0'; d <= '9'; ++d)
        cell = std::max(cell, fm.horizontalAdvance(QLatin1Char(d)));
    return cell;
}
} // namespace

// Adds up characters singly, just as drawTabularLine advances, so the two agree on the width.
qreal tabularWidth(const QFont& font, const QString& text) {
    const QFontMetricsF fm(font);
    const qreal cell = digitCell(fm);
    qreal w = 0;
    for (const QChar ch : text)
        w += ch.isDigit() ? cell : fm.horizontalAdvance(ch);
    return w;
}

void drawTabularLine(QPainter& p, const QRectF& rect, const QString& text, const QFont& font,
                     const QColor& color, Qt::Alignment align) {
    const qreal width = tabularWidth(font, text);
    // Too wide for cells: drawLine takes over with the digits' natural widths and elides if
    // needed.
    if (width > rect.width()) {
        drawLine(p, rect, text, font, color, align);
        return;
    }
    const QFontMetricsF fm(font);
    const qreal cell = digitCell(fm);
    qreal x = rect.left();
    if (align & Qt::AlignRight)
        x = rect.right() - width;
    else if (align & Qt::AlignHCenter)
        x = rect.left() + (rect.width() - width) / 2;
    // drawText at a point expects the baseline: in a rect 20 high, a font of height 16 and ascent
    // 12 gets it 2 + 12 = 14 below the top.
    const qreal baseline = rect.top() + (rect.height() - fm.height()) / 2 + fm.ascent();
    p.save();
    p.setFont(font);
    p.setPen(color);
    for (const QChar ch : text) {
        const qreal advance = fm.horizontalAdvance(ch);
        if (ch.isDigit()) {
            // A narrow digit is centred in its cell: 5 wide in a cell of 8 moves in by 1.5.
            p.drawText(QPointF(x + (cell - advance) / 2, baseline), QString(ch));
            x += cell;
        } else {
            p.drawText(QPointF(x, baseline), QString(ch));
            x += advance;
        }
    }
    p.restore();
}

void paintCountBadge(QPainter& p, const QPointF& centre, int count, const QColor& fill,
                     const QColor& ring) {
    if (count < 1)
        return;
    const QString text = count > 99 ? QStringLiteral("99+") : QString::number(count);
    const QFont font = bodyFont(10.5, 800);
    const qreal h = 17;
    // Never narrower than high: a text 6 wide gives 15, raised to 17 and so a circle, while one 20
    // wide gives a pill of 29.
    const qreal w = std::max(h, textWidth(font, text) + 9);
    const QRectF box(centre.x() - w / 2, centre.y() - h / 2, w, h);
    p.setPen(QPen(ring, 2));
    p.setBrush(fill);
    p.drawRoundedRect(box, h / 2, h / 2);
    drawLine(p, box, text, font, Qt::white, Qt::AlignCenter);
}

} // namespace zo::ui
