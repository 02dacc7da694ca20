/*
 * Turns the loaded products into what the section shows: a filtered and sorted list, figures,
 * category tabs and a few card texts. ProductIndex holds the products in one unchanging list, and
 * everything else in it refers to them by position, so setProducts replaces the list and resets
 * all derived data together. A visible() call takes a cached order for the chosen sort, walks it
 * through the filters and builds missing search texts as it goes; prepare() fills the same texts
 * ahead of time. The remaining functions keep no state and compute from their arguments.
 */
#include "products_view.h"

#include "catalog/catalog_text.h"

#include "ui/format/format.h"

#include <QLocale>
#include <QObject>

#include <algorithm>
#include <cmath>

namespace zo::products {

// sortFromKey searches this list, so a sort left out here could not be read back from its key.
QList<Sort> allSorts() {
    return {Sort::recent, Sort::priceAsc, Sort::priceDesc, Sort::views, Sort::sales, Sort::name};
}

QString sortLabel(Sort sort) {
    switch (sort) {
    case Sort::recent:
        return QObject::tr("Más recientes");
    case Sort::priceAsc:
        return QObject::tr("Precio: menor a mayor");
    case Sort::priceDesc:
        return QObject::tr("Precio: mayor a menor");
    case Sort::views:
        return QObject::tr("Más vistos en vivos");
    case Sort::sales:
        return QObject::tr("Más vendidos en vivos");
    case Sort::name:
        return QObject::tr("Nombre A–Z");
    }
    return {};
}

// Untranslated, unlike sortLabel, because sortFromKey compares against these exact texts; each key
// must stay unique.
QString sortKey(Sort sort) {
    switch (sort) {
    case Sort::recent:
        return QStringLiteral("recent");
    case Sort::priceAsc:
        return QStringLiteral("priceAsc");
    case Sort::priceDesc:
        return QStringLiteral("priceDesc");
    case Sort::views:
        return QStringLiteral("views");
    case Sort::sales:
        return QStringLiteral("sales");
    case Sort::name:
        return QStringLiteral("name");
    }
    return {};
}

std::optional<Sort> sortFromKey(const QString& key) {
    for (Sort s : allSorts()) {
        if (sortKey(s) == key)
            return s;
    }
    return std::nullopt;
}

// The first of each pair is the value stockMatches tests for. A value it doesn't know lets every
// product through, and the 5 in the label repeats its limit, so change both together.
QList<std::pair<QString, QString>> stockChoices() {
    return {{QStringLiteral("all"), QObject::tr("Todos")},
            {QStringLiteral("in"), QObject::tr("En stock")},
            {QStringLiteral("low"), QObject::tr("Stock bajo (≤5)")},
            {QStringLiteral("out"), QObject::tr("Sin stock")}};
}

QList<std::pair<QString, QString>> statusChoices() {
    QList<std::pair<QString, QString>> out{{QStringLiteral("all"), QObject::tr("Todos")}};
    // The raw status is kept as the value because visible() compares it directly with the
    // product's status.
    for (const QString& status : productStatuses())
        out.append({status, statusLabel(status)});
    return out;
}

bool Filters::active() const {
    return category.has_value() || !search.isEmpty() || sort != Sort::recent ||
           status != QStringLiteral("all") || stock != QStringLiteral("all");
}

QString slugOf(const StudioProduct& product) {
    return product.categorySlug.value_or(QString());
}

// A slug without a known label falls back to a text made from the slug itself; the empty slug is
// passed on as "no category".
QString CategoryNames::labelOf(const QString& slug) const {
    const auto it = labels.constFind(slug);
    if (it != labels.cend())
        return *it;
    return prettify(slug.isEmpty() ? std::nullopt : std::optional<QString>(slug));
}

// Part of the search text, so typing the parent category's name also finds the product. The
// comparison with the label avoids the same word twice.
QString CategoryNames::textOf(const StudioProduct& product) const {
    const QString slug = slugOf(product);
    const QString label = labelOf(slug);
    const auto parent = parents.constFind(slug);
    if (parent != parents.cend() && *parent != label)
        return *parent + QLatin1Char(' ') + label;
    return label;
}

bool stockMatches(const QString& filter, qint64 stock) {
    if (filter == QLatin1String("in"))
        return stock >= 1;
    if (filter == QLatin1String("low"))
        return stock >= 1 && stock <= 5;
    if (filter == QLatin1String("out"))
        return stock <= 0;
    return true;
}

// Ids map to positions in the new list; if an id occurs twice, find() returns the later position.
// Search texts start out unbuilt and the cached orders are dropped, since both belong to the old
// positions.
void ProductIndex::setProducts(QList<StudioProduct> products, const CategoryNames& names) {
    m_store = std::make_shared<const QList<StudioProduct>>(std::move(products));
    m_names = names;
    m_byId.clear();
    m_byId.reserve(m_store->size());
    for (int i = 0; i < m_store->size(); ++i)
        m_byId.insert(m_store->at(i).id, i);
    m_haystacks = QVector<QString>(m_store->size());
    m_built = QVector<bool>(m_store->size(), false);
    m_prepared = 0;
    m_orders.clear();
}

void ProductIndex::setNames(const CategoryNames& names) {
    if (names == m_names)
        return;
    // The sort orders stay, as none of them depends on category names. The search texts do, so
    // they are marked unbuilt and prepare() starts again from the first product.
    m_names = names;
    m_built.fill(false);
    m_prepared = 0;
}

int ProductIndex::find(const QString& id) const {
    return m_byId.value(id, -1);
}

const QString& ProductIndex::haystack(int i) const {
    if (!m_built[i]) {
        const StudioProduct& p = m_store->at(i);
        // The spaces between the parts matter: search words contain none, so a word can't match
        // across the end of one field and the start of the next.
        m_haystacks[i] = normalize(p.title + QLatin1Char(' ') + p.description + QLatin1Char(' ') +
                                   p.tags.join(QLatin1Char(' ')) + QLatin1Char(' ') + p.shortId() +
                                   QLatin1Char(' ') + m_names.textOf(p));
        m_built[i] = true;
    }
    return m_haystacks[i];
}

bool ProductIndex::prepare(int count) {
    const int n = size();
    // Positions that a search has already built count too, but cost almost nothing. With 10
    // products and a count of 4, the calls return true, true, then false; with no products the
    // first returns false.
    while (count > 0 && m_prepared < n) {
        haystack(m_prepared++);
        --count;
    }
    return m_prepared < n;
}

// Needs a store, which visible() checks first. The result points into the cache, so use it before
// asking for another sort, whose insertion may move the entries.
const QVector<int>& ProductIndex::order(Sort sort) const {
    const int key = int(sort);
    auto it = m_orders.find(key);
    if (it != m_orders.end())
        return *it;
    const QList<StudioProduct>& all = *m_store;
    QVector<int> order(all.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    // Products without a price go last in both directions: 30, none, 10 becomes 10, 30, none
    // ascending and 30, 10, none descending. Two without a price count as equal and keep their
    // loaded order.
    auto byPrice = [&all](bool ascending) {
        return [&all, ascending](int a, int b) {
            const auto& pa = all[a].price;
            const auto& pb = all[b].price;
            if (!pa || !pb)
                return pa.has_value() && !pb.has_value();
            return ascending ? pa->amount() < pb->amount() : pa->amount() > pb->amount();
        };
    };
    switch (sort) {
    case Sort::recent:
        std::stable_sort(order.begin(), order.end(),
                         [&all](int a, int b) { return all[a].createdAt > all[b].createdAt; });
        break;
    case Sort::priceAsc:
        std::stable_sort(order.begin(), order.end(), byPrice(true));
        break;
    case Sort::priceDesc:
        std::stable_sort(order.begin(), order.end(), byPrice(false));
        break;
    case Sort::views:
        std::stable_sort(order.begin(), order.end(),
                         [&all](int a, int b) { return all[a].liveViews > all[b].liveViews; });
        break;
    case Sort::sales:
        std::stable_sort(order.begin(), order.end(),
                         [&all](int a, int b) { return all[a].liveSales > all[b].liveSales; });
        break;
    case Sort::name: {
        // Normalized once per product rather than in every comparison; indexed by position, so it
        // stays valid while the order is rearranged.
        QVector<QString> names(all.size());
        for (int i = 0; i < all.size(); ++i)
            names[i] = normalize(all[i].title);
        // By character codes, as the seller's alphabet is not the point here.
        std::stable_sort(order.begin(), order.end(), [&names](int a, int b) {
            return QString::compare(names[a], names[b], Qt::CaseSensitive) < 0;
        });
        break;
    }
    }
    return *m_orders.insert(key, std::move(order));
}

QVector<int> ProductIndex::visible(const Filters& filters) const {
    QVector<int> out;
    if (!m_store)
        return out;
    // Normalized like the search texts, so both sides compare alike. Every word must occur
    // somewhere, in whatever order and also inside longer words; an empty search gives no words
    // and builds no texts.
    const QStringList words = normalize(filters.search).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const bool anyStatus = filters.status == QLatin1String("all");
    const QVector<int>& sorted = order(filters.sort);
    out.reserve(sorted.size());
    // Walking the sorted positions leaves the result already in order. The search test comes last,
    // so texts are built just for products that pass the cheaper filters.
    for (int i : sorted) {
        const StudioProduct& p = m_store->at(i);
        if (filters.category && slugOf(p) != *filters.category)
            continue;
        if (!anyStatus && p.status != filters.status)
            continue;
        if (!stockMatches(filters.stock, p.stock))
            continue;
        if (!words.isEmpty()) {
            const QString& hay = haystack(i);
            const bool all = std::all_of(words.begin(), words.end(),
                                         [&hay](const QString& w) { return hay.contains(w); });
            if (!all)
                continue;
        }
        out.append(i);
    }
    return out;
}

Figure::Tone viewsChange(qint64 week, qint64 previous, QString* text) {
    if (previous == 0) {
        *text = QStringLiteral("—");
        return Figure::Tone::muted;
    }
    // The zero case above keeps this division defined. 150 views after 120 give 0.25, "+25% esta
    // semana" and good; 90 after 120 give "-25% esta semana" and bad. No change counts as good.
    const double g = double(week - previous) / double(previous);
    const qint64 whole = qint64(std::llround(std::fabs(g * 100.0)));
    *text = (g >= 0 ? QStringLiteral("+") : QStringLiteral("-")) + QString::number(whole) +
            QObject::tr("% esta semana");
    return g >= 0 ? Figure::Tone::good : Figure::Tone::bad;
}

QList<Figure> figures(const QList<StudioProduct>& products, const QDateTime& now) {
    const qint64 total = products.size();
    // Seven days of 24 hours back from now, not the start of a calendar week.
    const QDateTime weekAgo = now.addSecs(-604800);
    qint64 fresh = 0, inStock = 0, offers = 0, views = 0, week = 0, previous = 0;
    for (const StudioProduct& p : products) {
        fresh += p.createdAt > weekAgo;
        inStock += p.stock > 0;
        offers += p.offerPrice.has_value();
        views += p.liveViews;
        week += p.liveViewsWeek;
        previous += p.liveViewsPrevWeek;
    }
    auto share = [total](qint64 n) -> QString {
        // An empty catalogue shows a dash instead of dividing by zero.
        if (total == 0)
            return QStringLiteral("—");
        return ui::percent(double(n) / double(total), 0) + QObject::tr(" del catálogo");
    };
    QList<Figure> out;
    out.append({QObject::tr("Productos totales"), QString::number(total),
                fresh > 0
                    ? QStringLiteral("+") + QString::number(fresh) + QObject::tr(" esta semana")
                    : QObject::tr("Ninguno nuevo esta semana"),
                fresh > 0 ? Figure::Tone::good : Figure::Tone::muted});
    out.append({QObject::tr("En stock"), QString::number(inStock), share(inStock)});
    out.append({QObject::tr("Con oferta activa"), QString::number(offers), share(offers)});
    Figure viewsFigure{QObject::tr("Vistas en vivos"), ui::compact(views), {}};
    viewsFigure.tone = viewsChange(week, previous, &viewsFigure.caption);
    out.append(viewsFigure);
    return out;
}

QString CategoryTab::text() const {
    return label + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')');
}

QList<CategoryTab> categoryTabs(const QList<StudioProduct>& products, const CategoryNames& names) {
    QHash<QString, int> counts;
    // Remembers the slugs in the order first met, since the hash has no dependable order to build
    // tabs from.
    QStringList slugs;
    for (const StudioProduct& p : products) {
        const QString slug = slugOf(p);
        auto it = counts.find(slug);
        if (it == counts.end()) {
            counts.insert(slug, 1);
            slugs.append(slug);
        } else {
            ++*it;
        }
    }
    // For a category without a known label, ties are ordered by its slug, although the tab shows
    // the text from labelOf.
    auto sortName = [&names](const QString& slug) {
        const auto it = names.labels.constFind(slug);
        return it != names.labels.cend() ? *it : slug;
    };
    std::stable_sort(slugs.begin(), slugs.end(), [&](const QString& a, const QString& b) {
        if (counts[a] != counts[b])
            return counts[a] > counts[b];
        return sortName(a) < sortName(b);
    });
    QList<CategoryTab> tabs{{std::nullopt, QObject::tr("Todos"), int(products.size())}};
    for (const QString& slug : slugs)
        tabs.append({slug, names.labelOf(slug), counts[slug]});
    return tabs;
}

// Two columns start at a width of 480, three at 728 and four at 976; anything narrower than 480
// gets one.
int gridColumns(int width) {
    return std::clamp((width + 16) / 248, 1, 4);
}

QString offerEndLine(const QDateTime& end, const QDateTime& now) {
    const QLocale spanish(QLocale::Spanish);
    // At 10:00, an offer ending at 05:59 tomorrow shows just the time, while one ending at 06:00
    // also shows the date. An end already past gives a negative difference and so just the time.
    const bool far = now.secsTo(end) >= 20 * 3600;
    return QObject::tr("Hasta ") +
           spanish.toString(end, far ? QStringLiteral("d MMM, HH:mm") : QStringLiteral("HH:mm"));
}

QString priceLine(const StudioProduct& product) {
    if (!product.price)
        return QStringLiteral("—");
    const QString price = product.price->format();
    return product.variantCount > 1 ? QObject::tr("desde ") + price : price;
}

} // namespace zo::products
