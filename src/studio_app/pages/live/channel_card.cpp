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
    , icon_(icon)
    , actions_(std::move(actions)) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(12, 10, 12, 10);
    col->setSpacing(8);

    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new IconBadge(icon_, &Tokens::accent, 28, this));
    name_ = new SText({.text = QString(), .size = 13.5, .weight = 700}, this);
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    head->addWidget(name_, 1);
    if (actions_.toggleExpanded) {
        expand_ = new IconButton(icon::expand_more, QStringLiteral("Achicar el mezclador"),
                                 actions_.toggleExpanded, {.size = 28}, this);
        head->addWidget(expand_);
    }
    col->addLayout(head);

    meterRow_ = new QWidget(this);
    auto* meter = new QHBoxLayout(meterRow_);
    meter->setContentsMargins(0, 0, 0, 0);
    meter->setSpacing(8);
    barsHost_ = new QWidget(meterRow_);
    barsHost_->setFixedHeight(12);
    barsHost_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    barsHost_->installEventFilter(this);
    meter->addWidget(barsHost_, 1);
    db_ = new SText({.text = QString(),
                     .size = 12.5,
                     .weight = 700,
                     .color = &Tokens::mutedText,
                     .align = Qt::AlignRight | Qt::AlignVCenter,
                     .tabular = true},
                    meterRow_);
    db_->setFixedWidth(46);
    meter->addWidget(db_);
    col->addWidget(meterRow_);

    offRow_ = new QWidget(this);
    auto* off = new QHBoxLayout(offRow_);
    off->setContentsMargins(0, 0, 0, 0);
    off->setSpacing(8);
    // Two lines beside "Activar" on a narrow card rather than an ellipsis.
    auto* offText = new SText(
        {.text = offLine, .size = 12.5, .color = &Tokens::mutedText, .wrap = true, .maxLines = 2},
        offRow_);
    QSizePolicy offPolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    offPolicy.setHeightForWidth(true);
    offText->setSizePolicy(offPolicy);
    off->addWidget(offText, 1);
    activate_ = new MiniButton(QStringLiteral("Activar"), actions_.activate, SButton::Kind::soft, 0,
                               offRow_);
    off->addWidget(activate_);
    col->addWidget(offRow_);

    controls_ = new QWidget(this);
    auto* row = new QHBoxLayout(controls_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    mute_ = new IconButton(icon::volume_up, QStringLiteral("Silenciar"), actions_.toggleMute,
                           {.size = 32}, controls_);
    row->addWidget(mute_);
    slider_ = new StudioSlider(
        kMinDb, kMaxDb, 0,
        [this](int v) {
            if (actions_.setDb)
                actions_.setDb(double(v));
        },
        QStringLiteral("Nivel"), controls_);
    row->addWidget(slider_, 1);
    settings_ = new IconButton(icon::settings, QStringLiteral("Ajustes"), actions_.settings,
                               {.size = 32}, controls_);
    row->addWidget(settings_);
    more_ = new IconButton(
        icon::more_horiz, QStringLiteral("Más"),
        [this] {
            QMenu* m = menu();
            m->popup(more_->mapToGlobal(QPoint(0, more_->height() + 4)));
        },
        {.size = 32}, controls_);
    row->addWidget(more_);
    col->addWidget(controls_);
    setState(state_);
}

QMenu* ChannelCard::menu() const {
    auto* m = new QMenu(const_cast<ChannelCard*>(this));
    m->setAttribute(Qt::WA_DeleteOnClose);
    if (actions_.fillMenu)
        actions_.fillMenu(m);
    return m;
}

void ChannelCard::setState(const State& s) {
    const bool first = name_->text().isEmpty();
    if (!first && s == state_)
        return;
    state_ = s;
    name_->setText(s.name);
    meterRow_->setVisible(s.capturing);
    offRow_->setVisible(!s.capturing);
    db_->setText(dbLabel(s.db));
    controls_->setVisible(s.expanded);
    {
        const QSignalBlocker block(slider_);
        slider_->setValue(std::clamp(int(std::lround(s.db)), kMinDb, kMaxDb));
    }
    // Muted: a red volume-off icon, and the button turns the sound back on.
    mute_->setAction(s.hasTrack ? actions_.toggleMute : std::function<void()>{});
    mute_->setIcon(s.muted ? icon::volume_off : icon::volume_up,
                   s.muted ? Ink(&Tokens::danger) : Ink(&Tokens::mutedText));
    mute_->setTip(s.muted ? QStringLiteral("Activar") : QStringLiteral("Silenciar"));
    if (expand_) {
        expand_->setTip(s.expanded ? QStringLiteral("Achicar el mezclador")
                                   : QStringLiteral("Agrandar el mezclador"));
        expand_->setIcon(s.expanded ? icon::expand_more : icon::expand_less);
    }
    if (bars_)
        bars_->setMuted(s.muted);
    update();
}

void ChannelCard::setLevel(double level) {
    level_ = level;
    if (bars_)
        bars_->setLevel(level);
}

void ChannelCard::resizeEvent(QResizeEvent*) {
    rebuildBars();
}

bool ChannelCard::eventFilter(QObject* o, QEvent* e) {
    // As many bars as fit the meter's width.
    if (o == barsHost_ && e->type() == QEvent::Resize)
        rebuildBars();
    return QWidget::eventFilter(o, e);
}

void ChannelCard::rebuildBars() {
    const int count = stage::levelBarCount(barsHost_->width());
    if (bars_ && bars_->property("count").toInt() == count) {
        bars_->setGeometry(0, 0, barsHost_->width(), 12);
        return;
    }
    delete bars_;
    bars_ = new LevelBars({.level = level_,
                           .count = count,
                           .barWidth = 4,
                           .height = 12,
                           .gap = 2,
                           .muted = state_.muted},
                          barsHost_);
    bars_->setProperty("count", count);
    bars_->setGeometry(0, 0, barsHost_->width(), 12);
    bars_->show();
}

void ChannelCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Theme::of(this).card().paint(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace zo
