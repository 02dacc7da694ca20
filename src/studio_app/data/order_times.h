// Reading the order replies' times: the backend's ISO form read directly, and the local
// offset asked once per hour of the timeline. Converting each time to local time asks the
// system for its zone every time, which costs more than the rest of the reading together.
#pragma once

#include "core/json_read.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonValue>

#include <iterator>
#include <optional>
#include <string_view>

namespace zo {

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
inline qint64 daysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The times of one reply in local time.
class OrderTimes {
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

    // The same for a text as the reply's bytes hold it (UTF-8).
    std::optional<QDateTime> parseUtf8(std::string_view text) {
        char16_t wide[40];
        if (text.size() < std::size(wide)) {
            for (size_t i = 0; i < text.size(); ++i)
                wide[i] = char16_t(static_cast<unsigned char>(text[i]));
            if (const auto ms = quick(QStringView(wide, qsizetype(text.size()))))
                return at(*ms);
        }
        return parseTimestamp(QString::fromUtf8(text.data(), qsizetype(text.size())));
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

} // namespace zo
