/*
 * Implements the studio's input controls: dropdown, search field, switch, toggle row, tabs,
 * segmented choice and slider. Apart from the search field and the slider, which forward their Qt
 * change signals, user input goes through an activation or choose step that updates the state,
 * repaints and then runs the callback, while the plain setters change the state silently. Tabs and
 * segments hold only an index and read the selection from their owner, so there is one copy of it
 * to keep right. Controls that need a callback to be useful, such as the switch and the slider,
 * disable themselves without one.
 */
#include "ui/kit/inputs.h"

#include "ui/kit/layout.h"
#include "ui/kit/paint.h"
#include "ui/theme/icons.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace zo::ui {

SDropdown::SDropdown(Options options, OnChange onChange, QWidget* parent)
    : Control(QAccessible::ComboBox, parent)
    , m_options(std::move(options))
    , m_onChange(std::move(onChange)) {
    setInteractive(true);
    // Without a change callback a choice could not be reported, so the dropdown is disabled and
    // drawn faded.
    setEnabled(bool(m_onChange));
    setAccessibleName(m_options.name);
    setSizePolicy(m_options.width ? QSizePolicy::Fixed : QSizePolicy::Preferred,
                  QSizePolicy::Fixed);
}

// Changes the value without calling the callback, so owners can sync from outside without an echo.
// A value that matches no item is accepted and shown as a dash.
void SDropdown::setValue(const QString& value) {
    if (value == m_options.value)
        return;
    m_options.value = value;
    update();
    notifyAccessible(QAccessible::ValueChanged);
}

QString SDropdown::shownText() const {
    for (const Item& i : m_options.items) {
        if (i.value == m_options.value)
            return i.label;
    }
    return QStringLiteral("—");
}

QSize SDropdown::sizeHint() const {
    // Dense only caps the height: 40 becomes 34, while 30 stays 30.
    const qreal h = m_options.dense ? std::min<qreal>(m_options.height, 34) : m_options.height;
    if (m_options.width)
        return QSize(int(*m_options.width), int(h));
    qreal w = 0;
    const QFont f = bodyFont(m_options.dense ? 13 : 14, 500);
    for (const Item& i : m_options.items)
        w = std::max(w, textWidth(f, i.label));
    // Uses the same font as paintEvent(), so the widest label fits. Painting takes 14 on the left
    // and 30 on the right; the hint adds 50 in all, so a label 100 wide asks for 150 and gets 106
    // to draw in.
    return QSize(int(std::ceil(w + 14 + 28 + 8)), int(h));
}

// The path for user choices, from the menu and the arrow keys. The value is stored before the
// callback runs, so the callback already sees the new one. Choosing the current value again
// reports nothing.
void SDropdown::choose(const QString& value) {
    if (value == m_options.value)
        return;
    setValue(value);
    if (m_onChange)
        m_onChange(value);
}

void SDropdown::onActivate() {
    auto* menu = new QMenu(this);
    // popup() returns at once, so the menu has to outlive this function; it deletes itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setMinimumWidth(width());
    for (const Item& i : m_options.items) {
        QAction* a = menu->addAction(i.label);
        a->setCheckable(true);
        a->setChecked(i.value == m_options.value);
        // Copied for the lambda, which runs after the loop and must not depend on the item list
        // staying unchanged.
        const QString v = i.value;
        connect(a, &QAction::triggered, this, [this, v] { choose(v); });
    }
    menu->popup(mapToGlobal(QPoint(0, height() + 4)));
}

// Up and Down step through the items without opening the menu. They stop at the ends, where
// choose() sees the same value and does nothing, though the key is still consumed. If no item
// matches, the position starts at -1 and either key lands on the first item: Down gives 0, Up
// gives -2, clamped to 0. An empty list goes to the base class, because clamp needs an upper bound
// not below its lower one.
void SDropdown::keyPressEvent(QKeyEvent* e) {
    if (isEnabled() && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) &&
        !m_options.items.isEmpty()) {
        int at = -1;
        for (int i = 0; i < m_options.items.size(); ++i) {
            if (m_options.items[i].value == m_options.value)
                at = i;
        }
        const int next = std::clamp(at + (e->key() == Qt::Key_Down ? 1 : -1), 0,
                                    int(m_options.items.size()) - 1);
        choose(m_options.items[next].value);
        e->accept();
        return;
    }
    Control::keyPressEvent(e);
}

void SDropdown::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& t = theme();
    if (!isEnabled())
        p.setOpacity(0.55);
    p.setPen(QPen(hasFocus() || hovered() ? t.colors.lineSelected : t.colors.line, 1));
    p.setBrush(t.colors.field);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    const bool known = shownText() != QLatin1String("—") || m_options.value == QLatin1String("—");
    const QFont f = bodyFont(m_options.dense ? 13 : 14, 500);
    drawLine(p, QRectF(14, 0, width() - 14 - 30, height()), shownText(), f,
             known ? t.colors.text : t.colors.faintText);
    paintIcon(p, QRectF(width() - 30, 0, 22, height()), icon::expand_more, t.colors.mutedText, 20);
    // Full opacity is restored so that the focus ring isn't faded with the rest.
    p.setOpacity(1);
    paintFocusRing(p, rect(), 10);
}

SSearchField::SSearchField(const QString& hint, std::function<void(const QString&)> onChanged,
                           const QString& initial, qreal height, QWidget* parent)
    : Control(QAccessible::Grouping, parent)
    , m_edit(new QLineEdit(this))
    , m_height(height) {
    auto* row = new QHBoxLayout(this);
    // The left margin of 36 keeps the text clear of the search icon, which is painted from 8 to
    // 32.
    row->setContentsMargins(36, 0, 10, 0);
    row->addWidget(m_edit);
    m_edit->setPlaceholderText(hint);
    m_edit->setText(initial);
    m_edit->setFrame(false);
    m_edit->setClearButtonEnabled(true);
    // The clear button exists as a child only once it has been enabled, so this lookup has to come
    // after that call. The name gives screen readers something to say for a button with no text.
    const auto clearButtons = m_edit->findChildren<QToolButton*>();
    for (QToolButton* b : clearButtons)
        b->setAccessibleName(QObject::tr("Borrar búsqueda"));
    m_edit->setAccessibleName(hint);
    // The edit draws no background or border of its own; paintEvent() draws the field's frame
    // behind it.
    m_edit->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    m_edit->installEventFilter(this);
    setFocusProxy(m_edit);
    setFixedHeight(int(height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Connected after the initial text is set, so that text isn't reported as a change.
    if (onChanged)
        connect(m_edit, &QLineEdit::textChanged, this,
                [cb = std::move(onChanged)](const QString& s) { cb(s); });
}

// The frame belongs to this widget but depends on the edit's focus, and a child's focus change
// doesn't repaint its parent. The event is only observed here and still goes on to the base class.
bool SSearchField::eventFilter(QObject* o, QEvent* e) {
    if (o == m_edit && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut))
        update();
    return Control::eventFilter(o, e);
}

void SSearchField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& t = theme();
    const bool focused = m_edit->hasFocus();
    const qreal bw = focused ? t.metrics.inputFocusWidth : 1;
    p.setPen(QPen(focused ? t.colors.lineSelected : t.colors.fieldBorder, bw));
    p.setBrush(t.colors.field);
    // A stroke is centred on its path, so insetting by half its width keeps it inside the widget
    // at either thickness.
    p.drawRoundedRect(QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), 10, 10);
    paintIcon(p, QRectF(8, 0, 24, height()), icon::search, t.colors.faintText, 20);
}

SSwitch::SSwitch(bool checked, std::function<void(bool)> onChanged, const QString& name,
                 QWidget* parent)
    : Control(QAccessible::CheckBox, parent)
    , m_checked(checked)
    , m_onChanged(std::move(onChanged)) {
    setInteractive(true);
    setEnabled(bool(m_onChanged));
    setAccessibleName(name);
    setFixedSize(42, 24);
}

// Sets the state and tells assistive tools, but doesn't call the callback; onActivate() does that
// for user input.
void SSwitch::setChecked(bool checked) {
    if (checked == m_checked)
        return;
    m_checked = checked;
    update();
    QAccessible::State s;
    // In this event the flag marks which state changed, not its new value, so it is true when
    // switching off as well.
    s.checked = true;
    QAccessibleStateChangeEvent e(this, s);
    QAccessible::updateAccessibility(&e);
}

void SSwitch::onActivate() {
    setChecked(!m_checked);
    if (m_onChanged)
        m_onChanged(m_checked);
}

void SSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& t = theme();
    if (!isEnabled())
        p.setOpacity(0.45);
    // At 42 by 24 the track is 40 by 20, starting at (1, 2). The knob is 16 across, with 2 of
    // space around it, and its left edge sits at 3 when off and at 23 when on.
    const QRectF track(1, 2, width() - 2, height() - 4);
    p.setPen(Qt::NoPen);
    p.setBrush(m_checked ? t.colors.primary : t.colors.switchOff);
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal d = track.height() - 4;
    const qreal x = m_checked ? track.right() - 2 - d : track.left() + 2;
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 2, d, d));
    p.setOpacity(1);
    paintFocusRing(p, rect(), height() / 2.0);
}

ToggleRow::ToggleRow(const QString& title, const QString& subtitle, bool checked,
                     std::function<void(bool)> onChanged, QWidget* parent)
    : Control(QAccessible::CheckBox, parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new SText({.text = title, .size = 14, .weight = 600}, this));
    if (!subtitle.isEmpty())
        texts->addWidget(new SText(
            {.text = subtitle, .size = 12.5, .color = &Tokens::mutedText, .wrap = true}, this));
    row->addLayout(texts, 1);
    // The switch holds the checked state and the callback; the row keeps no copy of either.
    m_switch = new SSwitch(checked, std::move(onChanged), title, this);
    // The row is the one focus stop; the switch inside follows it.
    m_switch->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    // The switch disables itself when it gets no callback, and the row takes its own state from
    // that, so the switch must be built first.
    setInteractive(m_switch->isEnabled());
    setEnabled(m_switch->isEnabled());
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
}

bool ToggleRow::isChecked() const {
    return m_switch->isChecked();
}

// Passes the activation to the switch instead of flipping anything here, so a click on the row and
// one on the switch take the same path.
void ToggleRow::onActivate() {
    m_switch->activate();
}

// One tab of STabs.
class STab : public Control {
public:
    STab(STabs* tabs, int index)
        : Control(QAccessible::PageTab, tabs)
        , m_tabs(tabs)
        , m_index(index) {
        setInteractive(true);
        setAccessibleName(tabs->m_options.labels.value(index));
        setSizePolicy(tabs->m_options.equalWidths ? QSizePolicy::Expanding : QSizePolicy::Fixed,
                      QSizePolicy::Fixed);
    }
    bool isCheckable() const override { return true; }
    // Compares with the owner's index, so changing that index deselects one tab and selects
    // another without touching either.
    bool isChecked() const override { return m_tabs->m_options.index == m_index; }
    QSize sizeHint() const override {
        // Measured in the bold weight of the selected state, though other tabs are drawn at 500,
        // so selecting a tab doesn't change its width. The accessible name doubles as the drawn
        // label.
        const QFont f = bodyFont(m_tabs->m_options.fontSize, 700);
        return QSize(int(std::ceil(textWidth(f, accessibleName()) + 28)),
                     int(std::ceil(lineHeight(f) + 22)));
    }

protected:
    void onActivate() override { m_tabs->select(m_index); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Theme& t = theme();
        const bool on = isChecked();
        const qreal size = m_tabs->m_options.fontSize;
        const QColor c = on ? t.colors.text : (hovered() ? t.colors.text : t.colors.mutedText);
        // The label is centred above the bottom 3 pixels, which are kept for the selected tab's
        // underline.
        drawLine(p, QRectF(0, 0, width(), height() - 3), accessibleName(),
                 bodyFont(size, on ? 700 : 500), c, Qt::AlignCenter);
        if (on) {
            p.setPen(Qt::NoPen);
            p.setBrush(t.colors.primary);
            p.drawRoundedRect(QRectF(0, height() - 3, width(), 3), 1.5, 1.5);
        }
        paintFocusRing(p, rect().adjusted(0, 2, 0, -4), 8);
    }

private:
    STabs* m_tabs;
    int m_index;
};

STabs::STabs(Options options, std::function<void(int)> onChanged, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_onChanged(std::move(onChanged)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(m_options.equalWidths ? 0 : 6);
    for (int i = 0; i < m_options.labels.size(); ++i) {
        auto* tab = new STab(this, i);
        m_tabs << tab;
        row->addWidget(tab);
    }
    // Without equal widths, the trailing stretch takes the spare room and keeps the tabs together
    // at the start.
    if (!m_options.equalWidths)
        row->addStretch();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Moves the selection without calling the callback. An index that belongs to no tab, such as -1,
// leaves none selected.
void STabs::setIndex(int index) {
    if (index == m_options.index)
        return;
    m_options.index = index;
    for (Control* t : m_tabs)
        t->update();
}

// Renames the existing tabs; a list of another length is ignored, since tabs are created only in
// the constructor. That equal length also keeps both at(i) calls in range. The stored labels are
// replaced last because the loop compares against the old ones, and updateGeometry() is needed
// since a tab's width depends on its label.
void STabs::setLabels(const QStringList& labels) {
    if (labels == m_options.labels || labels.size() != m_tabs.size())
        return;
    for (int i = 0; i < m_tabs.size(); ++i) {
        if (labels.at(i) == m_options.labels.at(i))
            continue;
        m_tabs[i]->setAccessibleName(labels.at(i));
        m_tabs[i]->updateGeometry();
        m_tabs[i]->update();
    }
    m_options.labels = labels;
}

// The path for user selection: the index is updated before the callback runs, and selecting the
// current tab again reports nothing.
void STabs::select(int index) {
    if (index == m_options.index)
        return;
    setIndex(index);
    if (m_onChanged)
        m_onChanged(index);
}

void STabs::paintEvent(QPaintEvent*) {
    if (!m_options.bottomLine)
        return;
    QPainter p(this);
    // Child widgets paint over their parent, so the selected tab's underline covers this line
    // where they meet.
    p.fillRect(QRectF(0, height() - 1, width(), 1), Theme::of(this).colors.line);
}

// One segment of SSegmented.
class SSegment : public Control {
public:
    SSegment(SSegmented* owner, int index)
        : Control(QAccessible::RadioButton, owner)
        , m_owner(owner)
        , m_index(index) {
        setInteractive(true);
        setAccessibleName(owner->m_items[index].label);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The 6 taken off are the owner's top and bottom margins of 3, so a height of 40 gives
        // segments of 34. The owner's items and height must be set before a segment is built.
        setFixedHeight(int(owner->m_height - 6));
    }
    bool isCheckable() const override { return true; }
    // Matches by value rather than position, so an owner value that fits no item leaves every
    // segment off.
    bool isChecked() const override { return m_owner->m_value == m_owner->m_items[m_index].value; }
    QSize sizeHint() const override {
        const auto& item = m_owner->m_items[m_index];
        return QSize(
            int(std::ceil(textWidth(bodyFont(13.5, 600), item.label) + (item.icon ? 24 : 0) + 28)),
            int(m_owner->m_height - 6));
    }

protected:
    void onActivate() override { m_owner->choose(m_owner->m_items[m_index].value); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Theme& t = theme();
        const bool on = isChecked();
        if (on || hovered()) {
            p.setPen(Qt::NoPen);
            p.setBrush(on ? t.colors.selectionFill : alpha(t.colors.selectionFill, 0.45));
            p.drawRoundedRect(QRectF(rect()), 7, 7);
        }
        const auto& item = m_owner->m_items[m_index];
        const QFont f = bodyFont(13.5, on ? 700 : 500);
        const QColor c = on ? t.colors.text : t.colors.mutedText;
        // Centres the icon and label as one group; the icon takes 18 plus a gap of 4. In a segment
        // 120 wide with a label of 58, the group is 80, the icon starts at 20 and the text at 42.
        const qreal w = textWidth(f, item.label) + (item.icon ? 22 : 0);
        qreal x = (width() - w) / 2;
        if (item.icon) {
            paintIcon(p, QRectF(x, 0, 18, height()), item.icon, on ? t.colors.accent : c, 17);
            x += 22;
        }
        drawLine(p, QRectF(x, 0, width() - x, height()), item.label, f, c);
        paintFocusRing(p, rect(), 7);
    }

private:
    SSegmented* m_owner;
    int m_index;
};

SSegmented::SSegmented(QList<Item> items, const QString& value,
                       std::function<void(const QString&)> onChanged, qreal height, QWidget* parent)
    : QWidget(parent)
    , m_items(std::move(items))
    , m_value(value)
    , m_onChanged(std::move(onChanged))
    , m_height(height) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(3);
    for (int i = 0; i < m_items.size(); ++i)
        row->addWidget(new SSegment(this, i));
    setFixedHeight(int(height));
}

// Repaints the segments because each works out its checked look from this value. The callback
// isn't called.
void SSegmented::setValue(const QString& value) {
    m_value = value;
    for (QWidget* w : findChildren<SSegment*>())
        w->update();
}

// Reached when a segment is activated. Choosing the current value again is ignored, so the
// callback runs only for real changes.
void SSegmented::choose(const QString& value) {
    if (value == m_value)
        return;
    setValue(value);
    if (m_onChanged)
        m_onChanged(value);
}

void SSegmented::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& t = Theme::of(this);
    p.setPen(QPen(t.colors.line, 1));
    p.setBrush(t.colors.field);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

StudioSlider::StudioSlider(int minimum, int maximum, int value, std::function<void(int)> onChanged,
                           const QString& name, QWidget* parent)
    : QSlider(Qt::Horizontal, parent) {
    // The range comes before the value because QSlider limits a value to the range it has at that
    // moment. The callback is connected further down, so the starting value isn't reported.
    setRange(minimum, maximum);
    setValue(value);
    setAccessibleName(name);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(24);
    // Listens to valueChanged, so setting the value from code also runs the callback when the
    // value changes, unlike the setters of the switch, tabs and segments.
    if (onChanged)
        connect(this, &QSlider::valueChanged, this, [cb = std::move(onChanged)](int v) { cb(v); });
    else
        setEnabled(false);
}

// Maps a position to a value along the painted track, which is inset by 9 on each side. At width
// 218 the span is 200, so x = 59 gives 0.25, or 25 in a range of 0 to 100. Positions past the ends
// clamp to the limits, and the minimum span of 1 avoids dividing by zero in a very narrow widget.
void StudioSlider::setFromX(qreal x) {
    const qreal span = std::max<qreal>(1, width() - 18);
    const qreal f = std::clamp((x - 9) / span, 0.0, 1.0);
    setValue(minimum() + int(std::lround(f * (maximum() - minimum()))));
}

// A left press jumps straight to the pointer instead of moving by a page as QSlider may. The base
// class doesn't see that press, so the drag is handled in mouseMoveEvent() too.
void StudioSlider::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        setFromX(e->position().x());
        e->accept();
        return;
    }
    QSlider::mousePressEvent(e);
}

void StudioSlider::mouseMoveEvent(QMouseEvent* e) {
    // Move events carry no single button, so the set of held buttons is tested.
    if (e->buttons() & Qt::LeftButton) {
        setFromX(e->position().x());
        e->accept();
        return;
    }
    QSlider::mouseMoveEvent(e);
}

void StudioSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& t = Theme::of(this);
    if (!isEnabled())
        p.setOpacity(0.45);
    // A range with a single value would divide by zero, so its knob stays at the left.
    const qreal span =
        maximum() > minimum() ? qreal(value() - minimum()) / (maximum() - minimum()) : 0;
    const qreal cy = height() / 2.0;
    // Uses the same inset of 9 as setFromX(), so the knob lands under the pointer; change both
    // together. The inset also leaves room for the knob's radius of 8 and its outline at either
    // end.
    const QRectF track(9, cy - 2, width() - 18, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(t.colors.switchOff);
    p.drawRoundedRect(track, 2, 2);
    const qreal x = track.left() + track.width() * span;
    p.setBrush(t.colors.primary);
    p.drawRoundedRect(QRectF(track.left(), track.top(), x - track.left(), 4), 2, 2);
    // The halo is drawn before the knob so that it stays behind it; its radius of 12 just fits the
    // fixed height of 24.
    if (hasFocus()) {
        p.setBrush(alpha(t.colors.primary, 0.35));
        p.drawEllipse(QPointF(x, cy), 12, 12);
    }
    p.setPen(QPen(alpha(t.colors.text, 0.18), 1));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(x, cy), 8, 8);
}

} // namespace zo::ui
