/*
 * Both setters swap a parameter's program and value as one atomic word and only then mark it, so
 * whoever takes the bit finds the new value.
 */
#include "core/ParameterValues.h"

namespace tessivane {

ParameterValues::ParameterValues(int program, const std::array<float, kNumParameters>& values) noexcept
    : changed((std::uint32_t{1} << kNumParameters) - 1)
{
    for (int i = 0; i < kNumParameters; ++i)
        words[static_cast<std::size_t>(i)].store(pack(program, values[static_cast<std::size_t>(i)]),
                                                 std::memory_order_relaxed);
}

void ParameterValues::set(int index, float v) noexcept
{
    auto& word = words[static_cast<std::size_t>(index)];
    std::uint64_t old = word.load(std::memory_order_relaxed);
    // A failed exchange reloads old, so each retry packs the program then in the word: a switch
    // from 2 to 5 racing in leaves v under 5.
    while (!word.compare_exchange_weak(old, pack(programOf(old), v), std::memory_order_relaxed))
        ;
    mark(index);
}

bool ParameterValues::replace(int index, std::uint64_t expected, int program, float v) noexcept
{
    if (!words[static_cast<std::size_t>(index)].compare_exchange_strong(expected, pack(program, v),
                                                                         std::memory_order_relaxed))
        return false;
    mark(index);
    return true;
}

} // namespace tessivane
