// Plain-language recommendations for the seller's next live, drawn from one live's numbers.
#pragma once

#include "data/analytics_records.h"

#include <QStringList>

namespace zo::insights {

// The recommendations for a live of `duration` seconds, in the order of the rules.
QStringList recommend(const LiveAnalytics& a, qint64 duration);

} // namespace zo::insights
