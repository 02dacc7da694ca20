/*
 * Stores the new value before emitting, so slots that call value() already see it.
 */
#include "studio_level.h"

namespace zo {

void StudioLevel::set(double value) {
    if (value == m_value)
        return;
    m_value = value;
    Q_EMIT changed(m_value);
}

} // namespace zo
