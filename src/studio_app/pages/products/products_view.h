// What the Productos section shows of the store's products, without widgets: the filters and
// the sort order, the category names and tabs, the four figures, and an index over the
// loaded products that answers the visible list fast enough for a keystroke in a store of
// tens of thousands (each product's search text is built once per load, each sort once).
#pragma once

#include "data/studio_product.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVector>

#include <memory>
#include <optional>

namespace zo::products {

enum class Sort { recent, priceAsc, priceDesc, views, sales, name };

// In the order of the "Ordenar por" list.
QList<Sort> allSorts();
QString sortLabel(Sort sort);
QString sortKey(Sort sort);
std::optional<Sort> sortFromKey(const QString& key);

// The stock filter's values and labels, "all" first.
QList<std::pair<QString, QString>> stockChoices();
// The status filter's values and labels: "all" ("Todos"), then the listing statuses.
QList<std::pair<QString, QString>> statusChoices();

struct Filters {
    // A category slug; none: all; empty text: products without category.
    std::optional<QString> category;
    QString search; // trimmed
    Sort sort = Sort::recent;
    QString status = QStringLiteral("all");
    QString stock = QStringLiteral("all");

    // Whether any of the five differs from its start value.
    bool active() const;
    friend bool operator==(const Filters&, const Filters&) = default;
};

// The product's category slug, empty text for none.
QString slugOf(const StudioProduct& product);

// Category labels by slug (empty text for products without category) and parent labels.
struct CategoryNames {
    QHash<QString, QString> labels;
    QHash<QString, QString> parents;

    QString labelOf(const QString& slug) const;
    // The label, or the parent label and the label when the parent is known and differs.
    QString textOf(const StudioProduct& product) const;
    friend bool operator==(const CategoryNames&, const CategoryNames&) = default;
};

// Stock filter rules: "in" stock ≥ 1, "low" 1 … 5, "out" ≤ 0, anything else all.
bool stockMatches(const QString& filter, qint64 stock);

// The loaded products and what answers the visible list quickly.
class ProductIndex {
public:
    using Store = std::shared_ptr<const QList<StudioProduct>>;

    void setProducts(QList<StudioProduct> products, const CategoryNames& names);
    // New names change the category texts, and with them the search texts.
    void setNames(const CategoryNames& names);

    const Store& store() const { return m_store; }
    int size() const { return m_store ? int(m_store->size()) : 0; }
    const StudioProduct& at(int i) const { return m_store->at(i); }
    // The position of the product with that id, or -1.
    int find(const QString& id) const;

    // Positions of the visible products, in the sort order.
    QVector<int> visible(const Filters& filters) const;

    // Builds up to `count` search texts not built yet; false once all are built. Lets a page
    // prepare them in slices after the first picture instead of on the first keystroke.
    bool prepare(int count);

private:
    const QString& haystack(int i) const;
    const QVector<int>& order(Sort sort) const;

    Store m_store;
    CategoryNames m_names;
    QHash<QString, int> m_byId;
    mutable QVector<QString> m_haystacks;
    mutable QVector<bool> m_built;
    mutable int m_prepared = 0;
    mutable QHash<int, QVector<int>> m_orders;
};

// One of the four figures on top of the page.
struct Figure {
    enum class Tone { good, bad, muted };
    QString label;
    QString value;
    QString caption;
    Tone tone = Tone::muted;
    friend bool operator==(const Figure&, const Figure&) = default;
};

// "Productos totales", "En stock", "Con oferta activa", "Vistas en vivos", over all products.
QList<Figure> figures(const QList<StudioProduct>& products, const QDateTime& now);
// The change of this week's views against the previous week's: its text and whether it is
// good; "—" and muted when last week had none.
Figure::Tone viewsChange(qint64 week, qint64 previous, QString* text);

struct CategoryTab {
    std::optional<QString> slug; // none: "Todos"
    QString label;
    int count = 0;
    QString text() const; // label + " (" + count + ")"
    friend bool operator==(const CategoryTab&, const CategoryTab&) = default;
};

// "Todos" first, then one tab per category by count, equal counts by label.
QList<CategoryTab> categoryTabs(const QList<StudioProduct>& products, const CategoryNames& names);

// Grid columns for a grid area `width` wide: floor((width + 16) / 248), 1 to 4.
int gridColumns(int width);

// "Hasta d MMM, HH:mm" when the end is 20 hours or more away, else "Hasta HH:mm".
QString offerEndLine(const QDateTime& end, const QDateTime& now);

// The price line of a card: "desde " before the price with several variants; "—" without.
QString priceLine(const StudioProduct& product);

} // namespace zo::products
