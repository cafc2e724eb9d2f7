#pragma once

#include "engine/DelayBuffer.h"
#include "engine/DelayCursor.h"
#include "engine/EngineProbe.h"
#include "engine/EngineView.h"

#include <cstdint>

namespace tessivane {

/// A plain delay of a whole number of samples that aligns the bands of the splitter. Its
/// cursors step before use, so a delay of 0 passes the sample through. setDelay may allocate;
/// push and clear never do. [one thread at a time]
class CompensationDelay {
public:
    CompensationDelay();

    /// Delay in samples; a negative delay is taken as 0. Contents are kept unless the storage
    /// grows; the same delay again moves nothing. A failed allocation (std::bad_alloc) leaves
    /// the delay as it was.
    void setDelay(int32_t d);
    int32_t delay() const noexcept { return samples; }

    /// Returns the value pushed `delay` samples earlier. [audio-thread]
    float push(float x) noexcept
    {
        in.step();
        in.write(x);
        out.step();
        return out.read();
    }

    /// Zeroes the storage.
    void clear() noexcept { buffer.clear(); }

    /// The block kernels' view, and the cursors they leave. The kernels store without the
    /// cursors: the buffer counts as written from the view on. [audio-thread]
    DelayView kernelView() noexcept
    {
        buffer.markWritten();
        // The next sample goes one below `in`.
        const int32_t at = static_cast<int32_t>(in.position - buffer.data);
        const int32_t outAt = static_cast<int32_t>(out.position - buffer.data);
        const int32_t d = outAt - at;
        return {{buffer.data, buffer.size}, at == 0 ? buffer.size - 1 : at - 1, d < 0 ? d + buffer.size : d};
    }
    void adopt(const DelayView& v) noexcept
    {
        const int32_t at = v.newest + 1 == buffer.size ? 0 : v.newest + 1;
        const int32_t outAt = at + v.delay;
        in.position = buffer.data + at;
        out.position = buffer.data + (outAt >= buffer.size ? outAt - buffer.size : outAt);
    }

private:
    friend struct EngineProbe;

    DelayBuffer buffer;
    DelayCursor in;
    DelayCursor out;
    int32_t samples = 0;
};

} // namespace tessivane
