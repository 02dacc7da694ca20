/*
 * Grades a connection by thresholds on upload speed and latency and gives each grade its
 * translatable Spanish word.
 */
#include "link_grade.h"

#include <QCoreApplication>

namespace zo {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("zo::LinkGrade", text);
}

} // namespace

LinkGrade gradeFromTest(std::optional<double> uploadMbps, std::optional<int> latencyMs) {
    if (!uploadMbps || !latencyMs)
        return LinkGrade::unknown;
    const double up = *uploadMbps;
    const int latency = *latencyMs;
    // The tiers run from best to worst and need both figures, so the weaker one decides: 10 Mbit/s
    // with 200 ms misses the 90 and 160 ms limits and ends as fair.
    if (up >= 4.0 && latency <= 90)
        return LinkGrade::excellent;
    if (up >= 2.5 && latency <= 160)
        return LinkGrade::good;
    if (up >= 1.2 && latency <= 300)
        return LinkGrade::fair;
    return LinkGrade::poor;
}

QString linkGradeText(LinkGrade grade) {
    switch (grade) {
    case LinkGrade::excellent:
        return tr("Excelente");
    case LinkGrade::good:
        return tr("Buena");
    case LinkGrade::fair:
        return tr("Regular");
    case LinkGrade::poor:
        return tr("Débil");
    case LinkGrade::unknown:
        break;
    }
    return tr("Midiendo");
}

} // namespace zo
