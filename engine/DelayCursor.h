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
        float* p = other.position + d;
        if (p > buffer->last)
            p -= buffer->size;
        position = p;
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
        position -= n;
        if (position < buffer->data)
            position += size;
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
