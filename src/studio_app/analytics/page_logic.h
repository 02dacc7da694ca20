// What the Analíticas page decides without widgets: which live to show, the picker's labels,
// the traffic counts, the countries list and the map's hover line.
#pragma once

#include "data/analytics_records.h"
#include "data/hub_records.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace zo::analyticspage {

// The hub's lives that have a start time, in the hub's order.
QList<LiveSessionSummary> lives(const QList<LiveSessionSummary>& sessions);

// Whether a live is on air: its status, or the studio on air with exactly that session.
bool onAir(const LiveSessionSummary& live, const std::optional<QString>& studioOnAirId);

// The live to show: the picked one while it is listed, else the studio's on-air live, the
// first on air, the first. None without lives.
std::optional<QString> chooseLive(const QList<LiveSessionSummary>& lives, bool picked,
                                  const std::optional<QString>& selected,
                                  const std::optional<QString>& studioOnAirId);

// "Live de hoy", "Live de ayer", the title, or "Live del 3 de sept.".
QString sessionLabel(const LiveSessionSummary& live, const QDateTime& now);
// "3 de sept. 2026 • 14:00 - 15:20", "… - ahora" on air.
QString sessionRange(const LiveSessionSummary& live, bool onAir);
// "ene" … "dic" for months 1 to 12.
QString monthAbbreviation(int month);

// The six traffic counts in the page's order; a key outside them counts as "other".
QList<qint64> trafficCounts(const LiveAnalytics& a);
// The sum of the counts above 0, held to the integer range (a reply may carry absurd counts).
qint64 positiveSum(const QList<qint64>& counts);
// Unique viewers, or the sum of the counts when that is below 1.
qint64 uniqueViewers(const LiveAnalytics& a);

// A line of the countries list: a country, "Otros", or an empty line (code and name empty).
struct CountryRow {
    QString code;
    QString name;
    QString share;
    friend bool operator==(const CountryRow&, const CountryRow&) = default;
};
// The countries with viewers, most first.
QList<std::pair<QString, qint64>> rankedCountries(const LiveAnalytics& a);
// Six lines: the first five countries, "Otros" when the rest have viewers, then empty lines.
QList<CountryRow> countryRows(const QList<std::pair<QString, qint64>>& ranked);

// The map card's second line: "Sin espectadores" or "3 espectadores · 25%".
QString hoverLine(qint64 viewers, qint64 total);

} // namespace zo::analyticspage
