/*
 * Turns offer outcomes into theme inks, icon glyphs and tooltip texts, and builds the widgets that
 * the offers screens share. CounterCountdown reads its clock afresh for each text, colour and
 * paint, and its one-second timer runs only while follow() finds it visible with time left. The
 * tile and card builders return cards without a parent, which the caller has to place.
 * answerAttempt and applyRows wrap an action with what must surround it: a lifetime check and a
 * notice, or a single layout of the view.
 */
#include "offer_widgets.h"

#include "offers/offer_list_model.h"

#include "ui/kit/paint.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QVBoxLayout>

namespace zo::offerui {

using ui::Tokens;

// The ink names a theme token rather than a fixed colour, so the same result fits whichever theme
// is painted. Accent leaves the switch and shares the final return, which also catches a value
// outside the enum.
ui::Ink toneInk(offers::Tone tone) {
    switch (tone) {
    case offers::Tone::success:
        return &Tokens::success;
    case offers::Tone::danger:
        return &Tokens::danger;
    case offers::Tone::warning:
        return &Tokens::warning;
    case offers::Tone::accent:
        break;
    }
    return &Tokens::accent;
}

char16_t iconOf(offers::OutcomeIcon icon) {
    switch (icon) {
    case offers::OutcomeIcon::check:
        return ui::icon::check;
    case offers::OutcomeIcon::bag:
        return ui::icon::shopping_bag;
    case offers::OutcomeIcon::conversation:
        return ui::icon::forum;
    case offers::OutcomeIcon::cancel:
        return ui::icon::cancel;
    case offers::OutcomeIcon::timerOff:
        return ui::icon::timer_off;
    case offers::OutcomeIcon::doNotDisturb:
        return ui::icon::do_not_disturb;
    case offers::OutcomeIcon::clock:
        break;
    }
    return ui::icon::schedule;
}

// An automated offer gets the settings icon whatever its outcome is; outcomeOf is not even asked
// for it.
char16_t outcomeIconOf(const StudioOffer& offer) {
    return offer.automated ? ui::icon::settings : iconOf(offers::outcomeOf(offer).icon);
}

QString outcomeTooltip(const StudioOffer& offer) {
    const offers::Outcome o = offers::outcomeOf(offer);
    return o.title + QStringLiteral(". ") + o.text;
}

CounterCountdown::CounterCountdown(QDateTime end, qreal size, QString label, QWidget* parent)
    : ui::Control(QAccessible::StaticText, parent)
    , m_end(std::move(end))
    , m_size(size)
    , m_label(std::move(label))
    , m_now([] { return QDateTime::currentDateTime(); }) {
    m_timer.setInterval(1000);
    // Repaint comes before follow(): on the tick where the time runs out, the ended text is still
    // requested before the timer stops.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        update();
        follow();
    });
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

// A later end can revive a countdown that had already run out, because follow() starts the stopped
// timer again if the widget is visible.
void CounterCountdown::setEnd(const QDateTime& end) {
    if (end == m_end)
        return;
    m_end = end;
    update();
    follow();
}

void CounterCountdown::setClock(std::function<QDateTime()> now) {
    m_now = std::move(now);
    update();
}

qint64 CounterCountdown::left() const {
    return offers::secondsLeft(m_end, m_now());
}

// True from 59 seconds down to 1. At 60 the accent colour still holds, and at 0 the countdown
// counts as ended, not urgent.
bool CounterCountdown::urgent() const {
    const qint64 s = left();
    return s >= 1 && s < 60;
}

QString CounterCountdown::text() const {
    const qint64 s = left();
    if (s < 1)
        return tr("Venció");
    const QString clock = ui::minutesClock(s);
    return m_label.isEmpty() ? clock : m_label + QLatin1Char(' ') + clock;
}

// Starts or stops the timer to match the present state, so it can be called after any change. A
// running timer is left alone, since start() would begin its second anew and delay the next tick.
void CounterCountdown::follow() {
    if (isVisible() && left() >= 1) {
        if (!m_timer.isActive())
            m_timer.start();
    } else {
        m_timer.stop();
    }
}

void CounterCountdown::showEvent(QShowEvent* e) {
    ui::Control::showEvent(e);
    follow();
}

// Stops the timer directly instead of asking follow(): a window that is minimised sends a hide
// event while isVisible() can still be true.
void CounterCountdown::hideEvent(QHideEvent* e) {
    ui::Control::hideEvent(e);
    m_timer.stop();
}

// Measured with "00:00" instead of the current text, so the width stays the same as the seconds
// pass. At size 13 that is 16 for the icon, 6 for the gap, the text's width and 2 spare, with a
// height of 20.
QSize CounterCountdown::sizeHint() const {
    const QFont f = ui::bodyFont(m_size, 700);
    const QString widest =
        m_label.isEmpty() ? QStringLiteral("00:00") : m_label + QStringLiteral(" 00:00");
    return {int(m_size * 1.25) + 6 + int(ui::tabularWidth(f, widest)) + 2, int(m_size * 1.6)};
}

void CounterCountdown::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ui::Theme& t = theme();
    const bool over = left() < 1;
    const QColor color =
        over ? t.colors.mutedText : (urgent() ? t.colors.warning : t.colors.accent);
    const qreal icon = m_size * 1.25;
    ui::paintIcon(p, QRectF(0, (height() - icon) / 2, icon, icon),
                  over ? ui::icon::timer_off : ui::icon::timer, color, icon);
    ui::drawTabularLine(p, QRectF(icon + 4, 0, width() - icon - 4, height()), text(),
                        ui::bodyFont(m_size, 700), color);
}

QWidget* offerOptionTile(const OptionTile& tile) {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(
        new ui::SText({.text = tile.title, .size = 12.5, .weight = 700, .color = tile.color}));
    if (!tile.subtitle.isEmpty())
        texts->addWidget(
            new ui::SText({.text = tile.subtitle, .size = 12, .color = &Tokens::mutedText}));
    row->addLayout(texts, 1);
    if (tile.selected)
        row->addWidget(new ui::IconBadge(ui::icon::check, tile.color, 18));
    ui::CardOptions options;
    options.padding = 10;
    options.selected = tile.selected;
    options.border = tile.selected ? std::optional<ui::Ink>(tile.color) : std::nullopt;
    options.onTap = tile.action;
    options.name = tile.title;
    auto* card = new ui::Card(content, options);
    card->setFixedHeight(int(tile.height));
    // A tile without an action gets no tap handler from the options above, so dimming and the
    // tooltip are what tell the user why nothing happens.
    if (!tile.action) {
        auto* dim = new QGraphicsOpacityEffect(card);
        dim->setOpacity(0.42);
        card->setGraphicsEffect(dim);
        card->setToolTip(tile.disabledReason);
    }
    return card;
}

AmountField::AmountField(const QString& prefix, const QString& hint, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    if (!prefix.isEmpty())
        row->addWidget(new ui::SText({.text = prefix + QLatin1Char(' '),
                                      .size = 15,
                                      .weight = 700,
                                      .color = &Tokens::mutedText}));
    m_edit = new QLineEdit;
    m_edit->setPlaceholderText(hint);
    m_edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_edit->setMinimumHeight(40);
    row->addWidget(m_edit, 1);
    m_suffix = new ui::SText({.size = 13.5, .weight = 700, .color = &Tokens::mutedText});
    row->addWidget(m_suffix);
    m_suffix->hide();
    // textEdited reports only the user's typing. Filling the field with setText() therefore does
    // not emit edited(), and a listener may write to the field without calling itself.
    connect(m_edit, &QLineEdit::textEdited, this, &AmountField::edited);
    connect(m_edit, &QLineEdit::returnPressed, this, &AmountField::submitted);
    setFocusProxy(m_edit);
}

QString AmountField::text() const {
    return m_edit->text();
}

void AmountField::setSuffix(const QString& suffix, ui::Ink color) {
    Q_UNUSED(color);
    m_suffix->setText(suffix);
    m_suffix->setVisible(!suffix.isEmpty());
}

QWidget* figureCard(const QString& value, const QString& label, const QString& caption,
                    qreal valueSize) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(new ui::SText(
        {.text = value, .size = valueSize, .weight = 800, .title = true, .tabular = true}));
    column->addWidget(
        new ui::SText({.text = label, .size = 12, .color = &Tokens::mutedText, .wrap = true}));
    if (!caption.isEmpty())
        column->addWidget(new ui::SText(
            {.text = caption, .size = 11.5, .color = &Tokens::faintText, .wrap = true}));
    // The stretch takes the spare height, so the texts stay at the top when the card is taller
    // than they need.
    column->addStretch(1);
    ui::CardOptions options;
    options.padding = 12;
    options.color = ui::Ink(&Tokens::inset);
    return new ui::Card(content, options);
}

// The operation and the notice are taken by value so that they live in the coroutine's frame while
// it is suspended. The context may be destroyed meanwhile: the result is then still returned, but
// no notice is shown. An exception from the operation ends here as false and does not reach the
// caller.
QCoro::Task<bool> answerAttempt(QWidget* context, ui::Operation operation, QString done) {
    QPointer<QWidget> guard(context);
    std::exception_ptr failure;
    try {
        co_await operation();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return !failure;
    if (!failure) {
        if (!done.isEmpty())
            ui::toast(guard, done);
        co_return true;
    }
    ui::toast(guard, offers::offerError(ui::KitScope::of(guard).describe(failure)), true);
    co_return false;
}

// Changes that only touch the data of existing rows leave `moved` false and skip the layout. The
// handlers write to a local variable, so they have to be disconnected before this function
// returns.
void applyRows(OfferListModel& model, QListView& view, const QList<StudioOffer>& offers) {
    bool moved = false;
    const auto mark = [&moved] { moved = true; };
    const QMetaObject::Connection inserted =
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, mark);
    const QMetaObject::Connection removed =
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, mark);
    const QMetaObject::Connection reset =
        QObject::connect(&model, &QAbstractItemModel::modelReset, mark);
    model.apply(offers);
    QObject::disconnect(inserted);
    QObject::disconnect(removed);
    QObject::disconnect(reset);
    if (moved)
        view.doItemsLayout();
}

// Widgets are deleted at once, not through deleteLater(). A handler of a widget inside the layout
// must therefore not call this directly, but leave it to a later turn of the event loop.
void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        // A nested layout is its own item.
        if (QLayout* l = item->layout()) {
            clearLayout(l);
            delete l;
            continue;
        }
        delete item->widget();
        delete item;
    }
}

} // namespace zo::offerui
