/*
 * Reads a world map from JSON into painter paths, one for each country, and answers lookups by
 * code and by point. The load runs once on a background thread, and callers share its future.
 * Parsing sorts the countries by code, an order the lookup by code depends on.
 */
#include "analytics/world_shapes.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace zo {

namespace {

std::atomic<int> g_reads{0};

double coordinate(const QJsonValue& v) {
    const double x = v.toDouble();
    // Values that are not numbers already arrive as 0; infinities are flattened to 0 as well, so
    // no path gets a non-finite point.
    return std::isfinite(x) ? x : 0;
}

QPainterPath rings(const QJsonValue& value) {
    QPainterPath path;
    // With the odd-even rule, a ring lying inside another cuts a hole in it.
    path.setFillRule(Qt::OddEvenFill);
    for (const QJsonValue& ring : value.toArray()) {
        const QJsonArray xy = ring.toArray();
        // A ring is a flat list x, y, x, y and so on, so fewer than six numbers cannot make a
        // triangle. An odd number left at the end is dropped by the division below.
        if (xy.size() < 6)
            continue;
        const qsizetype pairs = xy.size() / 2;
        QPolygonF polygon;
        polygon.reserve(pairs + 1);
        for (qsizetype i = 0; i < pairs; ++i)
            polygon.append(QPointF(coordinate(xy[2 * i]), coordinate(xy[2 * i + 1])));
        polygon.append(polygon.first());
        path.addPolygon(polygon);
        path.closeSubpath();
    }
    return path;
}

} // namespace

std::optional<WorldShapes> WorldShapes::parse(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject root = doc.object();
    WorldShapes shapes;
    shapes.width = root.value(QStringLiteral("w")).toDouble();
    shapes.height = root.value(QStringLiteral("h")).toDouble();
    // The negated comparisons also reject a size that is absent or not a number, since it reads as
    // 0.
    if (!(shapes.width > 0) || !(shapes.height > 0) || !std::isfinite(shapes.width) ||
        !std::isfinite(shapes.height))
        return std::nullopt;
    const QJsonObject countries = root.value(QStringLiteral("c")).toObject();
    for (auto it = countries.begin(); it != countries.end(); ++it) {
        WorldCountry c{it.key(), rings(it.value()), {}};
        if (c.path.isEmpty())
            continue;
        c.bounds = c.path.boundingRect();
        shapes.countries.append(std::move(c));
    }
    // find searches by halves and would miss countries if the list were not in this order.
    std::sort(shapes.countries.begin(), shapes.countries.end(),
              [](const WorldCountry& a, const WorldCountry& b) { return a.code < b.code; });
    return shapes;
}

QFuture<std::shared_ptr<const WorldShapes>> WorldShapes::load(const QString& path) {
    static QMutex mutex;
    static std::optional<QFuture<std::shared_ptr<const WorldShapes>>> pending;
    const QMutexLocker lock(&mutex);
    // Only the first call starts a read, and its path is the one used; later calls get the same
    // future whatever path they pass. A failed read is kept too, as a null pointer. The lock stops
    // two first callers from each starting one.
    if (!pending)
        pending = QtConcurrent::run([path]() -> std::shared_ptr<const WorldShapes> {
            // Counted before the file is opened, so failed attempts are included.
            ++g_reads;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return {};
            std::optional<WorldShapes> shapes = parse(file.readAll());
            if (!shapes)
                return {};
            return std::make_shared<const WorldShapes>(std::move(*shapes));
        });
    return *pending;
}

int WorldShapes::reads() {
    return g_reads.load();
}

const WorldCountry* WorldShapes::find(const QString& code) const {
    const auto it =
        std::lower_bound(countries.begin(), countries.end(), code,
                         [](const WorldCountry& c, const QString& key) { return c.code < key; });
    // lower_bound gives the first code not below the key, which may be a different country, hence
    // the equality test. The match is case-sensitive, and the pointer is valid only while this
    // object and its list stay unchanged.
    return it != countries.end() && it->code == code ? &*it : nullptr;
}

const WorldCountry* WorldShapes::hit(const QPointF& point) const {
    for (const WorldCountry& c : countries)
        if (c.code != QLatin1String("_") && c.bounds.contains(point) && c.path.contains(point))
            return &c;
    return nullptr;
}

} // namespace zo
