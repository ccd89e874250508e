#pragma once
// Accumulators that count time up while nothing resets them (a silent
// device, an idle period) stop at the top of their word instead of wrapping.
#include <QtGlobal>
#include <limits>

namespace granary {

inline void CountUpClamped(qint32& value, qint32 by)
{
    const qint64 next = qint64(value) + by;
    value = next > std::numeric_limits<qint32>::max() ? std::numeric_limits<qint32>::max()
        : next < std::numeric_limits<qint32>::min()   ? std::numeric_limits<qint32>::min()
                                                      : qint32(next);
}

}  // namespace granary
