/*
 * Turns hub sessions and one live's analytics into the choices and texts the page shows, without
 * keeping state. Sessions are filtered to those with a start time, one is chosen, and its label
 * and date range are built in local time. On the analytics side, traffic counts are folded into a
 * fixed set of slots that also back up the viewer total, while countries are ranked first and then
 * cut down to rows. Sums are guarded because counts come from a reply and may be extreme.
 */
#include "analytics/page_logic.h"

#include "analytics/country_names.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace zo::analyticspage {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("AnalyticsPage", text);
}

QString dayAndMonth(const QDate& d) {
    // The full stop belongs to the abbreviated month and is added here, so monthAbbreviation
    // returns it bare.
    return QString::number(d.day()) + tr(" de ") + monthAbbreviation(d.month()) + u'.';
}

} // namespace

QList<LiveSessionSummary> lives(const QList<LiveSessionSummary>& sessions) {
    QList<LiveSessionSummary> out;
    for (const LiveSessionSummary& s : sessions)
        if (s.startedAt)
            out.append(s);
    return out;
}

bool onAir(const LiveSessionSummary& live, const std::optional<QString>& studioOnAirId) {
    // Either sign is enough, so the studio's own session counts as on air even while its listed
    // status says otherwise.
    return live.status == QLatin1String("live") || (studioOnAirId && *studioOnAirId == live.id);
}

std::optional<QString> chooseLive(const QList<LiveSessionSummary>& lives, bool picked,
                                  const std::optional<QString>& selected,
                                  const std::optional<QString>& studioOnAirId) {
    const auto listed = [&](const QString& id) {
        return std::any_of(lives.begin(), lives.end(),
                           [&](const LiveSessionSummary& l) { return l.id == id; });
    };
    // A selection counts only when the picked flag is set, and only while its live is still
    // listed; otherwise the choice is made afresh.
    if (picked && selected && listed(*selected))
        return selected;
    if (lives.isEmpty())
        return std::nullopt;
    // The studio's live may not be in the list yet, in which case the search goes on by status.
    if (studioOnAirId && listed(*studioOnAirId))
        return studioOnAirId;
    for (const LiveSessionSummary& l : lives)
        if (l.status == QLatin1String("live"))
            return l.id;
    return lives.first().id;
}

QString monthAbbreviation(int month) {
    // The macro only marks the texts for translation; the lookup happens in tr below. Both must
    // name the same context, or the translations would not be found.
    static const char* const kMonths[] = {
        QT_TRANSLATE_NOOP("AnalyticsPage", "ene"),  QT_TRANSLATE_NOOP("AnalyticsPage", "feb"),
        QT_TRANSLATE_NOOP("AnalyticsPage", "mar"),  QT_TRANSLATE_NOOP("AnalyticsPage", "abr"),
        QT_TRANSLATE_NOOP("AnalyticsPage", "may"),  QT_TRANSLATE_NOOP("AnalyticsPage", "jun"),
        QT_TRANSLATE_NOOP("AnalyticsPage", "jul"),  QT_TRANSLATE_NOOP("AnalyticsPage", "ago"),
        QT_TRANSLATE_NOOP("AnalyticsPage", "sept"), QT_TRANSLATE_NOOP("AnalyticsPage", "oct"),
        QT_TRANSLATE_NOOP("AnalyticsPage", "nov"),  QT_TRANSLATE_NOOP("AnalyticsPage", "dic")};
    // Guards the array index; an invalid date gives month 0 and ends here with an empty text.
    if (month < 1 || month > 12)
        return {};
    return tr(kMonths[month - 1]);
}

QString sessionLabel(const LiveSessionSummary& live, const QDateTime& now) {
    if (live.startedAt) {
        // Both moments are turned into local dates before they are compared, so the calendar day
        // decides and not the hours passed: a live begun at 23:30 is yesterday's half an hour
        // after midnight.
        const QDate day = live.startedAt->toLocalTime().date();
        const QDate today = now.toLocalTime().date();
        if (day == today)
            return tr("Live de hoy");
        if (day == today.addDays(-1))
            return tr("Live de ayer");
    }
    // Today and yesterday win over the title; a title of blanks alone counts as none.
    const QString title = live.title.trimmed();
    if (!title.isEmpty())
        return title;
    if (!live.startedAt)
        return tr("Live");
    return tr("Live del ") + dayAndMonth(live.startedAt->toLocalTime().date());
}

QString sessionRange(const LiveSessionSummary& live, bool onAir) {
    if (!live.startedAt)
        return {};
    const QDateTime start = live.startedAt->toLocalTime();
    QString text = dayAndMonth(start.date()) + u' ' + QString::number(start.date().year()) +
                   QStringLiteral(" • ") + start.toString(QStringLiteral("HH:mm"));
    // A known end wins over being on air. It is shown as a time only, without a date, even when
    // the live ran past midnight; with neither, the text stops at the start time.
    if (live.endedAt)
        text +=
            QStringLiteral(" - ") + live.endedAt->toLocalTime().toString(QStringLiteral("HH:mm"));
    else if (onAir)
        text += QStringLiteral(" - ") + tr("ahora");
    return text;
}

QList<qint64> trafficCounts(const LiveAnalytics& a) {
    const QStringList& keys = analytics::trafficKeys();
    QList<qint64> counts(keys.size(), 0);
    for (const auto& [source, viewers] : a.trafficSources) {
        const qsizetype i = keys.indexOf(source);
        // An unknown source lands in the last slot, so the keys must not be empty and their last
        // one must stay the catch-all. Several unknown sources add up there.
        qint64& slot = counts[i < 0 ? keys.size() - 1 : i];
        // Held to the integer range: a reply may carry absurd counts.
        slot = viewers > 0 && slot > std::numeric_limits<qint64>::max() - viewers
                   ? std::numeric_limits<qint64>::max()
                   : slot + viewers;
    }
    return counts;
}

qint64 positiveSum(const QList<qint64>& counts) {
    qint64 sum = 0;
    for (const qint64 c : counts)
        if (c > 0)
            sum = c > std::numeric_limits<qint64>::max() - sum ? std::numeric_limits<qint64>::max()
                                                               : sum + c;
    return sum;
}

qint64 uniqueViewers(const LiveAnalytics& a) {
    if (a.now.uniqueViewers >= 1)
        return a.now.uniqueViewers;
    // Some replies may carry sources without a viewer total, and the slots then stand in for it.
    return positiveSum(trafficCounts(a));
}

QList<std::pair<QString, qint64>> rankedCountries(const LiveAnalytics& a) {
    QList<std::pair<QString, qint64>> ranked;
    for (const auto& c : a.countries)
        if (c.second > 0)
            ranked.append(c);
    // A stable sort keeps countries with equal counts in the order they came in, so the list does
    // not shuffle between calls.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& x, const auto& y) { return x.second > y.second; });
    return ranked;
}

QList<CountryRow> countryRows(const QList<std::pair<QString, qint64>>& ranked) {
    // Shares of a sum held to the integer range (absurd counts only make it coarse).
    double total = 0;
    for (const auto& c : ranked)
        total += double(c.second);
    const auto share = [&](double count) {
        const qint64 scale = 1'000'000;
        // The count is rescaled to parts of a million before it is formatted, which keeps sums
        // beyond the integer range out of the integer call: 1 of 3 becomes 333333 of 1000000.
        return analytics::sharePercent(qint64(std::round(count / total * scale)), scale);
    };
    QList<CountryRow> rows;
    for (qsizetype i = 0; i < ranked.size() && i < 5; ++i)
        rows.append({ranked[i].first, viewers::countryName(ranked[i].first),
                     share(double(ranked[i].second))});
    double rest = 0;
    for (qsizetype i = 5; i < ranked.size(); ++i)
        rest += double(ranked[i].second);
    // This row has an empty code but a name, which tells it from the blank filler rows. Seven
    // countries give five rows and this one for the last two; two countries give two rows and four
    // blanks.
    if (rest > 0)
        rows.append({QString(), tr("Otros"), share(rest)});
    while (rows.size() < 6)
        rows.append(CountryRow{});
    return rows;
}

QString hoverLine(qint64 count, qint64 total) {
    if (count < 1 || total < 1)
        return tr("Sin espectadores");
    // Rounded to a whole percent, so 1 of 300 reads as 0% although there is a viewer.
    const double percent = std::round(double(count) / double(total) * 100);
    return QString::number(count) + u' ' + (count == 1 ? tr("espectador") : tr("espectadores")) +
           QStringLiteral(" · ") + QString::number(qint64(percent)) + u'%';
}

} // namespace zo::analyticspage
