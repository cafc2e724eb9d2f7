#pragma once

#include "engine/DelayBuffer.h"

#include <cstdint>

namespace tessivane {

/// A position in a DelayBuffer that steps backwards one float per sample, so a cursor placed
/// d floats after the write cursor reads what was written d samples earlier. All operations
/// are real-time safe.
class DelayCursor {
public:
    /// Binds to the buffer with `position` at its first float.
    void attach(DelayBuffer& b) noexcept
    {
        buffer = &b;
        position = b.data;
    }

    /// Binds to the other cursor's buffer, `position` d floats after the other's (one wrap;
    /// d never exceeds the buffer's size).
    void placeAfter(const DelayCursor& other, std::int32_t d) noexcept
    {
        buffer = other.buffer;
        // By index: the pointer itself must never step past the end of the storage.
        std::int32_t at = static_cast<std::int32_t>(other.position - buffer->data) + d;
        if (at >= buffer->size)
            at -= buffer->size;
        position = buffer->data + at;
    }

    /// Moves back one float; from the first float it wraps to the last.
    void step() noexcept
    {
        if (position == buffer->data)
            position = buffer->last;
        else
            --position;
    }

    /// Moves back n floats (n >= 0), as n calls of step do.
    void stepBack(std::int32_t n) noexcept
    {
        const std::int32_t size = buffer->size;
        if (n >= size)
            n %= size;
        // By index, as placeAfter: the pointer never leaves the storage.
        std::int32_t at = static_cast<std::int32_t>(position - buffer->data) - n;
        if (at < 0)
            at += size;
        position = buffer->data + at;
    }

    float read() const noexcept { return *position; }
    void write(float value) noexcept
    {
        buffer->written = true;
        *position = value;
    }

    DelayBuffer* buffer = nullptr;
    float* position = nullptr;
};

}  // namespace tessivane
