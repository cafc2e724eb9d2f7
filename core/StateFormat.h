#pragma once

// The core's saved state: every parameter's value and the current program, as the bytes a
// format stores whole (CLAP's state; VST 3's component state). Little-endian, no padding, and
// the same bytes for the same state:
//
//   offset 0   4 bytes  magic "TSVS"
//          4   uint32   version (kStateVersion; a later one still loads)
//          8   uint32   number of records
//         12   records, each: uint32 id, uint32 payload size, the payload
//
// Records 0..15 hold a parameter's value (its index) as a float64, the knob's normalised
// position 0..1; record 256 holds the current program as a uint32. A record with an id not
// known here is skipped, so a later version may add records; a known record whose payload has
// another size, or a value outside its range, makes the whole stream invalid.
//
// Pure functions, [thread-safe].

#include "core/ParameterIndex.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessivane {

inline constexpr std::uint32_t kStateVersion = 1;
inline constexpr std::uint32_t kStateProgramRecord = 256;
/// Larger than any state this or a foreseeable version writes; a reader may stop there.
inline constexpr std::size_t kStateMaxBytes = std::size_t{1} << 20;

struct CoreState {
    std::array<double, kNumParameters> values{};  // parameter index order, normalised
    int program = 0;
};

/// The state's bytes (the values are written as given; a saved state should hold values in 0..1).
std::vector<std::uint8_t> encodeState(const CoreState& state);

/// Reads a whole state from `size` bytes. False, with `state` unchanged, when the bytes are not
/// one: a wrong magic or version 0, a record cut short, bytes after the last record, a known
/// record missing, given twice, of the wrong size or out of range.
bool decodeState(const std::uint8_t* data, std::size_t size, CoreState& state) noexcept;

} // namespace tessivane
