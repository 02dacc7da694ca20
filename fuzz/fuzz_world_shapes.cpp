// The world shapes file read as the viewers map reads it, and hit-tested.
#include "analytics/world_shapes.h"
#include "fuzz_support.h"

// Parses the bytes and stops early when they give no shapes. Otherwise it hit-tests the result and
// looks up each country by its own code.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray json =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<zo::WorldShapes> shapes = zo::WorldShapes::parse(json);
    if (!shapes)
        return 0;
    // The origin, the centre, the opposite corner, and a point with a negative x.
    for (const QPointF p : {QPointF(0, 0), QPointF(shapes->width / 2, shapes->height / 2),
                            QPointF(shapes->width, shapes->height), QPointF(-1, 1e9)})
        (void)shapes->hit(p);
    for (const zo::WorldCountry& c : shapes->countries)
        (void)shapes->find(c.code);
    return 0;
}
