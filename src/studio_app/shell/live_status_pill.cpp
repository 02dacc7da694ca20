/*
 * Paints a live status as a rounded pill and keeps it current. Built on a controller, the pill
 * recomputes its status through refresh at every changed signal; built on a given status, it has
 * no controller and connects nothing. Both routes end in setStatus, which chooses between doing
 * nothing, repainting, and also asking the layout for a new size. sizeHint and paintEvent use the
 * same paddings and fonts, so spacing changed in one must be changed in the other.
 */
#include "shell/live_status_pill.h"

#include "studio/studio_controller.h"
#include "ui/kit/paint.h"
#include "ui/theme/fonts.h"
#include "ui/theme/theme.h"

#include <QPainter>

#include <cmath>

namespace zo {

namespace {
constexpr qreal kHeight = 40;
constexpr qreal kPad = 16;
constexpr qreal kDot = 9;
constexpr qreal kGap = 9;

QFont labelFont() {
    return ui::bodyFont(14, 700);
}
QFont clockFont() {
    return ui::bodyFont(14, 600);
}
} // namespace

LiveStatusPill::LiveStatusPill(StudioController& studio, QWidget* parent)
    : ui::Control(QAccessible::StaticText, parent)
    , m_studio(&studio) {
    setObjectName(QStringLiteral("LiveStatusPill"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_studio, &StudioController::changed, this, &LiveStatusPill::refresh);
    refresh();
}

LiveStatusPill::LiveStatusPill(LiveStatus status, QWidget* parent)
    : ui::Control(QAccessible::StaticText, parent) {
    setObjectName(QStringLiteral("LiveStatusPill"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setStatus(std::move(status));
}

void LiveStatusPill::refresh() {
    setStatus(liveStatus(*m_studio));
}

void LiveStatusPill::setStatus(LiveStatus status) {
    // The name is still empty on the first call, so a first status equal to the default one is not
    // skipped and still gets its accessible name.
    if (status == m_status && !accessibleName().isEmpty())
        return;
    // A clock going from 00:01:05 to 00:01:06 only repaints; a new label, or a clock appearing or
    // going away, changes the width.
    const bool resized =
        status.label != m_status.label || bool(status.clock) != bool(m_status.clock);
    m_status = std::move(status);
    setAccessibleName(accessibleText());
    if (resized)
        updateGeometry();
    update();
}

QString LiveStatusPill::accessibleText() const {
    return m_status.clock ? m_status.label + QLatin1Char(' ') + *m_status.clock : m_status.label;
}

QSize LiveStatusPill::sizeHint() const {
    qreal w = 2 * kPad + ui::textWidth(labelFont(), m_status.label);
    // On air with a clock the width is 32 for the paddings, 18 for dot and gap, 14 before the
    // clock, plus both text widths, rounded up.
    if (m_status.tone == LiveStatus::Tone::onAir) {
        w += kDot + kGap;
        // Wide enough for any time, so the pill does not move as the seconds change.
        if (m_status.clock)
            w += 14 + ui::textWidth(clockFont(), QStringLiteral("00:00:00"));
    }
    return QSize(int(std::ceil(w)), int(kHeight));
}

void LiveStatusPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ui::Theme& t = theme();
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = r.height() / 2;
    qreal x = kPad;
    switch (m_status.tone) {
    case LiveStatus::Tone::onAir: {
        p.setPen(QPen(t.colors.dangerLine, 1));
        p.setBrush(t.colors.liveFill);
        p.drawRoundedRect(r, radius, radius);
        p.setPen(Qt::NoPen);
        p.setBrush(ui::alpha(t.colors.live, 0.3));
        // A translucent halo 15 wide, centred on the 9 wide dot: it reaches 3 beyond the dot on
        // each side and is drawn first so that the dot lies on top.
        p.drawEllipse(QRectF(x - 3, (height() - kDot) / 2 - 3, kDot + 6, kDot + 6));
        p.setBrush(t.colors.live);
        p.drawEllipse(QRectF(x, (height() - kDot) / 2, kDot, kDot));
        x += kDot + kGap;
        const qreal lw = ui::textWidth(labelFont(), m_status.label);
        ui::drawLine(p, QRectF(x, 0, lw + 1, height()), m_status.label, labelFont(),
                     t.colors.onPrimary);
        x += lw + 14;
        if (m_status.clock)
            ui::drawLine(p, QRectF(x, 0, width() - x - kPad + 2, height()), *m_status.clock,
                         clockFont(), t.colors.liveText);
        break;
    }
    case LiveStatus::Tone::working:
    case LiveStatus::Tone::cut:
        p.setPen(Qt::NoPen);
        p.setBrush(m_status.tone == LiveStatus::Tone::cut ? t.colors.danger : t.colors.primary);
        p.drawRoundedRect(r, radius, radius);
        ui::drawLine(p, r, m_status.label, labelFont(), t.colors.onPrimary, Qt::AlignCenter);
        break;
    }
}

} // namespace zo
