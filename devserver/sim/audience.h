#pragma once

#include "app/backend.h"

#include <functional>

namespace devserver::audience {

// A number in [0, 1) from the caller's generator, so that a seeded run repeats itself.
using Uniform = std::function<double()>;

// The simulated audience of a live, person by person: each viewer who came in (their
// country and how they arrived), when they came and left, and whether they added to the cart
// or bought. `step` brings the people watching to `viewers` at `nowMs` (with some coming and
// going over the `seconds` the step stands for) and adds the count to the live's
// minute-by-minute record.
void step(Backend& b, const QString& sessionId, const QString& market, qint64 startedAt,
          qint64 nowMs, qint64 viewers, double seconds, const Uniform& uniform);
// Someone watching adds the product to the cart; someone watching buys.
void cart(Backend& b, const QString& sessionId, const Uniform& uniform);
void buy(Backend& b, const QString& sessionId, const Uniform& uniform);
// Everyone still watching leaves (the live ended).
void close(Backend& b, const QString& sessionId, qint64 endedAt);

} // namespace devserver::audience
