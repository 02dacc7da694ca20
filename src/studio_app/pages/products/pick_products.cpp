/*
 * Lets the seller pick listings to add to the live and hands the chosen ids to the dialog as its
 * result. PickProducts lays out the search field, list and buttons; PickModel holds the visible
 * rows and the chosen ids; PickDelegate paints each row from the model's roles. A search replaces
 * the rows but leaves the chosen ids alone, so a choice survives while its row is hidden.
 * Searching and toggling both end in syncChoice(), which rebuilds the count, the label and the
 * action of the confirm button.
 */
#include "pick_products.h"

#include "catalog/catalog_text.h"
#include "shell/studio_hub.h"
#include "studio/studio_controller.h"
#include "ui/kit/kit.h"
#include "ui/kit/paint.h"

#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace zo {

namespace {

constexpr int kRowHeight = 60;

// Paints the rows directly, so no widget is needed per product. The view is also the parent, so
// the delegate does not outlive the pointer it keeps.
class PickDelegate : public QStyledItemDelegate {
public:
    explicit PickDelegate(QListView* view)
        : QStyledItemDelegate(view)
        , m_view(view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        // The 6 extra pixels are the gap between cards: paint() trims 3 from the top and 3 from
        // the bottom of the 66, leaving a card of 60. Change both together.
        return {option.rect.width(), kRowHeight + 6};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const ui::Theme& theme = ui::Theme::of(m_view);
        const ui::Tokens& t = theme.colors;
        const bool chosen = index.data(PickModel::ChosenRole).toBool();
        const bool hovered = option.state & QStyle::State_MouseOver;
        const QRectF r = QRectF(option.rect).adjusted(0, 3, 0, -3);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The hover colour is left out on a chosen row, so pointing at it does not hide that it is
        // chosen.
        theme
            .card(std::nullopt,
                  hovered && !chosen ? std::optional<QColor>(t.panelSelected) : std::nullopt,
                  chosen)
            .paint(*p, r);
        // A square inset by 8 above and below: 44 pixels a side in a card of 60.
        const QRectF picture(r.left() + 10, r.top() + 8, r.height() - 16, r.height() - 16);
        const QString url = index.data(PickModel::ImageRole).toString();
        const QImage image = url.isEmpty() ? QImage() : ui::cachedImage(m_view, QUrl(url));
        // The placeholder serves both a product without a URL and one whose image is not in hand.
        if (image.isNull()) {
            p->setPen(Qt::NoPen);
            p->setBrush(t.inset);
            p->drawRoundedRect(picture, 8, 8);
            ui::paintIcon(*p, picture, ui::icon::image, t.faintText, 18);
        } else {
            ui::paintImage(*p, picture, image, 8, true);
        }
        const QRectF check(r.right() - 40, r.top(), 30, r.height());
        // Both text lines stop 8 pixels before the check box. In a card 400 wide starting at 0, x
        // is 66, the check box starts at 360 and the text gets 286.
        const qreal x = picture.right() + 12;
        ui::drawLine(*p, QRectF(x, r.top() + 10, check.left() - x - 8, 20),
                     index.data(Qt::DisplayRole).toString(), theme.body(13, 700), t.text);
        ui::drawLine(*p, QRectF(x, r.top() + 30, check.left() - x - 8, 18),
                     index.data(PickModel::LineRole).toString(), theme.body(12), t.mutedText);
        ui::paintIcon(*p, check, chosen ? ui::icon::check_box : ui::icon::check_box_outline_blank,
                      chosen ? t.primary : t.faintText, 22);
        p->restore();
    }

private:
    QListView* m_view;
};

} // namespace

PickModel::PickModel(const liveproducts::Catalogue& catalogue, const StudioApi& api,
                     QObject* parent)
    : QAbstractListModel(parent)
    , m_catalogue(catalogue)
    , m_api(api) {}

int PickModel::rowCount(const QModelIndex& parent) const {
    // A flat list: rows have no children, so a valid parent reports 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PickModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ShowableListing& l = m_rows[index.row()];
    // May be the end iterator, so the roles below test it before reading stock or cover.
    const auto known = m_catalogue.constFind(l.id);
    switch (role) {
    case Qt::DisplayRole:
        return l.title;
    case IdRole:
        return l.id;
    case LineRole: {
        // A missing price shows as a dash, and the stock part is dropped when the catalogue lacks
        // the product.
        QString line = l.price ? l.price->format() : QStringLiteral("—");
        if (known != m_catalogue.cend())
            line += QStringLiteral("   ·   ") + tr("Stock: ") + QString::number(known->stock);
        return line;
    }
    case ImageRole:
        // An empty string tells the delegate to paint the placeholder.
        return known != m_catalogue.cend() ? m_api.listingImage(known->cover()).value_or(QString())
                                           : QString();
    case ChosenRole:
        return m_chosen.contains(l.id);
    default:
        return {};
    }
}

void PickModel::setRows(const QList<ShowableListing>& rows) {
    QStringList before, after;
    for (const auto& r : m_rows)
        before << r.id;
    for (const auto& r : rows)
        after << r.id;
    // A reset makes the view drop its current item and lay out again, so it is skipped when the
    // same ids come in the same order.
    if (before == after)
        return;
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

// Rows out of range are ignored, including the -1 that rowOf() gives for an id not among the
// current rows.
void PickModel::toggle(int row) {
    if (row < 0 || row >= m_rows.size())
        return;
    const QString id = m_rows[row].id;
    // remove() returns false when the id was not there, so one call both tests and clears the
    // choice.
    if (!m_chosen.remove(id))
        m_chosen.insert(id);
    Q_EMIT dataChanged(index(row), index(row), {ChosenRole});
}

int PickModel::rowOf(const QString& id) const {
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].id == id)
            return i;
    }
    return -1;
}

PickProducts::PickProducts(StudioHub& hub, const liveproducts::Catalogue& catalogue,
                           QSet<QString> inTab, ui::StudioDialog* dialog)
    : m_hub(&hub)
    , m_inTab(std::move(inTab))
    , m_dialog(dialog)
    , m_catalogue(catalogue) {
    setObjectName(QStringLiteral("pickProducts"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const StudioController& s = hub.studio();
    // The empty search asks whether anything at all is left to add. If not, the note tells apart
    // having no listings from having them all in the tab, and the constructor returns before
    // making the model.
    if (liveproducts::candidates(s.listings(), m_inTab, {}).isEmpty()) {
        const bool none = s.listings().isEmpty();
        // The button acts later, when the dialog may already be gone, so the guard is tested
        // first. The hub is held by plain pointer and must outlive the button.
        QPointer<ui::StudioDialog> guard(dialog);
        StudioHub* h = &hub;
        column->addWidget(new ui::EmptyNote(
            ui::icon::inventory_2,
            none ? tr("No tenés productos aprobados todavía") : tr("Ya están todos en el vivo"),
            none ? tr("Publicá productos en Productos: cuando Zolvo los apruebe, aparecen acá.")
                 : tr("Todos tus productos aprobados y activos ya están en el vivo."),
            none ? new ui::SButton({.label = tr("Ir a Productos"), .height = 40, .fontSize = 13},
                                   [guard, h] {
                                       if (guard)
                                           guard->finish({});
                                       h->go(StudioSection::products);
                                   })
                 : nullptr));
        return;
    }
    column->addWidget(new ui::SSearchField(tr("Buscar productos..."),
                                           [this](const QString& text) { search(text); }));
    m_model = new PickModel(m_catalogue, hub.api(), this);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("pickList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new PickDelegate(m_list));
    // Lets the view measure one row and reuse the size, which holds because sizeHint() gives each
    // row the same height.
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    // The choice lives in the model's own set of ids, not in the view's selection, which would not
    // survive a reset.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setMinimumHeight(360);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        m_model->toggle(index.row());
        syncChoice();
    });
    connect(m_list, &QListView::activated, this, [this](const QModelIndex& index) {
        m_model->toggle(index.row());
        syncChoice();
    });
    column->addWidget(m_list, 1);
    m_noMatch = new ui::SText({.size = 13, .color = &ui::Tokens::mutedText, .wrap = true});
    m_noMatch->hide();
    column->addWidget(m_noMatch);
    auto* bottom = new QHBoxLayout;
    m_count = new ui::SText({.size = 12.5, .color = &ui::Tokens::mutedText});
    bottom->addWidget(m_count, 1);
    QPointer<ui::StudioDialog> guard(dialog);
    bottom->addWidget(new ui::SButton({.label = tr("Cancelar"),
                                       .kind = ui::SButton::Kind::outline,
                                       .height = 40,
                                       .fontSize = 13.5},
                                      [guard] {
                                          if (guard)
                                              guard->finish({});
                                      }));
    m_confirm =
        new ui::SButton({.label = tr("Agregar al live"), .height = 40, .fontSize = 13.5}, {});
    m_confirm->setObjectName(QStringLiteral("pickConfirm"));
    bottom->addWidget(m_confirm);
    column->addLayout(bottom);
    // Has to come last: it fills the list and, through syncChoice(), touches the count and the
    // confirm button made above.
    search({});
}

void PickProducts::search(const QString& text) {
    // Without candidates there is no model, list or button to update.
    if (!m_model)
        return;
    m_search = text.trimmed();
    const QList<ShowableListing> rows =
        liveproducts::candidates(m_hub->studio().listings(), m_inTab, m_search);
    // The listings are read anew on each search; the list and the no-match note then take turns
    // being visible.
    m_model->setRows(rows);
    m_noMatch->setText(tr("Ningún producto coincide con «") + m_search + tr("»."));
    m_noMatch->setVisible(rows.isEmpty());
    m_list->setVisible(!rows.isEmpty());
    syncChoice();
}

void PickProducts::toggle(const QString& id) {
    if (m_model) {
        m_model->toggle(m_model->rowOf(id));
        syncChoice();
    }
}

void PickProducts::syncChoice() {
    // Counts rows hidden by the search too: choose 2, search for something else, and it still says
    // 2.
    const int n = int(m_model->chosen().size());
    m_count->setText(n > 0 ? QString::number(n) + tr(" elegidos") : QString());
    // The number appears from 2 up; with 0 or 1 chosen the label stays the plain one.
    m_confirm->setLabel(n > 1 ? tr("Agregar ") + QString::number(n) : tr("Agregar al live"));
    QPointer<ui::StudioDialog> guard(m_dialog);
    // The action carries a copy of the set as it is now, so each change of choice must come
    // through here or confirming would send the earlier one. A set has no fixed order, so neither
    // do the ids sent.
    const QSet<QString> chosen = m_model->chosen();
    // With nothing chosen the button gets an empty action, so the dialog cannot finish with an
    // empty list.
    m_confirm->setAction(n >= 1 ? ui::SButton::Action([guard, chosen] {
        if (guard)
            guard->finish(QVariant(QStringList(chosen.begin(), chosen.end())));
    })
                                : ui::SButton::Action{});
}

} // namespace zo
