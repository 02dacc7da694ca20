/*
 * Flows items into as many lines as the width needs, and offers the moderation screens a way to
 * await a dialog and a bare column. One routine both measures and places the items, so the height
 * reported for a width matches the geometry applied at that width.
 */
#include "moderation_parts.h"

#include <QWidgetItem>

namespace zo::moderation {

WrapLayout::WrapLayout(QWidget* parent, int spacing)
    : QLayout(parent)
    , m_gap(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout() {
    // Frees the layout items; the widgets they wrap belong to their parent widget.
    qDeleteAll(m_items);
}

void WrapLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
}

QLayoutItem* WrapLayout::itemAt(int index) const {
    // Qt walks a layout by raising the index until it gets null, so running past the end must be
    // harmless.
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* WrapLayout::takeAt(int index) {
    // The caller owns the item from here on.
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QSize WrapLayout::sizeHint() const {
    return minimumSize();
}

QSize WrapLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    return size;
}

int WrapLayout::heightForWidth(int width) const {
    return arrange(QRect(0, 0, width, 0), false);
}

void WrapLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int WrapLayout::arrange(const QRect& rect, bool apply) const {
    int x = rect.x();
    int y = rect.y();
    int lineHeight = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // A line's first item stays put even when too wide. With width 100 and gap 8, two 46-wide
        // items end exactly at 100 and fit; a 47-wide second one wraps.
        if (x > rect.x() && x + hint.width() > rect.right() + 1) {
            x = rect.x();
            y += lineHeight + m_gap;
            lineHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + m_gap;
        lineHeight = std::max(lineHeight, hint.height());
    }
    return y + lineHeight - rect.y();
}

QCoro::Task<void> openDialog(QWidget* context, ui::DialogBuilder build, QString title, qreal width,
                             QString subtitle, ui::DialogActions actions) {
    // Started in a plain statement: no temporary may live across the suspension.
    QCoro::Task<QVariant> dialog =
        ui::showStudioDialog(context, std::move(build), std::move(title), width,
                             std::move(subtitle), std::move(actions));
    co_await std::move(dialog);
}

QWidget* column(int spacing, QVBoxLayout** layout, QWidget* parent) {
    auto* host = new QWidget(parent);
    auto* col = new QVBoxLayout(host);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(spacing);
    *layout = col;
    return host;
}

} // namespace zo::moderation
