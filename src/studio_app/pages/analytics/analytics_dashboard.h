// The dashboard of one live: the six key figures, then two rows of three panels.
#pragma once

#include "analytics_panels.h"

#include <QDateTime>
#include <QWidget>

namespace zo {

class AnalyticsDashboard : public QWidget {
    Q_OBJECT
public:
    // `now` is the time an on-air live without an end runs to.
    AnalyticsDashboard(const LiveAnalytics& analytics, bool onAir, bool wide, DashboardLinks links,
                       const QDateTime& now = QDateTime::currentDateTime(),
                       QWidget* parent = nullptr);
    // At least 840 high on wide screens, 1080 otherwise.
    static int minimumHeightFor(bool wide) { return wide ? 840 : 1080; }
};

} // namespace zo
