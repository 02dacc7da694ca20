// The analytics dialogs: every sale, the traffic sources in detail, the recommendations.
#pragma once

#include "data/analytics_records.h"

#include <QStringList>

class QWidget;

namespace zo {

void showAllSales(QWidget* context, const QList<ProductSale>& sales);
void showTrafficDetail(QWidget* context, const LiveAnalytics& a);
void showRecommendations(QWidget* context, const QStringList& ideas);

// "3 productos · 7 unidades · Bs. 120,00 en total".
QString salesSubtitle(const QList<ProductSale>& sales);
// The traffic sources' labels in the page's order.
QString trafficLabel(int index);

} // namespace zo
