#pragma once

#include <cstdint>
#include <limits>
#include <memory>

namespace tessivane {

/// Circular float storage for one delay line. `ensureCapacity` allocates and is set-up only;
/// the buffer never shrinks, and only `clear` erases its history.
class DelayBuffer {
public:
    DelayBuffer() = default;
    DelayBuffer(const DelayBuffer&) = delete;
    DelayBuffer& operator=(const DelayBuffer&) = delete;

    /// Makes the buffer hold a delay of n samples (n + 1 floats). A buffer that already can
    /// keeps its storage and contents; a longer one is replaced by zeroed storage. The new
    /// storage is allocated before the old is let go, so a failed allocation (std::bad_alloc)
    /// leaves the buffer as it was.
    void ensureCapacity(std::int32_t n)
    {
        // The largest count leaves room for the extra float; no rate the engine accepts comes near.
        if (n <= size - 1 || n >= std::numeric_limits<std::int32_t>::max())
            return;
        std::unique_ptr<float[]> grown = std::make_unique<float[]>(static_cast<std::size_t>(n) + 1);  // zeroed
        storage = std::move(grown);
        data = storage.get();
        size = n + 1;
        last = data + n;
        written = false;
    }

    /// Sets every float to 0.
    void clear() noexcept
    {
        for (std::int32_t i = 0; i < size; ++i)
            data[i] = 0.0f;
        written = false;
    }

    /// Sets every float to 0 unless nothing has been written since the storage was new or last
    /// cleared: a megabyte of tanks need not be zeroed again before the first sound.
    void clearIfWritten() noexcept
    {
        if (written)
            clear();
    }

    /// For writes that bypass the cursors (the block kernels). Cursor writes mark by themselves.
    void markWritten() noexcept { written = true; }

    float* data = nullptr;
    float* last = nullptr;
    std::int32_t size = 0;
    // Whether anything may have been written since the storage was new or cleared.
    bool written = false;

private:
    std::unique_ptr<float[]> storage;
};

}  // namespace tessivane
