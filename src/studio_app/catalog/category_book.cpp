/*
 * Builds a market's category list with Spanish labels, and keeps both the lists and the
 * translation files in process-wide tables of shared results. The first caller for a key puts an
 * unfinished result in the table before it waits, so later callers find it and wait on the same
 * load. When a load fails, its entry is taken out before the waiters are answered, which lets the
 * next call try again. For the labels, control runs from loadCategories through labelFor and
 * translate to translationFile and fetchFile.
 */
#include "catalog/category_book.h"

#include "catalog/catalog_text.h"
#include "core/json_read.h"
#include "core/session.h"
#include "data/studio_api.h"
#include "hosted/http_client.h"
#include "hosted/shared_result.h"

#include <QHash>
#include <QJsonDocument>
#include <QSet>

#include <chrono>
#include <memory>

namespace zo {

namespace {

using File = std::optional<QJsonObject>;

// Pending and finished loads, keyed "<site>|<file>" and by market code.
QHash<QString, hosted::SharedResult<File>>& files() {
    static QHash<QString, hosted::SharedResult<File>> cache;
    return cache;
}

QHash<QString, hosted::SharedResult<QList<CatalogCategory>>>& markets() {
    static QHash<QString, hosted::SharedResult<QList<CatalogCategory>>> cache;
    return cache;
}

struct LaterDelete {
    void operator()(QObject* o) const { o->deleteLater(); }
};

// A status other than 200, a body that isn't a JSON object and a failed or timed-out request all
// end as an empty File. The label then falls back to the slug and the category load goes on.
QCoro::Task<File> fetchFile(QString url) {
    // Deleted from the event loop: this coroutine resumes inside the client's own answer.
    const std::unique_ptr<hosted::HttpClient, LaterDelete> http(new hosted::HttpClient);
    hosted::HttpRequest request;
    request.url = QUrl(url);
    request.timeout = std::chrono::seconds(10);
    try {
        const hosted::HttpResponse answer = co_await http->send(std::move(request));
        if (answer.status != 200) {
            co_return File();
        }
        const QJsonDocument doc = QJsonDocument::fromJson(answer.body);
        if (!doc.isObject()) {
            co_return File();
        }
        co_return File(doc.object());
    } catch (...) {
        co_return File();
    }
}

// The strings are taken by value so that they live in the coroutine's frame while it is suspended.
QCoro::Task<File> translationFile(QString siteUrl, QString name) {
    const QString key = siteUrl + QLatin1Char('|') + name;
    auto found = files().constFind(key);
    if (found != files().constEnd()) {
        // Copied out before waiting: other callers may insert or erase entries meanwhile, which
        // would invalidate the iterator.
        const hosted::SharedResult<File> pending = found.value();
        File file = co_await pending.wait();
        co_return file;
    }
    hosted::SharedResult<File> result;
    // Must come before the first co_await. Otherwise a second caller could arrive during the
    // request and start another one.
    files().insert(key, result);
    const QString url = siteUrl + QStringLiteral("/i18n/es/") + name + QStringLiteral(".json");
    File file = co_await fetchFile(url);
    if (!file) {
        // Asked again next time.
        auto it = files().find(key);
        // The table is searched anew because forget() may have emptied it during the request. A
        // finished entry under this key belongs to another load, as this one's result is still
        // open here, and it is kept.
        if (it != files().end() && !it.value().isFinished()) {
            files().erase(it);
        }
    }
    // Finished only after the entry is gone, so a waiter that asks again starts a new request.
    // Waiters get the same empty File on failure, not an exception.
    result.finish(file);
    co_return file;
}

QCoro::Task<QList<CatalogCategory>> loadCategories(const StudioApi* api) {
    const QList<QJsonObject> rows = co_await api->categoryRows();
    QList<CatalogCategory> categories;
    QHash<QString, QString> labels;
    for (const QJsonObject& row : rows) {
        const RowReader r(row, QStringLiteral("CatalogCategory"));
        CatalogCategory c;
        c.id = r.idText(QStringLiteral("id"));
        c.slug = r.text(QStringLiteral("slug"));
        const QString parent = r.idText(QStringLiteral("parent_id"));
        // A category without a parent must keep parentId unset, not empty: ordered() takes unset
        // as top-level.
        if (!parent.isEmpty()) {
            c.parentId = parent;
        }
        const std::optional<QString> key = r.optText(QStringLiteral("label_key"));
        const std::optional<QString> slug = c.slug;
        // Labels are awaited one after another; once a file has been read, further keys with the
        // same first part are answered from the table.
        c.label = co_await CategoryBook::labelFor(*api, slug, key);
        labels.insert(c.id, c.label);
        categories << c;
    }
    // A second pass is needed because a row may come before its parent. A parent that isn't among
    // the rows leaves parentLabel unset, and match() then skips the "parent › label" form.
    for (CatalogCategory& c : categories) {
        if (c.parentId && labels.contains(*c.parentId)) {
            c.parentLabel = labels.value(*c.parentId);
        }
    }
    co_return CategoryBook::ordered(categories);
}

} // namespace

// `api` is used across waits by reference, so the caller must keep it alive until the task ends.
QCoro::Task<QList<CatalogCategory>> CategoryBook::all(const StudioApi& api) {
    const QString market = api.session().plane().code;
    auto found = markets().constFind(market);
    if (found != markets().constEnd()) {
        const hosted::SharedResult<QList<CatalogCategory>> pending = found.value();
        QList<CatalogCategory> categories = co_await pending.wait();
        co_return categories;
    }
    hosted::SharedResult<QList<CatalogCategory>> result;
    markets().insert(market, result);
    std::exception_ptr failure;
    QList<CatalogCategory> categories;
    try {
        categories = co_await loadCategories(&api);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The entry goes first, then the waiters receive the failure through the shared result,
        // and this caller gets the same exception by the rethrow.
        auto it = markets().find(market);
        if (it != markets().end() && !it.value().isFinished()) {
            markets().erase(it);
        }
        result.fail(failure);
        std::rethrow_exception(failure);
    }
    result.finish(categories);
    co_return categories;
}

QCoro::Task<QString> CategoryBook::labelFor(const StudioApi& api, std::optional<QString> slug,
                                            std::optional<QString> labelKey) {
    const std::optional<QString> label = co_await translate(api, labelKey);
    QString text = label ? *label : prettify(slug);
    co_return text;
}

QCoro::Task<std::optional<QString>> CategoryBook::translate(const StudioApi& api,
                                                            std::optional<QString> labelKey) {
    if (!labelKey || labelKey->isEmpty()) {
        co_return std::nullopt;
    }
    const QStringList parts = labelKey->split(QLatin1Char('.'));
    if (parts.size() < 2) {
        co_return std::nullopt;
    }
    const QString siteUrl = api.session().config().siteUrl();
    const File file = co_await translationFile(siteUrl, parts.first());
    if (!file) {
        co_return std::nullopt;
    }
    // Starts at the whole file and goes one level down per part: for "categories.moda.remeras",
    // first "moda", then "remeras". A missing member gives an undefined value, which fails the
    // object test of the next round or the string test after the loop.
    QJsonValue value = *file;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        if (!value.isObject()) {
            co_return std::nullopt;
        }
        value = value.toObject().value(parts.at(i));
    }
    if (!value.isString() || value.toString().trimmed().isEmpty()) {
        co_return std::nullopt;
    }
    co_return value.toString();
}

QString CategoryBook::prettify(const std::optional<QString>& slug) {
    // The zo:: is essential: without it the name would find this same method and recurse without
    // end.
    return zo::prettify(slug);
}

std::optional<CatalogCategory> CategoryBook::match(const QList<CatalogCategory>& categories,
                                                   const QString& text) {
    const QString wanted = normalize(text);
    // Without this, a blank text would match a category whose slug or label normalizes to nothing.
    if (wanted.isEmpty()) {
        return std::nullopt;
    }
    for (const CatalogCategory& c : categories) {
        if (normalize(c.slug) == wanted || normalize(c.label) == wanted) {
            return c;
        }
        // normalize turns the " › " into one space, so "Moda › Remeras" and "moda remeras" both
        // match. A label found under two parents gives the earlier row; the path form tells them
        // apart.
        if (c.parentLabel &&
            normalize(*c.parentLabel + QStringLiteral(" › ") + c.label) == wanted) {
            return c;
        }
    }
    return std::nullopt;
}

// Works on row indexes, so rows with equal ids remain distinct and each row comes out exactly
// once. Example: A (top), C (child of B), B (child of A) gives A, B, and then C from the last
// loop, because B is not top-level.
QList<CatalogCategory> CategoryBook::ordered(const QList<CatalogCategory>& rows) {
    QList<CatalogCategory> out;
    QSet<qsizetype> placed;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].parentId) {
            continue;
        }
        out << rows[i];
        placed.insert(i);
        for (qsizetype j = 0; j < rows.size(); ++j) {
            // The placed test matters when two top-level rows share an id: their children are
            // listed under the first only.
            if (rows[j].parentId == rows[i].id && !placed.contains(j)) {
                out << rows[j];
                placed.insert(j);
            }
        }
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!placed.contains(i)) {
            out << rows[i];
        }
    }
    return out;
}

// Loads under way hold their own handle to the shared result, so callers already waiting are still
// answered.
void CategoryBook::forget() {
    files().clear();
    markets().clear();
}

} // namespace zo
