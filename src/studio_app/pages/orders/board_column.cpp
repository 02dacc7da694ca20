/*
 * Builds one column's widgets once and refills them through show(), which does no filtering of its
 * own. The model, the count and the sum all take the same list there, so they agree with each
 * other. The frame is painted by hand, and its highlight has two sources, the flag kept by show()
 * and the list's drag hover, each of which asks for a repaint when it changes.
 */
#include "pages/orders/board_column.h"

#include "pages/orders/order_column_model.h"
#include "pages/orders/orders_board.h"
#include "ui/kit/kit.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace zo {

BoardColumn::BoardColumn(OrderStage stage, CardHost host, QWidget* parent)
    : QWidget(parent)
    , m_stage(stage) {
    setObjectName(QStringLiteral("BoardColumn"));
    m_model = new OrderColumnModel(this);
    m_delegate = new OrderCardDelegate(OrderCardDelegate::Mode::card, std::move(host), this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(10, 12, 10, 4);
    col->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new ui::SText(
        {.text = columnTitle(stage), .size = 14, .weight = 700, .title = true}, this));
    m_count = new ui::SText(
        {.text = QStringLiteral("0"), .size = 12.5, .weight = 600, .color = &ui::Tokens::mutedText},
        this);
    head->addWidget(m_count);
    head->addStretch(1);
    m_sum = new ui::SText(
        {.text = {}, .size = 12.5, .weight = 600, .color = &ui::Tokens::mutedText, .tabular = true},
        this);
    head->addWidget(m_sum);
    col->addLayout(head);
    // The list takes the delegate and the model in its constructor, so both have to be created
    // before it.
    m_list = new OrderCardList(m_delegate, m_model, this);
    col->addWidget(m_list, 1);
    m_empty = new ui::SText({.text = {},
                             .size = 12.5,
                             .color = &ui::Tokens::faintText,
                             .wrap = true,
                             .align = Qt::AlignHCenter},
                            this);
    m_empty->hide();
    col->addWidget(m_empty);
    col->addStretch(0);
    // highlighted() reads the hover state only while painting, so without this repaint the border
    // would keep its old look during a drag.
    connect(m_list, &OrderCardList::dragHoverChanged, this, qOverload<>(&QWidget::update));
}

void BoardColumn::show(const QList<StudioOrder>& orders, bool filtered,
                       const QString& marketCurrency, bool holdsSelected) {
    m_model->setOrders(orders);
    m_count->setText(QString::number(orders.size()));
    m_sum->setText(money(ordersSum(orders, marketCurrency)));
    m_empty->setText(columnEmptyText(m_stage, filtered));
    const bool empty = orders.isEmpty();
    m_empty->setVisible(empty);
    m_list->setVisible(!empty);
    // Repaints only when the selection flag flips, as the border is the one thing here that
    // depends on it.
    if (m_holdsSelected != holdsSelected) {
        m_holdsSelected = holdsSelected;
        update();
    }
}

QString BoardColumn::headerText() const {
    return columnTitle(m_stage) + QLatin1Char(' ') + m_count->text() + QLatin1Char(' ') +
           m_sum->text();
}

// show() writes the note's text even when there are orders, so the row count decides whether that
// text counts.
QString BoardColumn::emptyText() const {
    return m_model->rowCount() == 0 ? m_empty->text() : QString();
}

void BoardColumn::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ui::Theme& theme = ui::Theme::of(this);
    const QColor fill = theme.colors.inset;
    const QColor border = highlighted() ? theme.colors.lineSelected : theme.colors.line;
    p.setPen(QPen(border, highlighted() ? 1.4 : 1));
    p.setBrush(fill);
    // The inset is half of the thicker pen (1.4 / 2 = 0.7), which keeps the stroke inside the
    // widget, and it is the same for both pens so that the frame does not shift when highlighted.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.7, 0.7, -0.7, -0.7), 14, 14);
}

} // namespace zo
