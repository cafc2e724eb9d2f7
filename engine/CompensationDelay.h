#pragma once

#include "engine/DelayBuffer.h"
#include "engine/DelayCursor.h"

#include <cstdint>

namespace tessivane {

/// A plain delay of a whole number of samples that aligns the bands of the splitter. Its
/// cursors step before use, so a delay of 0 passes the sample through. setDelay may allocate
/// and must not overlap push unless the delay is unchanged (then it does nothing).
class CompensationDelay {
public:
    CompensationDelay();

    /// Delay in samples; a negative delay is taken as 0. Contents are kept unless the storage
    /// grows. A failed allocation (std::bad_alloc) leaves the delay as it was. [parameter thread]
    void setDelay(int32_t d);

    /// Returns the value pushed `delay` samples earlier. [audio thread]
    float push(float x) noexcept
    {
        in.step();
        in.write(x);
        out.step();
        return out.read();
    }

    /// Zeroes the storage; must not overlap push.
    void clear() noexcept { buffer.clear(); }

    DelayBuffer buffer;
    DelayCursor in;
    DelayCursor out;
    int32_t delay = 0;
};

} // namespace tessivane
