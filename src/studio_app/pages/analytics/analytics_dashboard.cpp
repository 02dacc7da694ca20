/*
 * Builds the dashboard of one live in a single pass: the constructor turns the figures into a grid
 * of tiles, then into two rows of panels made by the functions of analytics_panels. It keeps no
 * reference to the figures and updates nothing later, so new figures or another width class need a
 * new AnalyticsDashboard.
 */
#include "analytics_dashboard.h"

#include "ui/kit/kit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zo {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("AnalyticsDashboard", text);
}

// A key without a branch here gets the cart icon.
char16_t iconOf(const QString& key) {
    if (key == QLatin1String("peak"))
        return ui::icon::visibility;
    if (key == QLatin1String("concurrent"))
        return ui::icon::groups;
    if (key == QLatin1String("gmv"))
        return ui::icon::payments;
    if (key == QLatin1String("conversion"))
        return ui::icon::trending_up;
    if (key == QLatin1String("offers"))
        return ui::icon::local_offer;
    return ui::icon::add_shopping_cart;
}

QWidget* tile(const analytics::KeyFigure& f) {
    auto* t = new ui::KpiTile({.icon = iconOf(f.key),
                               .value = f.value,
                               .label = f.label,
                               .tooltip = f.info,
                               .delta = f.change,
                               .deltaPoints = f.points,
                               .suffix = tr("vs. live anterior"),
                               .showDelta = true});
    t->setObjectName(QStringLiteral("kpi_") + f.key);
    return t;
}

} // namespace

AnalyticsDashboard::AnalyticsDashboard(const LiveAnalytics& a, bool onAir, bool wide,
                                       DashboardLinks links, const QDateTime& now, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("analyticsDashboard"));
    // Worked out once, so that the retention, chat and insights panels all use the same length.
    const qint64 duration = analytics::duration(a, onAir, now);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(14);

    auto* kpis = new QGridLayout;
    kpis->setSpacing(12);
    const QList<analytics::KeyFigure> figures = analytics::keyFigures(a);
    // Figure 4 lands in row 0, column 4 when wide, and in row 1, column 1 (4 / 3 and 4 % 3) when
    // narrow.
    const int perRow = wide ? 6 : 3;
    for (int i = 0; i < figures.size(); ++i) {
        QWidget* t = tile(figures[i]);
        t->setFixedHeight(wide ? 150 : 128);
        kpis->addWidget(t, i / perRow, i % perRow);
    }
    for (int c = 0; c < perRow; ++c)
        kpis->setColumnStretch(c, 1);
    col->addLayout(kpis);

    // `share` and `height` are stretch factors, not pixels: the two rows divide the spare height
    // 302 to 274, and the panels of the first divide its width 150 : 99 : 103.
    const auto row = [&](QList<std::pair<QWidget*, int>> panels, int height) {
        auto* r = new QHBoxLayout;
        r->setSpacing(14);
        for (auto& [w, share] : panels)
            r->addWidget(w, share);
        col->addLayout(r, height);
    };
    row({{retentionPanel(a, duration), 150},
         {new SalesPanel(a, links), 99},
         {trafficPanel(a), 103}},
        302);
    row({{chatPanel(a, duration), 119},
         {countriesPanel(a), 114},
         {insightsPanel(a, duration, links, wide), 100}},
        274);
    // Below this height the page's scroll area scrolls instead of squeezing the panels.
    setMinimumHeight(minimumHeightFor(wide));
}

} // namespace zo
