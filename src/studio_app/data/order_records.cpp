#include "data/order_records.h"

#include "core/json_read.h"
#include "hosted/errors.h"

#include <QHash>
#include <QJsonArray>

namespace zo {

namespace {

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
qint64 daysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The times of a list in local time. Converting each one to local time asks the system for
// its zone every time, which costs more than the rest of the reading together; the offset is
// asked once per hour of the timeline instead.
class LocalTimes {
public:
    QDateTime at(qint64 utcMs) {
        const qint64 hour = utcMs >= 0 ? utcMs / 3600000 : (utcMs - 3599999) / 3600000;
        auto it = m_offsets.constFind(hour);
        if (it == m_offsets.constEnd())
            it = m_offsets.insert(hour, QDateTime::fromMSecsSinceEpoch(utcMs).offsetFromUtc());
        return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::OffsetFromUTC, *it);
    }

    // "2027-01-02T10:00:00Z", with or without a fraction, "Z" or a "+hh:mm" offset, read
    // directly; any other form through the general reader.
    std::optional<QDateTime> parse(const QJsonValue& value) {
        if (!value.isString())
            return parseTimestamp(jsonText(value));
        const QString text = value.toString();
        if (const auto ms = quick(text))
            return at(*ms);
        return parseTimestamp(text);
    }

private:
    static std::optional<qint64> quick(QStringView t) {
        const auto digits = [&t](int at, int n, int* out) {
            int v = 0;
            for (int i = at; i < at + n; ++i) {
                if (i >= t.size() || t[i] < u'0' || t[i] > u'9')
                    return false;
                v = v * 10 + (t[i].unicode() - u'0');
            }
            *out = v;
            return true;
        };
        int y, mo, d, h, mi, s;
        if (t.size() < 20 || t[4] != u'-' || t[7] != u'-' || t[10] != u'T' || t[13] != u':' ||
            t[16] != u':' || !digits(0, 4, &y) || !digits(5, 2, &mo) || !digits(8, 2, &d) ||
            !digits(11, 2, &h) || !digits(14, 2, &mi) || !digits(17, 2, &s))
            return std::nullopt;
        if (mo < 1 || mo > 12 || d < 1 || d > QDate(y, mo, 1).daysInMonth() || h > 23 || mi > 59 ||
            s > 59)
            return std::nullopt;
        int i = 19;
        int ms = 0;
        if (i < t.size() && t[i] == u'.') {
            int n = 0;
            for (++i; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i, ++n)
                if (n < 3)
                    ms = ms * 10 + (t[i].unicode() - u'0');
            if (n == 0)
                return std::nullopt;
            for (; n < 3; ++n)
                ms *= 10;
        }
        int offset = 0;
        if (i < t.size() && (t[i] == u'Z' || t[i] == u'z')) {
            ++i;
        } else if (i + 6 == t.size() && (t[i] == u'+' || t[i] == u'-') && t[i + 3] == u':') {
            int oh, om;
            if (!digits(i + 1, 2, &oh) || !digits(i + 4, 2, &om) || oh > 23 || om > 59)
                return std::nullopt;
            offset = (t[i] == u'-' ? -1 : 1) * (oh * 3600 + om * 60);
            i += 6;
        } else {
            return std::nullopt;
        }
        if (i != t.size())
            return std::nullopt;
        return (daysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s - offset) * 1000 + ms;
    }

    QHash<qint64, int> m_offsets;
};

std::optional<QString> textOf(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

QString attributeText(const QJsonValue& v) {
    if (v.isString())
        return v.toString();
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return jsonText(v);
}

OrderItem itemFrom(const QJsonObject& row, const QString& currency) {
    const RowReader r(row, QStringLiteral("OrderItem"));
    OrderItem item;
    item.title = r.text(QStringLiteral("title"));
    QStringList values;
    const QJsonObject attributes = row.value(QStringLiteral("attributes")).toObject();
    for (auto it = attributes.begin(); it != attributes.end(); ++it) {
        const QString text = attributeText(it.value());
        if (!text.trimmed().isEmpty())
            values.append(text);
    }
    item.variant = values.join(QStringLiteral(" - "));
    item.quantity = r.optInteger(QStringLiteral("quantity")).value_or(1);
    item.unitPrice = Money::parse(row.value(QStringLiteral("unit_minor")), currency);
    item.imagePath = textOf(row, QStringLiteral("image_path"));
    return item;
}

} // namespace

namespace {

StudioOrder readOrder(const QJsonObject& row, const QString& planeCurrency, const QDateTime& now,
                      LocalTimes& times) {
    const RowReader r(row, QStringLiteral("StudioOrder"));
    StudioOrder o;
    o.id = r.idText(QStringLiteral("id"));
    if (o.id.isEmpty())
        throw hosted::ReplyError(QStringLiteral("order record: \"id\" is missing"));
    const QString currency = r.text(QStringLiteral("currency"), planeCurrency);
    o.number = r.idText(QStringLiteral("number"));
    o.liveSessionId = textOf(row, QStringLiteral("live_session_id"));
    o.status = r.text(QStringLiteral("status"));
    o.deliveryMode = r.text(QStringLiteral("delivery_mode"));
    o.placedAt = times.parse(row.value(QStringLiteral("placed_at"))).value_or(now);
    o.subtotal = Money::parse(row.value(QStringLiteral("subtotal_minor")), currency);
    const auto optionalMoney = [&](const QString& key) -> std::optional<Money> {
        const QJsonValue v = row.value(key);
        if (v.isNull() || v.isUndefined())
            return std::nullopt;
        return Money::parse(v, currency);
    };
    o.shipping = optionalMoney(QStringLiteral("shipping_minor"));
    o.total = optionalMoney(QStringLiteral("total_minor"));
    o.shared = r.flag(QStringLiteral("shared"));
    o.payment = r.text(QStringLiteral("payment"), QStringLiteral("unpaid"));
    const QJsonObject buyer = row.value(QStringLiteral("buyer")).toObject();
    o.buyer = StudioPerson::from(row.value(QStringLiteral("buyer")));
    o.recipient = textOf(buyer, QStringLiteral("recipient"));
    o.phone = textOf(buyer, QStringLiteral("phone"));
    o.city = textOf(buyer, QStringLiteral("city"));
    o.zone = textOf(buyer, QStringLiteral("zone"));
    o.address = textOf(buyer, QStringLiteral("address"));
    o.reference = textOf(buyer, QStringLiteral("reference"));
    o.note = textOf(row, QStringLiteral("note"));
    o.trackingNumber = textOf(row, QStringLiteral("tracking_number"));
    o.trackingUrl = textOf(row, QStringLiteral("tracking_url"));
    const QJsonValue items = row.value(QStringLiteral("items"));
    if (items.isArray())
        for (const QJsonValue& item : items.toArray())
            o.items.append(itemFrom(item.toObject(), currency));
    const QJsonValue history = row.value(QStringLiteral("history"));
    if (history.isArray())
        for (const QJsonValue& step : history.toArray()) {
            const QJsonObject s = step.toObject();
            o.history.append({s.value(QStringLiteral("to")).toString(),
                              times.parse(s.value(QStringLiteral("at"))).value_or(now)});
        }
    return o;
}

} // namespace

StudioOrder StudioOrder::fromJson(const QJsonObject& row, const QString& planeCurrency,
                                  const QDateTime& now) {
    LocalTimes times;
    return readOrder(row, planeCurrency, now, times);
}

QList<StudioOrder> ordersFromJson(const QJsonValue& reply, const QString& planeCurrency,
                                  const QDateTime& now) {
    QList<StudioOrder> orders;
    if (!reply.isArray())
        return orders;
    const QJsonArray rows = reply.toArray();
    orders.reserve(rows.size());
    LocalTimes times;
    for (const QJsonValue& row : rows)
        orders.append(readOrder(row.toObject(), planeCurrency, now, times));
    return orders;
}

} // namespace zo
