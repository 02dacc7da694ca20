#include "studio_level.h"

namespace zo {

void StudioLevel::set(double value) {
    if (value == value_)
        return;
    value_ = value;
    Q_EMIT changed(value_);
}

} // namespace zo
