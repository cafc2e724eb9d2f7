#pragma once

// The sixteen programs: each a value per parameter and a name; the current program is edited in
// place. Its values live in ParameterValues while it is current (the bank's copy is written back
// when another program is selected), so automation never has to reach the bank and a program's
// slots only ever hold its factory values or values written for it.
//
// Threads: [thread-safe]. The operations serialise among themselves under one mutex; they never
// wait for setValue or the audio thread, which take no lock.

#include "core/FactoryPrograms.h"
#include "core/ParameterValues.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>

namespace tessivane {

/// A program name holds at most 23 characters and the zero.
inline constexpr std::size_t kProgramNameSize = 24;

/// The order in which a program's values are selected (and formats told of them): Output, Mix,
/// Quality, Predelay, Decay Time, Decay Low, Decay High, Density, the crossovers, the switches,
/// the shelves.
inline constexpr std::array<int, kNumParameters> kProgramOrder{
    kOutput, kMix, kQuality, kPredelay, kDecayTime, kDecayLow, kDecayHigh, kDensity,
    kLowXOver, kHighXOver, kLowBand, kHighBand, kLowFreq, kLowGain, kHighFreq, kHighGain,
};

class ProgramBank {
public:
    /// Every program holds its factory values and name; program 0 is current.
    ProgramBank() noexcept;

    int current() const noexcept { return currentProgram.load(std::memory_order_relaxed); }
    /// Makes `program` current (0..15; others ignored): `values` become its slots, the old
    /// program keeps what its values were.
    void select(int program, ParameterValues& values) noexcept;
    /// Copies the current program's values and name into `destination`; false outside 0..15.
    bool copyCurrentTo(int destination, const ParameterValues& values) noexcept;
    /// Renames the current program; a longer name is cut at 23 characters.
    void rename(const char* name) noexcept;
    /// The name of `program`, at most `size` bytes with the zero; false outside 0..15.
    bool name(int program, char* text, std::size_t size) const noexcept;
    /// The value of one slot of `program` (the live value for the current one).
    float slot(int program, int index, const ParameterValues& values) const noexcept;

private:
    mutable std::mutex operations;
    std::array<std::array<float, kNumParameters>, kNumPrograms> slots;  // parameter index order
    std::array<std::array<char, kProgramNameSize>, kNumPrograms> names;
    std::atomic<int> currentProgram{0};
};

} // namespace tessivane
