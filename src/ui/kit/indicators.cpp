/*
 * Paints small indicators that report progress or a level and take no input here: a spinner, a row
 * of level bars and a thin filled bar. Setters store the new value and ask for a repaint only when
 * something visible or stored has changed. Painting then works out the geometry and theme colours
 * afresh from the stored values. The same stored values feed the accessible text, so what is drawn
 * and what is announced share one source.
 */
#include "ui/kit/indicators.h"

#include "ui/format/format.h"
#include "ui/kit/paint.h"

#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace zo::ui {

Spinner::Spinner(qreal size, Ink color, QWidget* parent)
    : Control(QAccessible::Animation, parent)
    , m_size(size)
    , m_color(color)
    , m_ticker(new Ticker(this)) {
    setFixedSize(int(size), int(size));
    setAccessibleName(QObject::tr("Cargando"));
    m_ticker->setRunning(true);
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The stroke is a tenth of the size but at least 2: size 28 gives 2.8, size 16 gives 2.
    paintSpinner(p, QRectF(rect()), m_color.resolve(theme()), std::max<qreal>(2, m_size / 10));
}

Loading::Loading(QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    // Equal stretches on both sides keep the spinner centred horizontally.
    layout->addStretch();
    layout->addWidget(new Spinner(28, &Tokens::primary, this));
    layout->addStretch();
}

LevelBars::LevelBars(Options options, QWidget* parent)
    : Control(QAccessible::ProgressBar, parent)
    , m_options(options) {
    setAccessibleName(QObject::tr("Nivel"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Repaints only when the number of lit bars changes. With 10 bars, going from 0.50 to 0.52 still
// lights 5, so nothing is redrawn. The exact level is stored even then, because accessibleValue()
// reports it.
void LevelBars::setLevel(qreal level) {
    if (litCount(level, m_options.count) == litCount(m_options.level, m_options.count)) {
        m_options.level = level;
        return;
    }
    m_options.level = level;
    update();
}

void LevelBars::setMuted(bool muted) {
    if (muted == m_options.muted)
        return;
    m_options.muted = muted;
    update();
}

QString LevelBars::accessibleValue() const {
    return m_options.muted ? QObject::tr("Silenciado")
                           : percent(std::clamp(m_options.level, 0.0, 1.0), 0);
}

// The finite check comes first, since rounding NaN or infinity to an integer has no defined
// result; both light nothing. Clamping after rounding keeps out-of-range levels within the row:
// 1.3 with 10 bars rounds to 13 and lights 10.
int LevelBars::litCount(qreal level, int count) {
    if (!std::isfinite(level))
        return 0;
    return std::clamp(int(std::lround(level * count)), 0, count);
}

// The colour follows the bar's position, not the overall level. Red is tested before amber because
// a red index passes the amber test too. With 10 lit bars the limits are 8.5 and 6.8, so index 9
// is red, 7 and 8 are amber, and 0 to 6 are green.
LevelBars::Bar LevelBars::barAt(int index, int count, int lit, bool muted) {
    if (muted || index >= lit)
        return Bar::off;
    if (index >= 0.85 * count)
        return Bar::red;
    if (index >= 0.68 * count)
        return Bar::amber;
    return Bar::green;
}

QSize LevelBars::sizeHint() const {
    // Gaps lie only between bars, so 10 bars 4 wide with a gap of 2 need 40 + 18 = 58. The max
    // keeps a count of zero from adding a negative gap.
    const qreal w =
        m_options.count * m_options.barWidth + std::max(0, m_options.count - 1) * m_options.gap;
    return QSize(int(std::ceil(w)), int(std::ceil(m_options.height)));
}

void LevelBars::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& t = theme();
    const int lit = litCount(m_options.level, m_options.count);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < m_options.count; ++i) {
        QColor c;
        switch (barAt(i, m_options.count, lit, m_options.muted)) {
        case Bar::off:
            c = t.colors.switchOff;
            break;
        case Bar::green:
            c = t.colors.success;
            break;
        case Bar::amber:
            c = t.colors.warning;
            break;
        case Bar::red:
            c = t.colors.danger;
            break;
        }
        p.setBrush(c);
        const qreal x = i * (m_options.barWidth + m_options.gap);
        p.drawRoundedRect(QRectF(x, 0, m_options.barWidth, height()), m_options.barWidth / 2,
                          m_options.barWidth / 2);
    }
}

ThinBar::ThinBar(qreal value, Ink color, qreal height, QWidget* parent)
    : Control(QAccessible::ProgressBar, parent)
    , m_value(value)
    , m_color(color)
    , m_height(height) {
    setFixedHeight(int(height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ThinBar::setValue(qreal value) {
    if (value == m_value)
        return;
    m_value = value;
    update();
}

QString ThinBar::accessibleValue() const {
    return percent(std::clamp(m_value, 0.0, 1.0), 0);
}

void ThinBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal r = height() / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(theme().colors.switchOff);
    p.drawRoundedRect(QRectF(rect()), r, r);
    // NaN would pass through clamp unchanged, so a value that isn't finite is drawn as empty.
    const qreal v = std::isfinite(m_value) ? std::clamp(m_value, 0.0, 1.0) : 0.0;
    if (v > 0) {
        p.setBrush(m_color.resolve(theme()));
        // The fill is never narrower than the bar is high, so its round ends keep their shape. At
        // 200 by 6, a value of 0.01 would be 2 wide and is drawn 6 wide; zero draws no fill.
        p.drawRoundedRect(QRectF(0, 0, std::max(height() + 0.0, width() * v), height()), r, r);
    }
}

} // namespace zo::ui
