// A corrupt shapes file leaves the map empty and the rest of the dashboard working. A process of
// its own: the shapes are read once per run.
#include "pages/analytics/analytics_dashboard.h"
#include "pages/analytics/viewers_map.h"
#include "ui/kit/kit.h"

#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace zo;
using namespace Qt::StringLiterals;

// The slot points ViewersMap at a broken file before building the dashboard, then waits for
// shapesReady, which is emitted even when loading fails. Only after that do the checks on the map,
// the pointer and the figure tiles mean anything.
class TestViewersMapCorrupt : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void corruptFileLeavesTheMapEmpty() {
        QTemporaryDir dir;
        QFile file(dir.filePath(u"countries.json"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The text stops inside the innermost array, so it is not valid JSON as a whole, although
        // the width and height before it are complete.
        file.write(R"({"w": 1000, "h": 394, "c": {"BO": [[1, 2, 3)");
        file.close();
        ViewersMap::setShapesPath(file.fileName());

        LiveAnalytics a;
        a.countries = {{u"BO"_s, 5}};
        a.now.peakViewers = 5;
        QWidget host;
        ui::ThemeScope::attach(&host, ui::SC::theme());
        auto* fill = new QVBoxLayout(&host);
        auto* dashboard = new AnalyticsDashboard(a, false, true, {});
        fill->addWidget(dashboard);
        host.resize(1600, 1000);
        host.show();
        auto* map = host.findChild<ViewersMap*>();
        QVERIFY(map);
        QSignalSpy ready(map, &ViewersMap::shapesReady);
        QVERIFY(ready.wait(5000));
        QVERIFY(!map->hasShapes());
        // The centre is certainly inside the widget, so finding no country comes from the missing
        // shapes and not from a point outside the map.
        map->pointerAt(QPointF(map->width() / 2.0, map->height() / 2.0));
        QCOMPARE(map->hovered(), std::nullopt);
        QVERIFY(!host.grab().isNull());
        QCOMPARE(host.findChildren<ui::KpiTile*>().size(), 6);
    }
};

QTEST_MAIN(TestViewersMapCorrupt)
#include "tst_viewers_map_corrupt.moc"
