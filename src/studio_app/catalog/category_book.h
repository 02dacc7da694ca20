// The market's category tree and the translated names of its categories. The categories are
// read once per market and the site's translation files once per file, for the life of the
// process; screens that ask at the same time share one load. All of it on the UI thread.
#pragma once

#include "data/catalog_records.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace zo {

class StudioApi;

class CategoryBook {
public:
    // The market's categories: each top-level one followed by its children, then the rest
    // (deeper levels, orphans) in the table's order. A failed read is passed on and forgotten.
    static QCoro::Task<QList<CatalogCategory>> all(const StudioApi& api);
    // translate(labelKey), or prettify(slug) when that gives none.
    static QCoro::Task<QString> labelFor(const StudioApi& api, std::optional<QString> slug,
                                         std::optional<QString> labelKey);
    // "categories.moda.remeras" → the text at moda.remeras of the site's
    // /i18n/es/categories.json; none for a key without a dot, a missing file (asked again next
    // time) or a value that is not a non-blank text. Never fails.
    static QCoro::Task<std::optional<QString>> translate(const StudioApi& api,
                                                         std::optional<QString> labelKey);
    static QString prettify(const std::optional<QString>& slug);
    // The first category whose slug, label or "parent › label" equals the text after
    // normalize; none for an empty text or no match.
    static std::optional<CatalogCategory> match(const QList<CatalogCategory>& categories,
                                                const QString& text);
    // Puts the categories in the book's order (all() uses it; exposed for tests).
    static QList<CatalogCategory> ordered(const QList<CatalogCategory>& rows);

    // Drops every cached load (tests).
    static void forget();
};

} // namespace zo
