#include "engine/CompensationDelay.h"

#include <algorithm>

namespace tessivane {

CompensationDelay::CompensationDelay()
{
    buffer.ensureCapacity(0);
    in.attach(buffer);
    out.placeAfter(in, 0);
}

void CompensationDelay::setDelay(int32_t d)
{
    d = std::max(d, 0);
    if (d == samples)
        return;
    // Grows first: a failed allocation leaves the delay as it was.
    buffer.ensureCapacity(d);
    samples = d;
    in.attach(buffer);
    out.placeAfter(in, d);
}

} // namespace tessivane
