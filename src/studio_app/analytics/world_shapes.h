// The world's country outlines for the viewers map: read from the shapes asset once per run,
// off the UI thread, and shared by every map after that.
#pragma once

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

namespace zo {

struct WorldCountry {
    QString code;      // ISO 3166-1 alpha-2, or "_" for shapes that are not a country
    QPainterPath path; // even-odd, one closed polygon per ring
    QRectF bounds;     // for a cheap test before the path's
};

class WorldShapes {
public:
    double width = 0;
    double height = 0;
    QList<WorldCountry> countries; // by code

    // {"c": {code: [[x0, y0, x1, y1, …], …]}, "w": width, "h": height}. A ring with fewer than
    // 6 numbers is skipped and a trailing unpaired number ignored; none when the text is not
    // such an object or the size is not positive.
    static std::optional<WorldShapes> parse(const QByteArray& json);

    // The shapes of the file at `path`, read and parsed once per run on a worker thread; every
    // later call gets the same pending or finished result. A missing or corrupt file gives
    // null shapes.
    static QFuture<std::shared_ptr<const WorldShapes>> load(const QString& path);
    // How many times load() has read a file in this run.
    static int reads();

    const WorldCountry* find(const QString& code) const;
    // The first country (never "_") whose outline holds the point, in map units.
    const WorldCountry* hit(const QPointF& point) const;
};

} // namespace zo
