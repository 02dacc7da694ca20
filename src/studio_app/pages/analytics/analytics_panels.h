// The dashboard's panels: retention, sales by product, traffic sources, chat activity, viewers
// by country and insights, with the dialogs they open.
#pragma once

#include "data/analytics_records.h"

#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace zo {

// What the panels need from the page.
struct DashboardLinks {
    // The public picture of a listing's image path.
    std::function<std::optional<QString>(const std::optional<QString>&)> listingImage;
    // Opens a listing in the Productos section.
    std::function<void(const QString&)> openProduct;
};

QWidget* retentionPanel(const LiveAnalytics& a, qint64 duration);
QWidget* chatPanel(const LiveAnalytics& a, qint64 duration);
QWidget* trafficPanel(const LiveAnalytics& a);
QWidget* countriesPanel(const LiveAnalytics& a);
// `wide`: the dashboard's wide layout (its figures side by side).
QWidget* insightsPanel(const LiveAnalytics& a, qint64 duration, const DashboardLinks& links,
                       bool wide);

// The sales panel shows a row per 61 of its height, 1 to 4.
class SalesPanel : public QWidget {
    Q_OBJECT
public:
    SalesPanel(const LiveAnalytics& a, DashboardLinks links, QWidget* parent = nullptr);
    int rowCount() const { return m_rowCount; }
    static int rowsFor(int height);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildRows(int count);
    QList<ProductSale> m_sales; // revenue above 0, in the order received
    Money m_total;
    DashboardLinks m_links;
    QWidget* m_rows = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    int m_rowCount = 0;
};

} // namespace zo
