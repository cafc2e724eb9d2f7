#pragma once

// The current value of each parameter, with the program it belongs to, and a changed bit per
// parameter for the engine's owner. Each word holds a program number (high half) and the
// float's bits (low half), so that a value and the program it was written for travel as one:
// setValue keeps the program, a program change replaces both, and neither can mix one
// program's value into another's slot.
//
// Threads: [thread-safe] everything; set never waits (a compare-exchange loop that only another
// write can make repeat). Relaxed order suffices for the words: each is self-contained. The
// changed bits are set after the word with release and taken with acquire, so whoever takes a
// bit reads a value at least as new as the one that set it.

#include "core/ParameterIndex.h"

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>

namespace tessivane {

class ParameterValues {
public:
    /// Every parameter at `values` (index order) of `program`, every bit changed.
    ParameterValues(int program, const std::array<float, kNumParameters>& values) noexcept;

    float get(int index) const noexcept { return valueOf(load(index)); }
    /// Stores `v` in the current program's word and marks it changed.
    void set(int index, float v) noexcept;

    /// The bits of the parameters changed since the last take, cleared. [the engine's owner]
    std::uint32_t takeChanged() noexcept { return changed.exchange(0, std::memory_order_acquire); }

    // The whole word, for the program operations.
    std::uint64_t load(int index) const noexcept
    {
        return words[static_cast<std::size_t>(index)].load(std::memory_order_relaxed);
    }
    /// Replaces the word if it still is `expected`, and marks the parameter changed.
    bool replace(int index, std::uint64_t expected, int program, float v) noexcept;

    static constexpr std::uint64_t pack(int program, float v) noexcept
    {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(program)) << 32) | std::bit_cast<std::uint32_t>(v);
    }
    static constexpr int programOf(std::uint64_t word) noexcept { return static_cast<int>(word >> 32); }
    static constexpr float valueOf(std::uint64_t word) noexcept
    {
        return std::bit_cast<float>(static_cast<std::uint32_t>(word));
    }

private:
    void mark(int index) noexcept { changed.fetch_or(std::uint32_t{1} << index, std::memory_order_release); }

    std::array<std::atomic<std::uint64_t>, kNumParameters> words;
    std::atomic<std::uint32_t> changed;
    static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "values must be lock-free for the audio thread");
};

} // namespace tessivane
