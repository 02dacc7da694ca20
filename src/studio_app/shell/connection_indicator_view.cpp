/*
 * Shows the state of the connection as three chips in a row: grade, speed and stream quality. A
 * change in either the network monitor or the preferences leads to one refresh, which rebuilds the
 * whole indicator from both sources and hands each chip its text and colour. The chips keep only
 * what they were last given and paint from it.
 */
#include "shell/connection_indicator_view.h"

#include "prefs/studio_prefs.h"
#include "ui/kit/control.h"
#include "ui/kit/paint.h"
#include "ui/theme/fonts.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"

#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace zo {

namespace {

// A rounded label with a leading dot or icon, in one colour over a tint of it.
class Chip : public ui::Control {
public:
    // An icon of 0 means no icon. With tinted set, border, fill and text derive from the chip's
    // own colour; otherwise they come from the theme.
    Chip(QWidget* parent, bool dot, char16_t icon, bool tinted)
        : ui::Control(QAccessible::StaticText, parent)
        , m_dot(dot)
        , m_icon(icon)
        , m_tinted(tinted) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // An invalid colour is allowed and makes paintEvent use the theme's muted text colour. The
    // text decides the width, so the layout is told as well.
    void set(const QString& text, const QColor& color) {
        m_text = text;
        m_color = color;
        setAccessibleName(text);
        updateGeometry();
        update();
    }

    QSize sizeHint() const override {
        // Padding on both sides plus the text, then 15 for a dot or 21 for an icon. Text 40 wide
        // with a dot gives 20 + 40 + 15 = 75. paintEvent advances x by the same amounts, so keep
        // them in step.
        qreal w = 2 * kPad + ui::textWidth(font(), m_text);
        if (m_dot)
            w += 8 + 7;
        if (m_icon)
            w += 16 + 5;
        return QSize(int(std::ceil(w)), 30);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ui::Theme& t = theme();
        const QColor ink = m_color.isValid() ? m_color : t.colors.mutedText;
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (m_tinted) {
            p.setPen(QPen(ui::alpha(ink, 0.35), 1));
            p.setBrush(ui::alpha(ink, 0.14));
        } else {
            p.setPen(QPen(t.colors.line, 1));
            p.setBrush(t.colors.inset);
        }
        p.drawRoundedRect(r, 8, 8);
        qreal x = kPad;
        if (m_dot) {
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            p.drawEllipse(QRectF(x, (height() - 8) / 2.0, 8, 8));
            x += 8 + 7;
        }
        if (m_icon) {
            ui::paintIcon(p, QRectF(x, (height() - 16) / 2.0, 16, 16), m_icon, ink, 16);
            x += 16 + 5;
        }
        // The text box runs to the right edge, padding included, which leaves some slack for the
        // text. An untinted chip draws its text in the normal text colour even though its icon
        // uses the ink.
        ui::drawLine(p, QRectF(x, 0, width() - x, height()), m_text, font(),
                     m_tinted ? ink : t.colors.text);
    }

private:
    static constexpr qreal kPad = 10;
    // Hides QWidget::font() on purpose of use here: measuring and drawing both go through this one
    // font, so the width matches the text.
    QFont font() const { return ui::bodyFont(12.5, 600); }

    bool m_dot;
    char16_t m_icon;
    bool m_tinted;
    QString m_text;
    QColor m_color;
};

// Green for excellent and good, amber for fair, red for poor, grey while measuring.
QColor gradeColor(LinkGrade grade, const ui::Tokens& c) {
    switch (grade) {
    case LinkGrade::excellent:
    case LinkGrade::good:
        return c.success;
    case LinkGrade::fair:
        return c.warning;
    case LinkGrade::poor:
        return c.danger;
    case LinkGrade::unknown:
        // Leaves the switch for the muted colour below, which also covers a value outside the
        // enum.
        break;
    }
    return c.mutedText;
}

} // namespace

// Keeps pointers to the monitor and the preferences without owning them. A signal from either one
// makes refresh read both, so both must be alive whenever one of them can still signal. The chips
// are children of this widget and go with it.
ConnectionIndicatorView::ConnectionIndicatorView(NetworkMonitor& monitor, StudioPrefs& prefs,
                                                 QWidget* parent)
    : QWidget(parent)
    , m_monitor(&monitor)
    , m_prefs(&prefs)
    , m_grade(new Chip(this, true, 0, true))
    , m_speed(new Chip(this, false, ui::icon::wifi, false))
    , m_quality(new Chip(this, false, 0, false)) {
    setObjectName(QStringLiteral("ConnectionIndicator"));
    m_grade->setObjectName(QStringLiteral("LinkGrade"));
    m_speed->setObjectName(QStringLiteral("LinkSpeed"));
    m_quality->setObjectName(QStringLiteral("StreamQuality"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(m_grade);
    row->addWidget(m_speed);
    row->addWidget(m_quality);
    connect(m_monitor, &NetworkMonitor::changed, this, &ConnectionIndicatorView::refresh);
    connect(m_prefs, &StudioPrefs::changed, this, &ConnectionIndicatorView::refresh);
    // Fills the chips at once, since no change signal may come for a while.
    refresh();
}

void ConnectionIndicatorView::refresh() {
    m_indicator = connectionIndicator(*m_monitor, m_prefs->resolution());
    // The cast holds because the constructor puts nothing but Chip objects in these three members,
    // which the header knows only as QWidget. Any replacement must stay a Chip.
    static_cast<Chip*>(m_grade)->set(m_indicator.gradeText,
                                     gradeColor(m_indicator.grade, ui::Theme::of(this).colors));
    m_grade->setToolTip(m_indicator.tooltip);
    m_grade->setAccessibleDescription(m_indicator.tooltip);
    static_cast<Chip*>(m_speed)->set(m_indicator.speedText, {});
    static_cast<Chip*>(m_quality)->set(m_indicator.qualityText, {});
}

} // namespace zo
