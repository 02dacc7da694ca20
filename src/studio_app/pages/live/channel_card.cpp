/*
 * Shows one audio channel of the mixer: a name, a level meter or an "off" line, and a row of
 * controls. The owner feeds it through setState() and, for the meter, setLevel(). Clicks go out
 * through the callbacks in Actions and do not touch m_state, so their effect shows once the owner
 * answers with a new state. The meter's bars are made to fit the width and are replaced when that
 * width calls for another number of them.
 */
#include "channel_card.h"

#include "live_texts.h"
#include "stage_geometry.h"

#include "ui/kit/badges.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icon_buttons.h"
#include "ui/kit/indicators.h"
#include "ui/kit/inputs.h"
#include "ui/kit/layout.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zo {

using namespace zo::ui;

ChannelCard::ChannelCard(char16_t icon, Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_actions(std::move(actions)) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(12, 10, 12, 10);
    col->setSpacing(8);

    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new IconBadge(m_icon, &Tokens::accent, 28, this));
    m_name = new SText({.text = QString(), .size = 13.5, .weight = 700}, this);
    // Ignoring the text's own width keeps a long device name from widening the card; it takes the
    // room the other parts leave.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    head->addWidget(m_name, 1);
    // Without this callback no button is created, and setState() checks m_expand for that case.
    if (m_actions.toggleExpanded) {
        m_expand = new IconButton(icon::expand_more, QObject::tr("Achicar el mezclador"),
                                  m_actions.toggleExpanded, {.size = 28}, this);
        head->addWidget(m_expand);
    }
    col->addLayout(head);

    m_meterRow = new QWidget(this);
    auto* meter = new QHBoxLayout(m_meterRow);
    meter->setContentsMargins(0, 0, 0, 0);
    meter->setSpacing(8);
    m_barsHost = new QWidget(m_meterRow);
    m_barsHost->setFixedHeight(12);
    m_barsHost->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The layout may size the meter's host at another moment than the card itself, for example
    // when the row becomes visible, so its resize events are watched too.
    m_barsHost->installEventFilter(this);
    meter->addWidget(m_barsHost, 1);
    m_db = new SText({.text = QString(),
                      .size = 12.5,
                      .weight = 700,
                      .color = &Tokens::mutedText,
                      .align = Qt::AlignRight | Qt::AlignVCenter,
                      .tabular = true},
                     m_meterRow);
    // A fixed width keeps the meter from shifting as the number gains or loses digits.
    m_db->setFixedWidth(46);
    meter->addWidget(m_db);
    col->addWidget(m_meterRow);

    m_offRow = new QWidget(this);
    auto* off = new QHBoxLayout(m_offRow);
    off->setContentsMargins(0, 0, 0, 0);
    off->setSpacing(8);
    // Two lines beside "Activar" on a narrow card rather than an ellipsis.
    auto* offText = new SText(
        {.text = offLine, .size = 12.5, .color = &Tokens::mutedText, .wrap = true, .maxLines = 2},
        m_offRow);
    QSizePolicy offPolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A newly built policy has this flag off, and without it the layout would not give a wrapped
    // text the height of its second line.
    offPolicy.setHeightForWidth(true);
    offText->setSizePolicy(offPolicy);
    off->addWidget(offText, 1);
    m_activate = new MiniButton(QObject::tr("Activar"), m_actions.activate, SButton::Kind::soft, 0,
                                m_offRow);
    off->addWidget(m_activate);
    col->addWidget(m_offRow);

    m_controls = new QWidget(this);
    auto* row = new QHBoxLayout(m_controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_mute = new IconButton(icon::volume_up, QObject::tr("Silenciar"), m_actions.toggleMute,
                            {.size = 32}, m_controls);
    row->addWidget(m_mute);
    m_slider = new StudioSlider(
        kMinDb, kMaxDb, 0,
        [this](int v) {
            // The slider moves in whole decibels, so the owner receives values such as -18.0 from
            // it.
            if (m_actions.setDb)
                m_actions.setDb(double(v));
        },
        QObject::tr("Nivel"), m_controls);
    row->addWidget(m_slider, 1);
    m_settings = new IconButton(icon::settings, QObject::tr("Ajustes"), m_actions.settings,
                                {.size = 32}, m_controls);
    row->addWidget(m_settings);
    m_more = new IconButton(
        icon::more_horiz, QObject::tr("Más"),
        [this] {
            // Opens just below the button. popup() returns at once, so the menu lives on the heap
            // and removes itself when closed.
            QMenu* m = menu();
            m->popup(m_more->mapToGlobal(QPoint(0, m_more->height() + 4)));
        },
        {.size = 32}, m_controls);
    row->addWidget(m_more);
    col->addWidget(m_controls);
    // Applies the starting state to the new widgets; the name is still empty here, which gets the
    // call past the equality check.
    setState(m_state);
}

// Builds a new menu at every call, filled by the owner. It is deleted on closing, so a caller
// should not keep the pointer after that.
QMenu* ChannelCard::menu() const {
    auto* m = new QMenu(const_cast<ChannelCard*>(this));
    m->setAttribute(Qt::WA_DeleteOnClose);
    if (m_actions.fillMenu)
        m_actions.fillMenu(m);
    return m;
}

void ChannelCard::setState(const State& s) {
    // An empty name marks a card that has not been filled yet; such a card is updated even when
    // the new state equals m_state.
    const bool first = m_name->text().isEmpty();
    if (!first && s == m_state)
        return;
    m_state = s;
    m_name->setText(s.name);
    m_meterRow->setVisible(s.capturing);
    m_offRow->setVisible(!s.capturing);
    m_db->setText(dbLabel(s.db));
    m_controls->setVisible(s.expanded);
    {
        // Keeps the slider's signals quiet, so a value coming from the state is not sent back as a
        // user's change. A level of -17.6 puts the slider at -18 while the label still gets -17.6,
        // and an echo would overwrite the finer value.
        const QSignalBlocker block(m_slider);
        m_slider->setValue(std::clamp(int(std::lround(s.db)), kMinDb, kMaxDb));
    }
    // Muted: a red volume-off icon, and the button turns the sound back on.
    m_mute->setAction(s.hasTrack ? m_actions.toggleMute : std::function<void()>{});
    m_mute->setIcon(s.muted ? icon::volume_off : icon::volume_up,
                    s.muted ? Ink(&Tokens::danger) : Ink(&Tokens::mutedText));
    m_mute->setTip(s.muted ? QObject::tr("Activar") : QObject::tr("Silenciar"));
    if (m_expand) {
        m_expand->setTip(s.expanded ? QObject::tr("Achicar el mezclador")
                                    : QObject::tr("Agrandar el mezclador"));
        m_expand->setIcon(s.expanded ? icon::expand_more : icon::expand_less);
    }
    // The bars appear with the first resize; until then rebuildBars() will pick up the muted flag
    // from m_state.
    if (m_bars)
        m_bars->setMuted(s.muted);
    update();
}

void ChannelCard::setLevel(double level) {
    // Remembered so that bars created later start at the current level instead of at zero.
    m_level = level;
    if (m_bars)
        m_bars->setLevel(level);
}

void ChannelCard::resizeEvent(QResizeEvent*) {
    rebuildBars();
}

bool ChannelCard::eventFilter(QObject* o, QEvent* e) {
    // As many bars as fit the meter's width.
    if (o == m_barsHost && e->type() == QEvent::Resize)
        rebuildBars();
    // The event is only observed; the host still handles it as usual.
    return QWidget::eventFilter(o, e);
}

// Keeps the existing bars when their number still fits and only adjusts the geometry. The number
// is stored on the widget as the "count" property for that comparison.
void ChannelCard::rebuildBars() {
    const int count = stage::levelBarCount(m_barsHost->width());
    if (m_bars && m_bars->property("count").toInt() == count) {
        m_bars->setGeometry(0, 0, m_barsHost->width(), 12);
        return;
    }
    delete m_bars;
    m_bars = new LevelBars({.level = m_level,
                            .count = count,
                            .barWidth = 4,
                            .height = 12,
                            .gap = 2,
                            .muted = m_state.muted},
                           m_barsHost);
    m_bars->setProperty("count", count);
    m_bars->setGeometry(0, 0, m_barsHost->width(), 12);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    m_bars->show();
}

void ChannelCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset keeps an outline drawn along the edge inside the widget.
    Theme::of(this).card().paint(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace zo
