/*
 * Answers a table read by turning URL query parameters into one SQLite SELECT and its rows into
 * JSON. The path starts at a static catalogue, where each entry has a base query and a list of
 * typed columns. Requested columns, filters and sort terms are looked up in that list, and the
 * base query is wrapped as a subquery so that they apply to its result. Filter text is converted
 * by column kind on the way in, and stored values are converted back by the same kind on the way
 * out. Bad input ends the request through refuse.
 */
#include "tables.h"

using namespace Qt::StringLiterals;

namespace devserver::tables {

namespace {

enum class Kind { Text, Integer, Time, Boolean, JsonText };

struct Column {
    const char* name;
    Kind kind;
};

// The base query must mention both ?1, the caller's user id, and ?2, the plane code. SQLite
// numbers a plain ? one above the highest number used so far, so the filters that read appends
// start at ?3, in step with its argument list. That is why categories, which needs neither value,
// still names both.
struct Table {
    const char* name;
    // The caller's rows; its single parameter is the caller's user id.
    const char* base;
    QList<Column> columns;
    bool needsUser;
};

// Built once and never changed, so pointers to its tables and columns stay valid. The read code
// keeps such pointers and compares them.
const QList<Table>& allTables() {
    static const QList<Table> list = {
        {"seller_me",
         "SELECT id, owner_id AS user_id, display_name, slug, market, status, created_at "
         "FROM stores WHERE owner_id = ?1 AND market = ?2 AND status = 'approved'",
         {{"id", Kind::Text},
          {"user_id", Kind::Text},
          {"display_name", Kind::Text},
          {"slug", Kind::Text},
          {"market", Kind::Text},
          {"status", Kind::Text},
          {"created_at", Kind::Time}},
         true},
        {"seller_listings",
         "SELECT l.id, l.title, l.slug, l.status, l.moderation_passed_at, l.price_minor, "
         "l.compare_at_minor, l.currency, l.stock, l.category_slug, l.featured, l.created_at, "
         "l.updated_at FROM listings l JOIN stores s ON s.id = l.store_id "
         "WHERE s.owner_id = ?1 AND s.market = ?2 AND s.status = 'approved' AND l.archived_at IS "
         "NULL",
         {{"id", Kind::Text},
          {"title", Kind::Text},
          {"slug", Kind::Text},
          {"status", Kind::Text},
          {"moderation_passed_at", Kind::Time},
          {"price_minor", Kind::Integer},
          {"compare_at_minor", Kind::Integer},
          {"currency", Kind::Text},
          {"stock", Kind::Integer},
          {"category_slug", Kind::Text},
          {"featured", Kind::Boolean},
          {"created_at", Kind::Time},
          {"updated_at", Kind::Time}},
         true},
        {"categories",
         "SELECT id, slug, parent_id, label_key, position FROM categories WHERE ?1 IS NOT NULL OR "
         "?2 IS NOT NULL",
         {{"id", Kind::Text},
          {"slug", Kind::Text},
          {"parent_id", Kind::Text},
          {"label_key", Kind::Text},
          {"position", Kind::Integer}},
         false},
    };
    return list;
}

// Callers go on to use the checked value directly, so refuse must not return here.
[[noreturn]] void badQuery(const QString& message) {
    refuse(400, message, codes::badQuery);
}

// An exact, case-sensitive match. The SQL text is later built from the name stored in the returned
// column, not from the request's spelling.
const Column* findColumn(const Table& t, const QString& name) {
    for (const Column& c : t.columns)
        if (name == QLatin1StringView(c.name))
            return &c;
    return nullptr;
}

// Converts filter text to the form the column is stored in, so that SQLite compares like with
// like: true becomes 1, and a date becomes a number. The error messages quote at most 40
// characters of the input.
QVariant filterValue(const Column& c, const QString& text) {
    switch (c.kind) {
    case Kind::Integer: {
        bool ok = false;
        // Text that is empty, not a whole number or outside 64 bits clears ok and is refused.
        const qint64 n = text.toLongLong(&ok);
        if (!ok)
            badQuery(u"El valor "_s + text.left(40) + u" no es un número."_s);
        return n;
    }
    case Kind::Boolean:
        if (text == "true"_L1)
            return 1;
        if (text == "false"_L1)
            return 0;
        // Control cannot fall into the Time case, because badQuery does not return.
        badQuery(u"El valor "_s + text.left(40) + u" no es true ni false."_s);
    case Kind::Time: {
        const qint64 t = parseIsoTime(text);
        // A negative result counts as a parse failure, so times before the epoch cannot be used as
        // filters.
        if (t < 0)
            badQuery(u"El valor "_s + text.left(40) + u" no es una fecha."_s);
        return t;
    }
    default:
        return text;
    }
}

QJsonValue output(const Column& c, const QVariant& v) {
    // An SQL NULL arrives as an invalid QVariant and becomes JSON null, so the key is still
    // present in the row. Without this check a missing price would come out as 0.
    if (v.isNull())
        return QJsonValue();
    switch (c.kind) {
    case Kind::Integer:
        return v.toLongLong();
    case Kind::Boolean:
        return v.toLongLong() != 0;
    case Kind::Time:
        return isoTime(v);
    case Kind::JsonText:
        return jsonFromText(v);
    default:
        return v.toString();
    }
}

} // namespace

QJsonArray read(Backend& b, const std::optional<Caller>& caller, const QString& name,
                const QUrlQuery& query) {
    const Table* table = nullptr;
    for (const Table& t : allTables())
        if (name == QLatin1StringView(t.name))
            table = &t;
    // An unknown name is refused before the caller is looked at. An anonymous read of a table that
    // needs a user then gets an empty array, with its remaining parameters left unchecked.
    if (!table)
        refuse(404, u"No existe la tabla api."_s + name.left(63) + u"."_s, codes::unknownTable);
    if (table->needsUser && !caller)
        return QJsonArray();

    QList<const Column*> selected;
    const QString select = query.queryItemValue(u"select"_s, QUrl::FullyDecoded);
    if (select.isEmpty() || select.trimmed() == "*"_L1) {
        for (const Column& c : table->columns)
            selected.append(&c);
    } else {
        // Repeated names are kept once, so "id, title,id" selects id and title. An empty item, as
        // in "id,", matches no column and is refused, and so is a * mixed with names.
        for (const QString& raw : select.split(u',')) {
            const Column* c = findColumn(*table, raw.trimmed());
            if (!c)
                badQuery(u"La columna "_s + raw.trimmed().left(63) + u" no existe en "_s + name +
                         u"."_s);
            if (!selected.contains(c))
                selected.append(c);
        }
    }

    // Identifiers come only from the table's own column list; values are bound.
    QByteArray sql = "SELECT ";
    for (qsizetype i = 0; i < selected.size(); ++i)
        sql += (i ? ", " : "") + QByteArray(selected[i]->name);
    // The constant condition lets each filter be added as " AND ...". The subquery also makes
    // aliases such as user_id usable in filters, even when that column is not selected.
    sql += " FROM (" + QByteArray(table->base) + ") WHERE 1 = 1";
    // These fill ?1 and ?2. Each value appended later must follow the order in which its ? is
    // written into the SQL.
    Args args{caller ? caller->userId : QString(), b.settings.planeCode};
    QByteArray order;
    qint64 limit = 1000;
    qint64 offset = 0;

    // Filters under different or repeated keys are joined with AND, so created_at can be given
    // both gte and lt. Repeated order keys add further sort terms, while a later limit or offset
    // replaces the earlier one.
    for (const auto& [key, rawValue] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == "select"_L1)
            continue;
        if (key == "order"_L1) {
            for (const QString& term : rawValue.split(u',')) {
                // A term is a column with at most two modifiers. "price_minor.desc,title" becomes
                // ORDER BY price_minor DESC NULLS FIRST, title ASC NULLS LAST. The null placement
                // is always written out because SQLite's own default is the reverse.
                const QStringList parts = term.trimmed().split(u'.');
                const Column* c = findColumn(*table, parts.value(0));
                if (!c || parts.size() > 3)
                    badQuery(u"No se puede ordenar por "_s + term.left(63) + u"."_s);
                bool desc = false;
                QByteArray nulls;
                for (qsizetype i = 1; i < parts.size(); ++i) {
                    if (parts[i] == "desc"_L1)
                        desc = true;
                    else if (parts[i] == "asc"_L1)
                        desc = false;
                    else if (parts[i] == "nullslast"_L1)
                        nulls = " NULLS LAST";
                    else if (parts[i] == "nullsfirst"_L1)
                        nulls = " NULLS FIRST";
                    else
                        badQuery(u"No se puede ordenar por "_s + term.left(63) + u"."_s);
                }
                // Without a choice, nulls come first in descending order, as in the database.
                if (nulls.isEmpty())
                    nulls = desc ? " NULLS FIRST" : " NULLS LAST";
                order += (order.isEmpty() ? " ORDER BY " : ", ") + QByteArray(c->name) +
                         (desc ? " DESC" : " ASC") + nulls;
            }
            continue;
        }
        if (key == "limit"_L1 || key == "offset"_L1) {
            bool ok = false;
            const qint64 n = rawValue.toLongLong(&ok);
            if (!ok || n < 0)
                badQuery(u"El valor de "_s + key + u" no es válido."_s);
            (key == "limit"_L1 ? limit : offset) = n;
            continue;
        }
        const Column* c = findColumn(*table, key);
        if (!c)
            badQuery(u"La columna "_s + key.left(63) + u" no existe en "_s + name + u"."_s);
        const QByteArray col = c->name;
        if (rawValue == "is.null"_L1) {
            sql += " AND " + col + " IS NULL";
        } else if (rawValue == "not.is.null"_L1) {
            sql += " AND " + col + " IS NOT NULL";
        } else if (rawValue.startsWith("in.("_L1) && rawValue.endsWith(u')')) {
            // Drops the four characters of "in.(" and the closing bracket: "in.(a,b)" has 8
            // characters, so mid(4, 3) gives "a,b". Commas always separate values. "in.()" yields
            // one empty value, which a text column compares and the other kinds refuse.
            const QStringList values = rawValue.mid(4, rawValue.size() - 5).split(u',');
            if (values.size() > 500)
                badQuery(u"Demasiados valores en el filtro."_s);
            sql += " AND " + col + " IN (";
            for (qsizetype i = 0; i < values.size(); ++i) {
                sql += i ? ", ?" : "?";
                args.append(filterValue(*c, values[i].trimmed()));
            }
            sql += ")";
        } else {
            // The dot is part of each prefix, so "gte.5" cannot match "gt." and the order of the
            // list does not matter.
            static const QList<QPair<QString, QByteArray>> ops = {
                {u"eq."_s, " = ?"},   {u"neq."_s, " <> ?"}, {u"gte."_s, " >= ?"},
                {u"lte."_s, " <= ?"}, {u"gt."_s, " > ?"},   {u"lt."_s, " < ?"}};
            bool matched = false;
            for (const auto& [prefix, op] : ops) {
                if (rawValue.startsWith(prefix)) {
                    sql += " AND " + col + op;
                    args.append(filterValue(*c, rawValue.mid(prefix.size())));
                    matched = true;
                    break;
                }
            }
            if (!matched)
                badQuery(u"El filtro de "_s + key.left(63) + u" no es válido."_s);
        }
    }
    // The sort text is held back until here because filters may follow order in the query string,
    // and SQL needs WHERE first.
    sql += order + " LIMIT ? OFFSET ?";
    // The cap holds whatever was asked for: limit=5000 returns at most 1000 rows, and limit=0
    // returns none.
    args.append(qMin<qint64>(limit, 1000));
    args.append(offset);

    QJsonArray out;
    for (const Row& r : b.db.select(sql.constData(), args)) {
        QJsonObject o;
        // Values are looked up by column name. QJsonObject sorts its keys, so the order given in
        // select does not show in the output.
        for (const Column* c : selected)
            o.insert(QLatin1StringView(c->name), output(*c, r.value(QLatin1StringView(c->name))));
        out.append(o);
    }
    return out;
}

} // namespace devserver::tables
