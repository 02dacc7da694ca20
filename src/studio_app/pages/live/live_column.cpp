/*
 * Builds the checklist and the tab area below it, and keeps them in step with the desk. sync()
 * passes from the column to the panel, which derives a fresh checklist from the desk's view and
 * updates its entries only when it differs. Taps on entries go the other way: to the settings
 * section, the title dialog or the products tab. Tab changes from the checklist and the tab bar
 * meet in LiveColumn::select(), which also records the choice in the shared memory.
 */
#include "live_column.h"

#include "live_desk.h"

#include "shell/studio_hub.h"
#include "studio/studio_controller.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/inputs.h"
#include "ui/kit/layout.h"
#include "ui/kit/paint.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"

#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace zo {

using namespace zo::ui;

namespace {

struct TabNote {
    char16_t icon;
    QString title;
    QString text;
};

// Gives the placeholder for a tab whose factory is absent or returns null.
TabNote noteFor(LiveTab tab) {
    switch (tab) {
    case LiveTab::chat:
        return {icon::chat_bubble, QObject::tr("Chat del vivo"),
                QObject::tr("Los mensajes de quienes miran aparecen acá.")};
    case LiveTab::products:
        return {icon::inventory_2, QObject::tr("Productos del vivo"),
                QObject::tr("Los productos que elegiste para mostrar aparecen acá.")};
    case LiveTab::offers:
        return {icon::sell, QObject::tr("Ofertas del vivo"),
                QObject::tr("Las ofertas que te hagan durante el vivo aparecen acá.")};
    case LiveTab::orders:
        return {icon::shopping_bag, QObject::tr("Pedidos del vivo"),
                QObject::tr("Las compras que se hagan durante el vivo aparecen acá.")};
    }
    // Reached only by a value outside the enum.
    return {};
}

} // namespace

// ---- ChecklistEntry ----

ChecklistEntry::ChecklistEntry(std::function<void()> tap, QWidget* parent)
    : Control(QAccessible::Button, parent)
    , m_tap(std::move(tap)) {
    setInteractive(true);
    setFixedHeight(48);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ChecklistEntry::setItem(const livepage::ChecklistItem& item) {
    // An unchanged item causes no repaint and no accessibility notice.
    if (item == m_item)
        return;
    m_item = item;
    setAccessibleName(item.name);
    update();
    notifyAccessible();
}

QString ChecklistEntry::accessibleText() const {
    return m_item.name + QStringLiteral(": ") + m_item.detail;
}

void ChecklistEntry::onActivate() {
    if (m_tap)
        m_tap();
}

void ChecklistEntry::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& t = theme();
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (hovered()) {
        p.setPen(Qt::NoPen);
        p.setBrush(t.colors.panelSelected);
        p.drawRoundedRect(r, 10, 10);
    }
    // The same colour also marks the detail line while the item is not done, so the open point
    // stands out.
    const QColor mark = m_item.done ? theme().colors.success : theme().colors.warning;
    const QRectF circle(6, (height() - 24) / 2.0, 24, 24);
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(mark, 0.18));
    p.drawEllipse(circle);
    paintIcon(p, circle, m_item.done ? icon::check : icon::priority_high, mark, 16);
    // The circle ends at 6 + 24 = 30, so the text starts at 40.
    const qreal x = circle.right() + 10;
    drawLine(p, QRectF(x, 5, width() - x - 4, 20), m_item.name, bodyFont(13.5, 700), t.colors.text);
    drawLine(p, QRectF(x, 25, width() - x - 4, 18), m_item.detail, bodyFont(12.5),
             m_item.done ? t.colors.mutedText : mark);
    paintFocusRing(p, r, 10);
}

// ---- ChecklistPanel ----

ChecklistPanel::ChecklistPanel(LiveDesk& desk, std::function<void()> showProducts, QWidget* parent)
    : QWidget(parent)
    , m_desk(&desk)
    , m_showProducts(std::move(showProducts)) {
    auto* grid = new QGridLayout(this);
    // The extra 28 at the top leaves room for the headline, which paintEvent() draws and the
    // layout knows nothing about.
    grid->setContentsMargins(14, 14 + 28, 14, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    for (int i = 0; i < 4; ++i) {
        auto* entry = new ChecklistEntry(
            [this, i] {
                if (i >= m_entries.size())
                    return;
                // The tap kind is read when the entry is tapped, not when it is built, because
                // sync() can give the entry another item. A kind not listed here does nothing.
                switch (m_entries.at(i)->item().tap) {
                case livepage::ChecklistItem::Tap::settings:
                    m_desk->hub().go(StudioSection::settings);
                    break;
                case livepage::ChecklistItem::Tap::title:
                    askTitle();
                    break;
                case livepage::ChecklistItem::Tap::products:
                    if (m_showProducts)
                        m_showProducts();
                    break;
                }
            },
            this);
        m_entries.append(entry);
        // Fills two columns row by row: entry 2 goes to row 1, column 0.
        grid->addWidget(entry, i / 2, i % 2);
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    sync();
}

void ChecklistPanel::sync() {
    const livepage::Checklist now = livepage::checklist(m_desk->view());
    if (now == m_checklist)
        return;
    m_checklist = now;
    // Entries and items are paired by position, up to the end of the shorter list.
    for (int i = 0; i < m_entries.size() && i < now.items.size(); ++i)
        m_entries[i]->setItem(now.items.at(i));
    update();
}

void ChecklistPanel::askTitle() {
    if (m_desk->studio().phase() == StudioPhase::onAir)
        return;
    // The panel goes in as a parameter, not a capture: parameters are copied into the coroutine's
    // frame, while captures would die with this temporary lambda at its first suspension. The
    // QPointer turns null if the panel is deleted while the dialog is open.
    [](QPointer<ChecklistPanel> self) -> QCoro::Task<> {
        AskTextOptions o;
        o.title = QObject::tr("Título del vivo");
        o.subtitle = QObject::tr("Es lo primero que ve la gente en ") + self->m_desk->siteName();
        o.initial = self->m_desk->studio().title();
        o.hint = QObject::tr("Ej.: Nuevas zapatillas de trekking");
        o.maxLength = 80;
        auto asking = askText(self, o);
        const std::optional<QString> text = co_await std::move(asking);
        // No text returned leaves the title as it was.
        if (self && text)
            self->m_desk->studio().setTitle(*text);
    }(this);
}

void ChecklistPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& t = Theme::of(this);
    t.card().paint(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    const bool onAir = m_checklist.onAir;
    const Tokens& c = Theme::of(this).colors;
    // On air takes precedence over ready, here and in the icon choice below.
    const QColor mark = onAir ? c.live : m_checklist.ready ? c.success : c.warning;
    const QRectF circle(16, 14, 22, 22);
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(mark, 0.18));
    p.drawEllipse(circle);
    paintIcon(p, circle,
              onAir               ? icon::sensors
              : m_checklist.ready ? icon::check
                                  : icon::priority_high,
              mark, 15);
    // The text starts at 38 + 10 = 48 and is width - 64 wide, which leaves 16 free at the right.
    drawLine(p, QRectF(circle.right() + 10, 12, width() - circle.right() - 26, 26),
             m_checklist.headline, titleFont(16, 800), t.colors.text);
}

// ---- LiveColumn ----

LiveColumn::LiveColumn(LiveDesk& desk, std::map<LiveTab, LiveTabFactory> tabs, LiveTabMemory memory,
                       QWidget* parent)
    : QWidget(parent)
    , m_desk(&desk)
    , m_memory(memory ? std::move(memory) : newLiveTabMemory()) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(16, 16, 16, 0);
    col->setSpacing(12);
    m_checklist = new ChecklistPanel(
        desk, [this] { select(LiveTab::products); }, this);
    col->addWidget(m_checklist);
    m_tabs = new STabs(
        {.labels = {QObject::tr("Chat"), QObject::tr("Productos"), QObject::tr("Ofertas"),
                    QObject::tr("Pedidos")},
         .index = int(*m_memory)},
        [this](int index) { select(LiveTab(index)); }, this);
    col->addWidget(m_tabs);
    m_stack = new QStackedLayout;
    // This order must match both the enum and the labels above, since select() casts the enum
    // value to an index for the tab bar and the stack.
    for (LiveTab tab : {LiveTab::chat, LiveTab::products, LiveTab::offers, LiveTab::orders}) {
        const auto found = tabs.find(tab);
        QWidget* content = nullptr;
        if (found != tabs.end() && found->second)
            content = found->second(this);
        if (!content) {
            const TabNote note = noteFor(tab);
            content = new EmptyNote(note.icon, note.title, note.text, nullptr, this);
        }
        m_stack->addWidget(content);
    }
    col->addLayout(m_stack, 1);
    m_stack->setCurrentIndex(int(*m_memory));
}

QWidget* LiveColumn::currentTab() const {
    return m_stack->currentWidget();
}

void LiveColumn::select(LiveTab tab) {
    *m_memory = tab;
    // Moves the bar only when it stands elsewhere, as after a tap on the checklist's products
    // item.
    if (m_tabs->index() != int(tab))
        m_tabs->setIndex(int(tab));
    m_stack->setCurrentIndex(int(tab));
}

void LiveColumn::sync() {
    m_checklist->sync();
}

} // namespace zo
