// The orders reply read with simdjson, straight into records. The rules are those of
// StudioOrder::fromJson (order_records.cpp), field by field; the readers of amounts, ids and
// times are shared by handing them the scalar as a QJsonValue.
#include "data/order_records.h"

#include "core/json_read.h"
#include "data/order_times.h"
#include "hosted/errors.h"

#include <QJsonArray>

#include <simdjson.h>

#include <cmath>

#include <algorithm>

namespace zo {

namespace {

namespace dom = simdjson::dom;

// Marked noreturn so that id() can end with this call and return nothing after it. The key must
// end in a NUL, which holds because the names come from whole string literals.
[[noreturn]] void refused(const char* key) {
    throw hosted::ReplyError(QStringLiteral("order record: \"%1\" is not of the expected type")
                                 .arg(QLatin1StringView(key)));
}

// Makes a copy, since the view points into the parser's buffer, which the next reply overwrites.
QString utf8(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// A scalar as Qt's reader would hold it; containers as empty ones (only their type counts).
QJsonValue scalar(const dom::element& e) {
    // value_unsafe() skips the error check, so a call has to sit under the case that has already
    // settled its type.
    switch (e.type()) {
    case dom::element_type::STRING:
        return utf8(e.get_string().value_unsafe());
    case dom::element_type::INT64:
        return QJsonValue(qint64(e.get_int64().value_unsafe()));
    // simdjson reports this type for integers above 9223372036854775807, which qint64 cannot hold;
    // as a double the number may lose its last digits.
    case dom::element_type::UINT64:
        return QJsonValue(double(e.get_uint64().value_unsafe()));
    case dom::element_type::DOUBLE: {
        // Qt's reader keeps an integral value that fits 64 bits as an integer.
        const double d = e.get_double().value_unsafe();
        // This is 2 to the 63rd, one past the largest qint64, hence the strict "<"; the lower
        // bound itself still fits. So 12.0 becomes the integer 12, while 1.5 and 1e30 stay
        // doubles.
        constexpr double limit = 9223372036854775808.0;
        if (std::trunc(d) == d && d >= -limit && d < limit)
            return QJsonValue(qint64(d));
        return QJsonValue(d);
    }
    case dom::element_type::BOOL:
        return QJsonValue(e.get_bool().value_unsafe());
    case dom::element_type::NULL_VALUE:
        return QJsonValue(QJsonValue::Null);
    case dom::element_type::ARRAY:
        return QJsonValue(QJsonArray());
    case dom::element_type::OBJECT:
        return QJsonValue(QJsonObject());
    }
    return {};
}

// The fields of an object by name, the last one winning as in Qt's reader.
template <size_t N>
struct Fields {
    // Held by reference, so the table must outlive the reader. A field is addressed by its
    // position in the table, and values[i] may be asked only where present[i] is true.
    const std::string_view (&names)[N];
    dom::element values[N];
    bool present[N] = {};

    // None for a missing object: a default element holds no document to ask.
    Fields(const std::string_view (&n)[N], const dom::element* object)
        : names(n) {
        if (!object || object->type() != dom::element_type::OBJECT)
            return;
        const dom::object fields = object->get_object().value_unsafe();
        for (const dom::key_value_pair field : fields) {
            // A later duplicate overwrites the earlier value: {"id":1,"id":2} leaves 2. Names
            // outside the table are skipped.
            for (size_t i = 0; i < N; ++i)
                if (field.key == names[i]) {
                    values[i] = field.value;
                    present[i] = true;
                    break;
                }
        }
    }
    // Points into this reader and must not outlive it. A JSON null still gives a pointer, unlike
    // has(), which counts it as absent; money() and timeOf() read both cases as a null.
    const dom::element* at(size_t i) const { return present[i] ? &values[i] : nullptr; }
    bool has(size_t i) const {
        return present[i] && values[i].type() != dom::element_type::NULL_VALUE;
    }
    QJsonValue value(size_t i) const { return present[i] ? scalar(values[i]) : QJsonValue(); }
    // Text; the fallback when absent or null; any other type refused.
    QString text(size_t i, const QString& fallback = {}) const {
        if (!has(i))
            return fallback;
        if (values[i].type() != dom::element_type::STRING)
            refused(names[i].data());
        return utf8(values[i].get_string().value_unsafe());
    }
    // Text or none, whatever else it is.
    std::optional<QString> textOr(size_t i) const {
        // Lenient where text() is strict: a numeric "note" gives none, a numeric "status" throws.
        if (!present[i] || values[i].type() != dom::element_type::STRING)
            return std::nullopt;
        return utf8(values[i].get_string().value_unsafe());
    }
    // A text or a number written as text.
    QString id(size_t i) const {
        // An absent or null id comes back empty instead of throwing; orderFrom refuses that for
        // the order's id but accepts it for its number.
        if (!has(i))
            return {};
        const dom::element_type t = values[i].type();
        // Going through scalar() first makes 42 and 42.0 both reach jsonText as the integer 42.
        if (t == dom::element_type::STRING || t == dom::element_type::INT64 ||
            t == dom::element_type::UINT64 || t == dom::element_type::DOUBLE)
            return jsonText(scalar(values[i]));
        refused(names[i].data());
    }
};

// An amount as Money::parse reads it; whole numbers straight, without the detour.
Money money(const dom::element* e, const QString& currency) {
    // Texts, doubles, integers beyond 64 signed bits and nulls go on to Money::parse, which gets a
    // JSON null for an absent amount.
    if (e && e->type() == dom::element_type::INT64)
        return Money(BigInt(qint64(e->get_int64().value_unsafe())), currency);
    return Money::parse(e ? scalar(*e) : QJsonValue(), currency);
}

// A time as the general reader reads it; texts of the backend's form straight.
std::optional<QDateTime> timeOf(const dom::element* e, OrderTimes& times) {
    // Handing over the raw bytes avoids building a QString when the text has the backend's form.
    // Where no time can be read, orderFrom puts `now` in its place.
    if (e && e->type() == dom::element_type::STRING)
        return times.parseUtf8(e->get_string().value_unsafe());
    return times.parse(e ? scalar(*e) : QJsonValue());
}

// order_records.cpp holds the same function; change both together, or the two readers will show
// different variants.
QString attributeText(const QJsonValue& v) {
    if (v.isString())
        return v.toString();
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return jsonText(v);
}

// itemFrom uses these positions as bare indices (2 is the quantity), so reordering the table means
// changing the numbers there.
constexpr std::string_view kItemKeys[] = {"title", "attributes", "quantity", "unit_minor",
                                          "image_path"};

OrderItem itemFrom(const dom::element& row, const QString& currency) {
    // An entry that is not an object leaves every field absent: the title stays empty, the
    // quantity stays 1 and the price is parsed from a null.
    const Fields f(kItemKeys, &row);
    OrderItem item;
    item.title = f.text(0);
    if (f.present[1] && f.values[1].type() == dom::element_type::OBJECT) {
        // Qt's objects hold their keys in order, and the last of a repeated key.
        QList<std::pair<QString, QJsonValue>> values;
        const dom::object attributes = f.values[1].get_object().value_unsafe();
        for (const dom::key_value_pair a : attributes) {
            const QString key = utf8(a.key);
            auto it = std::find_if(values.begin(), values.end(),
                                   [&key](const auto& kv) { return kv.first == key; });
            if (it != values.end())
                it->second = scalar(a.value);
            else
                values.append({key, scalar(a.value)});
        }
        // simdjson walks the keys in document order, so they are sorted here:
        // {"size":"M","colour":"red"} is shown as "red - M".
        std::sort(values.begin(), values.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        QStringList shown;
        for (const auto& [key, value] : values) {
            const QString text = attributeText(value);
            // Trimming only tests for blankness; a shown text keeps its own spaces. Skipping
            // blanks avoids a stray separator.
            if (!text.trimmed().isEmpty())
                shown.append(text);
        }
        item.variant = shown.join(QStringLiteral(" - "));
    }
    if (f.has(2)) {
        // Null or absent has kept the default of 1. Here 2 is taken directly, 2.0 arrives as a
        // double and goes through saturatedInteger, and the text "2" is refused.
        const dom::element_type t = f.values[2].type();
        if (t == dom::element_type::INT64)
            item.quantity = f.values[2].get_int64().value_unsafe();
        else if (t == dom::element_type::UINT64 || t == dom::element_type::DOUBLE)
            item.quantity = saturatedInteger(scalar(f.values[2]).toDouble());
        else
            refused("quantity");
    }
    item.unitPrice = money(f.at(3), currency);
    item.imagePath = f.textOr(4);
    return item;
}

// The positions are the indices orderFrom uses: 6 is the time, 16 the items. Adding a key at the
// end leaves the existing numbers right.
constexpr std::string_view kOrderKeys[] = {
    "id",        "currency",       "number",          "live_session_id", "status", "delivery_mode",
    "placed_at", "subtotal_minor", "shipping_minor",  "total_minor",     "shared", "payment",
    "buyer",     "note",           "tracking_number", "tracking_url",    "items",  "history"};
constexpr std::string_view kBuyerKeys[] = {"name", "username", "avatar_url", "recipient", "phone",
                                           "city", "zone",     "address",    "reference"};
constexpr std::string_view kStepKeys[] = {"to", "at"};

// Takes the fields in the same order as readOrder in order_records.cpp, so that a row with two bad
// fields fails on the same one in both.
StudioOrder orderFrom(const dom::element& row, const QString& planeCurrency, const QDateTime& now,
                      OrderTimes& times) {
    const Fields f(kOrderKeys, &row);
    StudioOrder o;
    o.id = f.id(0);
    if (o.id.isEmpty())
        throw hosted::ReplyError(QStringLiteral("order record: \"id\" is missing"));
    const QString currency = f.text(1, planeCurrency);
    o.number = f.id(2);
    o.liveSessionId = f.textOr(3);
    o.status = f.text(4);
    o.deliveryMode = f.text(5);
    o.placedAt = timeOf(f.at(6), times).value_or(now);
    o.subtotal = money(f.at(7), currency);
    // Keeps a missing charge apart from a free one: null leaves shipping none, 0 gives a Money of
    // zero.
    if (f.has(8))
        o.shipping = money(f.at(8), currency);
    if (f.has(9))
        o.total = money(f.at(9), currency);
    // Only a JSON true sets this; 1 or "true" leaves it false.
    o.shared = f.present[10] && f.values[10].type() == dom::element_type::BOOL &&
               f.values[10].get_bool().value_unsafe();
    o.payment = f.text(11, QStringLiteral("unpaid"));
    // An absent buyer must go in as a null pointer, because its slot in values is a default
    // element with no document behind it.
    const Fields b(kBuyerKeys, f.present[12] ? &f.values[12] : nullptr);
    o.buyer = StudioPerson::read(b.value(0), b.value(1), b.value(2));
    o.recipient = b.textOr(3);
    o.phone = b.textOr(4);
    o.city = b.textOr(5);
    o.zone = b.textOr(6);
    o.address = b.textOr(7);
    o.reference = b.textOr(8);
    o.note = f.textOr(13);
    o.trackingNumber = f.textOr(14);
    o.trackingUrl = f.textOr(15);
    if (f.present[16] && f.values[16].type() == dom::element_type::ARRAY) {
        const dom::array items = f.values[16].get_array().value_unsafe();
        for (const dom::element item : items)
            o.items.append(itemFrom(item, currency));
    }
    if (f.present[17] && f.values[17].type() == dom::element_type::ARRAY) {
        const dom::array steps = f.values[17].get_array().value_unsafe();
        for (const dom::element step : steps) {
            const Fields s(kStepKeys, &step);
            // A `to` that is not text becomes an empty string, and the step is still kept.
            const QJsonValue to = s.value(0);
            o.history.append(
                {to.isString() ? to.toString() : QString(), timeOf(s.at(1), times).value_or(now)});
        }
    }
    return o;
}

} // namespace

// A refused row throws out of the loop, so the caller gets the whole list or none of it.
QList<StudioOrder> ordersFromBody(const QByteArray& body, const QString& planeCurrency,
                                  const QDateTime& now) {
    QList<StudioOrder> orders;
    // simdjson reports empty input as an error, so a blank body has to be answered before parsing.
    if (body.trimmed().isEmpty())
        return orders;
    // One parser for the UI thread: its buffers are kept between replies.
    static dom::parser parser;
    // Elements point into the parser's memory, which the next parse reuses. The records copy what
    // they keep, so the returned list does not depend on it.
    dom::element doc;
    // The `true` lets simdjson copy the body into a padded buffer of its own: it reads past the
    // end of the text, and a QByteArray promises no such room.
    if (parser.parse(body.constData(), size_t(body.size()), true).get(doc) != simdjson::SUCCESS)
        throw hosted::ReplyError(QStringLiteral("The answer of studio_orders is not JSON"));
    if (doc.type() != dom::element_type::ARRAY)
        return orders;
    // Shared by the rows so that its offsets are reused: orders placed at 10:05 and 10:40 UTC on
    // one day need one zone lookup.
    OrderTimes times;
    const dom::array rows = doc.get_array().value_unsafe();
    orders.reserve(qsizetype(rows.size()));
    for (const dom::element row : rows)
        orders.append(orderFrom(row, planeCurrency, now, times));
    return orders;
}

} // namespace zo
