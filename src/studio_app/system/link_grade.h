// How good the connection is for broadcasting, from the speed test or from the live link.
#pragma once

#include <QString>

#include <optional>

namespace zo {

enum class LinkGrade { unknown, excellent, good, fair, poor };

// From a speed test: unknown without both figures; excellent from 4 Mbit/s and up to 90 ms,
// good from 2.5 and up to 160, fair from 1.2 and up to 300, else poor.
LinkGrade gradeFromTest(std::optional<double> uploadMbps, std::optional<int> latencyMs);

// "Excelente", "Buena", "Regular", "Débil", "Midiendo".
QString linkGradeText(LinkGrade grade);

} // namespace zo
