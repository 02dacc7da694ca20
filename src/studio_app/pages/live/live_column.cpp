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

TabNote noteFor(LiveTab tab) {
    switch (tab) {
    case LiveTab::chat:
        return {icon::chat_bubble, QStringLiteral("Chat del vivo"),
                QStringLiteral("Los mensajes de quienes miran aparecen acá.")};
    case LiveTab::products:
        return {icon::inventory_2, QStringLiteral("Productos del vivo"),
                QStringLiteral("Los productos que elegiste para mostrar aparecen acá.")};
    case LiveTab::offers:
        return {icon::sell, QStringLiteral("Ofertas del vivo"),
                QStringLiteral("Las ofertas que te hagan durante el vivo aparecen acá.")};
    case LiveTab::orders:
        return {icon::shopping_bag, QStringLiteral("Pedidos del vivo"),
                QStringLiteral("Las compras que se hagan durante el vivo aparecen acá.")};
    }
    return {};
}

} // namespace

// ---- ChecklistEntry ----

ChecklistEntry::ChecklistEntry(std::function<void()> tap, QWidget* parent)
    : Control(QAccessible::Button, parent)
    , tap_(std::move(tap)) {
    setInteractive(true);
    setFixedHeight(48);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ChecklistEntry::setItem(const livepage::ChecklistItem& item) {
    if (item == item_)
        return;
    item_ = item;
    setAccessibleName(item.name);
    update();
    notifyAccessible();
}

QString ChecklistEntry::accessibleText() const {
    return item_.name + QStringLiteral(": ") + item_.detail;
}

void ChecklistEntry::onActivate() {
    if (tap_)
        tap_();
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
    const QColor mark = item_.done ? theme().colors.success : theme().colors.warning;
    const QRectF circle(6, (height() - 24) / 2.0, 24, 24);
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(mark, 0.18));
    p.drawEllipse(circle);
    paintIcon(p, circle, item_.done ? icon::check : icon::priority_high, mark, 16);
    const qreal x = circle.right() + 10;
    drawLine(p, QRectF(x, 5, width() - x - 4, 20), item_.name, bodyFont(13.5, 700), t.colors.text);
    drawLine(p, QRectF(x, 25, width() - x - 4, 18), item_.detail, bodyFont(12.5),
             item_.done ? t.colors.mutedText : mark);
    paintFocusRing(p, r, 10);
}

// ---- ChecklistPanel ----

ChecklistPanel::ChecklistPanel(LiveDesk& desk, std::function<void()> showProducts, QWidget* parent)
    : QWidget(parent)
    , desk_(&desk)
    , showProducts_(std::move(showProducts)) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(14, 14 + 28, 14, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    for (int i = 0; i < 4; ++i) {
        auto* entry = new ChecklistEntry(
            [this, i] {
                if (i >= entries_.size())
                    return;
                switch (entries_.at(i)->item().tap) {
                case livepage::ChecklistItem::Tap::settings:
                    desk_->hub().go(StudioSection::settings);
                    break;
                case livepage::ChecklistItem::Tap::title:
                    askTitle();
                    break;
                case livepage::ChecklistItem::Tap::products:
                    if (showProducts_)
                        showProducts_();
                    break;
                }
            },
            this);
        entries_.append(entry);
        grid->addWidget(entry, i / 2, i % 2);
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    sync();
}

void ChecklistPanel::sync() {
    const livepage::Checklist now = livepage::checklist(desk_->view());
    if (now == checklist_)
        return;
    checklist_ = now;
    for (int i = 0; i < entries_.size() && i < now.items.size(); ++i)
        entries_[i]->setItem(now.items.at(i));
    update();
}

void ChecklistPanel::askTitle() {
    if (desk_->studio().phase() == StudioPhase::onAir)
        return;
    [](QPointer<ChecklistPanel> self) -> QCoro::Task<> {
        AskTextOptions o;
        o.title = QStringLiteral("Título del vivo");
        o.subtitle = QStringLiteral("Es lo primero que ve la gente en ") + self->desk_->siteName();
        o.initial = self->desk_->studio().title();
        o.hint = QStringLiteral("Ej.: Nuevas zapatillas de trekking");
        o.maxLength = 80;
        auto asking = askText(self, o);
        const std::optional<QString> text = co_await std::move(asking);
        if (self && text)
            self->desk_->studio().setTitle(*text);
    }(this);
}

void ChecklistPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme& t = Theme::of(this);
    t.card().paint(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    const bool onAir = checklist_.onAir;
    const Tokens& c = Theme::of(this).colors;
    const QColor mark = onAir ? c.live : checklist_.ready ? c.success : c.warning;
    const QRectF circle(16, 14, 22, 22);
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(mark, 0.18));
    p.drawEllipse(circle);
    paintIcon(p, circle,
              onAir              ? icon::sensors
              : checklist_.ready ? icon::check
                                 : icon::priority_high,
              mark, 15);
    drawLine(p, QRectF(circle.right() + 10, 12, width() - circle.right() - 26, 26),
             checklist_.headline, titleFont(16, 800), t.colors.text);
}

// ---- LiveColumn ----

LiveColumn::LiveColumn(LiveDesk& desk, std::map<LiveTab, LiveTabFactory> tabs, LiveTabMemory memory,
                       QWidget* parent)
    : QWidget(parent)
    , desk_(&desk)
    , memory_(memory ? std::move(memory) : newLiveTabMemory()) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(16, 16, 16, 0);
    col->setSpacing(12);
    checklist_ = new ChecklistPanel(
        desk, [this] { select(LiveTab::products); }, this);
    col->addWidget(checklist_);
    tabs_ = new STabs(
        {.labels = {QStringLiteral("Chat"), QStringLiteral("Productos"), QStringLiteral("Ofertas"),
                    QStringLiteral("Pedidos")},
         .index = int(*memory_)},
        [this](int index) { select(LiveTab(index)); }, this);
    col->addWidget(tabs_);
    stack_ = new QStackedLayout;
    for (LiveTab tab : {LiveTab::chat, LiveTab::products, LiveTab::offers, LiveTab::orders}) {
        const auto found = tabs.find(tab);
        QWidget* content = nullptr;
        if (found != tabs.end() && found->second)
            content = found->second(this);
        if (!content) {
            const TabNote note = noteFor(tab);
            content = new EmptyNote(note.icon, note.title, note.text, nullptr, this);
        }
        stack_->addWidget(content);
    }
    col->addLayout(stack_, 1);
    stack_->setCurrentIndex(int(*memory_));
}

QWidget* LiveColumn::currentTab() const {
    return stack_->currentWidget();
}

void LiveColumn::select(LiveTab tab) {
    *memory_ = tab;
    if (tabs_->index() != int(tab))
        tabs_->setIndex(int(tab));
    stack_->setCurrentIndex(int(tab));
}

void LiveColumn::sync() {
    checklist_->sync();
}

} // namespace zo
