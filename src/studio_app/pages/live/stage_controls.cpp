/*
 * Builds the controls that lie over the stage and fits them to the space they get. The bar moves
 * its switch pill between the button row and a row of its own as its width changes, and one width
 * test drives both the height it reports and the arrangement it makes. Presses go out through the
 * caller's callbacks, while the state to show comes in through setState, so the orientation label
 * does not change by itself after a choice. The cut notice paints its badge and texts and places
 * its button as one centred column.
 */
#include "stage_controls.h"

#include "studio/frame_check.h"

#include "ui/kit/buttons.h"
#include "ui/kit/feedback.h"
#include "ui/kit/inputs.h"
#include "ui/kit/paint.h"
#include "ui/theme/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace zo {

using namespace zo::ui;

namespace {

// Used both as the column's spacing and in heightForWidth, so the reported height matches what the
// layout needs.
constexpr int kRowGap = 8;

} // namespace

SButton* glassButton(const QString& text, char16_t icon, char16_t trailing, const QString& tooltip,
                     std::function<void()> action, QWidget* parent) {
    return new SButton({.label = text,
                        .kind = SButton::Kind::glass,
                        .icon = icon,
                        .height = 34,
                        .fontSize = 13,
                        .tooltip = tooltip,
                        .padding = 12,
                        .trailingIcon = trailing},
                       std::move(action), parent);
}

StageControlBar::StageControlBar(Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_actions(std::move(actions)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kRowGap);
    m_row = new QHBoxLayout;
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(8);
    column->addLayout(m_row);
    m_orientation = glassButton(
        QStringLiteral("9:16"), 0, icon::keyboard_arrow_down, QObject::tr("Formato"),
        [this] { openOrientationMenu(); }, this);
    m_row->addWidget(m_orientation);

    // The switch sits in a glass pill with its label.
    m_pill = new QWidget(this);
    m_pill->setObjectName(QStringLiteral("guidesPill"));
    m_pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* pillRow = new QHBoxLayout(m_pill);
    pillRow->setContentsMargins(12, 5, 10, 5);
    pillRow->setSpacing(8);
    auto* label = new QLabel(QObject::tr("Áreas seguras"), m_pill);
    label->setFont(bodyFont(13, 700));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(pal);
    pillRow->addWidget(label);
    m_guides = new SSwitch(
        true,
        [this](bool on) {
            if (m_actions.guides)
                m_actions.guides(on);
        },
        QObject::tr("Áreas seguras"), m_pill);
    pillRow->addWidget(m_guides);
    m_row->addWidget(m_pill);
    m_row->addStretch(1);
    m_fullScreen = glassButton(
        {}, icon::fullscreen, 0, QObject::tr("Pantalla completa"),
        [this] {
            if (m_actions.fullScreen)
                m_actions.fullScreen();
        },
        this);
    m_row->addWidget(m_fullScreen);
}

// Summed from the widgets' own size hints, not from the layouts, so the answer is the same in both
// arrangements and the bar cannot flip back and forth at the threshold. The pill sits between the
// two buttons, hence two gaps.
int StageControlBar::oneRowWidth() const {
    return m_orientation->sizeHint().width() + m_pill->sizeHint().width() +
           m_fullScreen->sizeHint().width() + 2 * m_row->spacing();
}

// Must use the same test as arrange. With a pill 34 high and buttons 34 high, a narrow bar asks
// for 34 + 8 + 34 = 76, a wide one for 34.
int StageControlBar::heightForWidth(int width) const {
    const int row = m_orientation->sizeHint().height();
    return width >= oneRowWidth() ? row : m_pill->sizeHint().height() + kRowGap + row;
}

QSize StageControlBar::sizeHint() const {
    return {oneRowWidth(), heightForWidth(oneRowWidth())};
}

void StageControlBar::resizeEvent(QResizeEvent* e) {
    arrange(width());
    QWidget::resizeEvent(e);
}

// Moves the pill only when the arrangement changes. m_twoRows starts false because the constructor
// builds the single row.
void StageControlBar::arrange(int width) {
    const bool twoRows = width < oneRowWidth();
    if (twoRows == m_twoRows)
        return;
    m_twoRows = twoRows;
    // The cast holds because the constructor installs a QVBoxLayout as the bar's own layout; m_row
    // is nested in it.
    auto* column = static_cast<QVBoxLayout*>(layout());
    if (twoRows) {
        // Taking a widget out of a layout neither deletes nor hides it, so the pill stays a child
        // of the bar and can be inserted elsewhere at once.
        m_row->removeWidget(m_pill);
        column->insertWidget(0, m_pill, 0, Qt::AlignLeft);
    } else {
        column->removeWidget(m_pill);
        // Index 1 puts the pill back after the orientation button and before the stretch that
        // pushes the full-screen button to the right.
        m_row->insertWidget(1, m_pill);
    }
}

void StageControlBar::setState(bool vertical, bool onAir, bool guides) {
    m_vertical = vertical;
    m_onAir = onAir;
    m_orientation->setLabel(vertical ? QStringLiteral("9:16") : QStringLiteral("16:9"));
    m_guides->setChecked(guides);
}

void StageControlBar::openOrientationMenu() {
    // On air the button still answers, with the reason, instead of opening the menu.
    if (m_onAir) {
        toast(this, onAirNotice);
        return;
    }
    auto* menu = new QMenu(this);
    // popup returns at once, so the menu has to outlive this function and frees itself when
    // closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto add = [&](const QString& text, bool vertical) {
        const bool current = vertical == m_vertical;
        QAction* a = menu->addAction(
            ui::glyphIcon(current ? icon::radio_button_checked : icon::radio_button_unchecked,
                          current ? Theme::of(this).colors.accent
                                  : Theme::of(this).colors.mutedText),
            text);
        a->setEnabled(!m_onAir);
        // vertical is captured by value because this runs after openOrientationMenu has returned.
        // The choice is only reported; m_vertical waits for setState.
        connect(a, &QAction::triggered, this, [this, vertical] {
            if (m_actions.orientation)
                m_actions.orientation(vertical);
        });
    };
    add(QObject::tr("9:16 · Vertical"), true);
    add(QObject::tr("16:9 · Horizontal"), false);
    // Opens upwards: the menu's bottom edge ends 4 above the button's top, since y = −height − 4
    // is measured from there.
    menu->popup(m_orientation->mapToGlobal(QPoint(0, -menu->sizeHint().height() - 4)));
}

void StageControlBar::paintEvent(QPaintEvent*) {
    // The switch's pill is painted here so that it is glass like the buttons.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side puts the 1-wide outline on pixel centres, so it stays sharp and
    // inside the pill's geometry.
    const QRectF r = QRectF(m_pill->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    const Tokens& c = Theme::of(this).colors;
    p.setPen(QPen(c.glassLine, 1));
    p.setBrush(c.glass);
    p.drawRoundedRect(r, 10, 10);
}

CutNoticeView::CutNoticeView(std::function<void()> understood, QWidget* parent)
    : QWidget(parent) {
    m_button = new SButton({.label = cutNotice(false).button}, std::move(understood), this);
}

void CutNoticeView::setForSexual(bool sexual) {
    if (sexual == m_sexual)
        return;
    m_sexual = sexual;
    // The repaint also moves the button, since the other text may wrap to a different height.
    update();
}

QString CutNoticeView::explanation() const {
    return cutNotice(m_sexual).text;
}

void CutNoticeView::resizeEvent(QResizeEvent*) {
    place();
}

// Adds up the same column as paintEvent: badge 64, gap 16, title 30, gap 8, text, gap 22, button.
// With a text 40 high, a button 40 high and a view 600 high, the total is 220, the top 190 and the
// button's y 370. A change to one sum has to be made in both.
void CutNoticeView::place() {
    const QSize hint = m_button->sizeHint();
    const qreal textW = std::min<qreal>(width() - 48, 360);
    const qreal textH = wrappedHeight(explanation(), bodyFont(14, 500), textW, 0, 1.3);
    const qreal total = 64 + 16 + 30 + 8 + textH + 22 + hint.height();
    const qreal top = (height() - total) / 2;
    m_button->setGeometry(int((width() - hint.width()) / 2), int(top + total - hint.height()),
                          hint.width(), hint.height());
}

void CutNoticeView::paintEvent(QPaintEvent*) {
    // A new text arrives without a resize, so the button is placed again here, before its height
    // is used below.
    place();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath veil;
    veil.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    p.fillPath(veil, QColor::fromRgba(picture::cutVeil));
    const Tokens& c = Theme::of(this).colors;
    const qreal textW = std::min<qreal>(width() - 48, 360);
    const QFont body = bodyFont(14, 500);
    const qreal textH = wrappedHeight(explanation(), body, textW, 0, 1.3);
    const qreal total = 64 + 16 + 30 + 8 + textH + 22 + m_button->height();
    qreal y = (height() - total) / 2;
    const QRectF badge((width() - 64) / 2.0, y, 64, 64);
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(c.danger, 0.18));
    p.drawEllipse(badge);
    paintIcon(p, badge, icon::block, c.danger, 36);
    y += 64 + 16;
    drawLine(p, QRectF(12, y, width() - 24, 30), cutNotice(m_sexual).title, titleFont(20, 800),
             c.text, Qt::AlignCenter);
    y += 30 + 8;
    drawWrapped(&p, QRectF((width() - textW) / 2, y, textW, textH), explanation(), body,
                c.mutedText, Qt::AlignHCenter, 0, 1.3);
}

} // namespace zo
