// The Analíticas section's costs: parsing the world shapes (time and memory of the paths), the
// map's hover per pointer move (and how often the map itself is redrawn), and painting the
// charts of a 6-hour live at 1600 × 400. See README.md.
#include "analytics/world_shapes.h"
#include "pages/analytics/chart_painters.h"
#include "pages/analytics/viewers_map.h"
#include "ui/kit/kit.h"
#include "ui/theme/chart_colors.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

using namespace zo;

namespace {

// Measures three costs one after the other and prints them: parsing the shapes file, pointer moves
// over a live map widget, and painting charts into an image. Each part collects one duration per
// repetition and reduces the list with stats() to median, 95th percentile and maximum. The parse
// part also reads the process's resident memory before and after its first parse. Random input
// comes from generators with fixed seeds, so the pointer path and the chart data follow the same
// sequence on each run.
long rssKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The line looks like "VmRSS:   51200 kB": cutting the 6-character label, trimming and taking
    // the first word leaves 51200.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// The unit is that of the samples given to stats(): microseconds for pointer moves, milliseconds
// elsewhere.
struct Stats {
    double median = 0;
    double p95 = 0;
    double max = 0;
};

// Needs at least one sample. The vector is a copy, so sorting leaves the caller's order alone.
// With 200 samples the median is index 100 and p95 index 190; with 20 samples p95 is index 19, the
// maximum itself.
Stats stats(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 95 / 100)], v.back()};
}

void shapes(const QString& path) {
    QFile f(path);
    // An unreadable file ends this part alone; hover() and charts6h() still run.
    if (!f.open(QIODevice::ReadOnly)) {
        std::printf("shapes: cannot read %s\n", qPrintable(path));
        return;
    }
    const QByteArray json = f.readAll();
    // Read after the JSON is in memory, so the file's own bytes are not counted as growth.
    const long before = rssKb();
    // The first result stays alive while the memory is read again. The timed parses come after
    // that, so their allocations stay out of the growth.
    auto kept = std::make_unique<std::optional<WorldShapes>>(WorldShapes::parse(json));
    const long after = rssKb();
    std::vector<double> ms;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer t;
        t.start();
        const auto s = WorldShapes::parse(json);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    qsizetype elements = 0;
    // Counts the path elements in use; the printed size is this count times sizeof(Element),
    // without spare capacity or allocator overhead.
    for (const WorldCountry& c : (*kept)->countries)
        elements += c.path.elementCount();
    const Stats s = stats(ms);
    std::printf("shapes: file %lld KB, %lld countries, %lld path points (%lld KB of path "
                "elements); parse median %.2f ms, max %.2f ms; RSS growth of the first parse %ld "
                "KB\n",
                qlonglong(json.size() / 1024), qlonglong((*kept)->countries.size()),
                qlonglong(elements),
                qlonglong(elements * qsizetype(sizeof(QPainterPath::Element)) / 1024), s.median,
                s.max, after - before);
}

void hover() {
    QWidget host;
    ui::ThemeScope::attach(&host, ui::SC::theme());
    auto* map = new ViewersMap({{QStringLiteral("BO"), 300},
                                {QStringLiteral("AR"), 40},
                                {QStringLiteral("PE"), 30},
                                {QStringLiteral("US"), 12},
                                {QStringLiteral("ES"), 9},
                                {QStringLiteral("??"), 5}},
                               &host);
    map->resize(620, 300);
    host.resize(620, 300);
    host.show();
    QElapsedTimer wait;
    wait.start();
    // The shapes become available while events are processed, so the loop keeps them running, for
    // at most 5 s.
    while (!map->hasShapes() && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    (void)host.grab();
    // The card's first layout (its fonts) is paid once, before counting.
    map->pointerAt(QPointF(310, 150));
    map->pointerLeft();
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> x(0, 620), y(0, 300);
    std::vector<double> us;
    const int moves = 20000;
    const int rendersBefore = map->renders();
    int changes = 0;
    std::optional<QString> last;
    // A pointer that wanders: small steps with a jump now and then.
    QPointF at(310, 150);
    for (int i = 0; i < moves; ++i) {
        // Every 200th move jumps anywhere on the map, 100 jumps in all. The others step at most
        // 310 / 60, about 5.2 px, sideways and 2.5 px up or down, clamped to the map's edges.
        at = i % 200 == 0 ? QPointF(x(gen), y(gen))
                          : QPointF(std::clamp(at.x() + (x(gen) - 310) / 60, 0.0, 620.0),
                                    std::clamp(at.y() + (y(gen) - 150) / 60, 0.0, 300.0));
        QElapsedTimer t;
        t.start();
        // The timer covers this call alone; repaints handled later by processEvents() are not in
        // the sample.
        map->pointerAt(at);
        us.push_back(double(t.nsecsElapsed()) / 1e3);
        changes += map->hovered() != last;
        last = map->hovered();
        if (i % 50 == 0)
            QCoreApplication::processEvents(); // let the pending repaints happen
    }
    QCoreApplication::processEvents();
    (void)host.grab();
    // The cost of one redraw of the map itself (a hovered country changed).
    std::vector<double> renderMs;
    for (int i = 0; i < 30; ++i) {
        map->resize(620 + i % 2, 300); // a new size: drawn again
        QElapsedTimer t;
        t.start();
        (void)map->grab();
        renderMs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const Stats s = stats(us);
    const Stats r = stats(renderMs);
    std::printf("hover: %d pointer moves over a 620 x 300 map; per move median %.1f us, p95 %.1f "
                "us, max %.1f us; hovered country changed %d times, map redrawn %d times; one "
                "redraw (grab) median %.2f ms\n",
                moves, s.median, s.p95, s.max, changes, map->renders() - rendersBefore, r.median);
}

void charts6h() {
    charts::RetentionChart retention;
    charts::ChatChart chat;
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> noise(-4, 4);
    // One point per minute, at seconds 0 to 21540, which fits the 21600 s span. The retention
    // curve is half a sine wave with noise: near 100 at minute 180, where the third value reaches
    // 400, the same as bestMinuteViewers. The chat values stay between 0 and 24.
    for (int m = 0; m < 360; ++m) {
        const double v = std::clamp(100 * std::sin(m / 360.0 * 3.14159) + noise(gen), 0.0, 100.0);
        retention.points.append({m * 60, v, qint64(v * 4)});
        chat.points.append({m * 60, std::max(0.0, 12 + noise(gen) * 3), {}});
    }
    retention.span = chat.span = 21600;
    retention.bestMinuteViewers = 400;
    const charts::ChartInk ink{Qt::gray, Qt::darkGray, Qt::white};
    QImage canvas(1600, 400, QImage::Format_ARGB32_Premultiplied);
    const auto time = [&](const char* name, auto paint) {
        std::vector<double> ms;
        for (int i = 0; i < 200; ++i) {
            // Clearing happens before the timer starts; p.end() comes before the reading, so
            // finishing the painter is counted.
            canvas.fill(Qt::black);
            QElapsedTimer t;
            t.start();
            QPainter p(&canvas);
            paint(p);
            p.end();
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        const Stats s = stats(ms);
        std::printf("charts: %-22s 1600 x 400, 360 points: median %.2f ms, p95 %.2f ms, max %.2f "
                    "ms\n",
                    name, s.median, s.p95, s.max);
    };
    const QSizeF size(1600, 400);
    time("retention", [&](QPainter& p) { charts::paintRetention(p, ink, size, retention, {}); });
    time("retention hovered",
         [&](QPainter& p) { charts::paintRetention(p, ink, size, retention, 800.0); });
    time("chat", [&](QPainter& p) { charts::paintChat(p, ink, size, chat, {}); });
    time("chat hovered", [&](QPainter& p) { charts::paintChat(p, ink, size, chat, 800.0); });
    QList<charts::DonutSegment> segments;
    // The low byte of the colour serves as an arbitrary size; the added 1 keeps a segment from
    // being zero.
    for (const QRgb c : ui::chart::sources)
        segments.append({double(c & 0xff) + 1, QColor::fromRgba(c)});
    time("donut", [&](QPainter& p) { charts::paintDonut(p, size, segments); });
}

} // namespace

int main(int argc, char** argv) {
    // Must be set before QApplication is constructed, which is when Qt picks its platform plugin.
    // A value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::loadFonts();
    // Runs first: memory freed by the other parts could be reused by the parse and hide part of
    // its growth.
    shapes(ViewersMap::shapesPath());
    hover();
    charts6h();
    return 0;
}
