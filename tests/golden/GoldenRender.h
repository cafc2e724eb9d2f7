#pragma once

// The golden renders: impulse responses of fixed settings, held as a hash of the whole render
// and the first frames as text. They pin what a listener hears, so that no refactoring, kernel
// or shared constant can change the sound unseen. Regenerate them (bin/golden_capture DIR) only
// when the sound is meant to change.

#include "engine/SimdLevel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessivane::golden {

struct GoldenCase {
    std::string name;  // also the data file's name
    int program;       // factory program selected first
    float rate;
    bool bothBandsHeavy;  // then Quality 1, both bands on, High XOver at its lowest (1 kHz)
};

/// Every factory program at 44.1 and 96 kHz, and the heaviest setting at 192 kHz.
std::vector<GoldenCase> goldenCases();

/// Frames rendered per case, and how many of them the data file lists as text.
inline constexpr int kRenderFrames = 65536;
inline constexpr int kListedFrames = 2048;

/// The stereo response (interleaved left, right) to a unit impulse on the left input at frame 0
/// and -0.5 on the right at frame 7, rendered in blocks of 256 with `level`'s kernels.
std::vector<float> renderCase(const GoldenCase& c, SimdLevel level);

/// FNV-1a over the little-endian bytes of the floats.
std::uint64_t hashOf(const std::vector<float>& interleaved);

/// The first listed frame: the wet onset, the first frame after the input impulses where either
/// channel is not zero (0 when there is none), so that the text shows the reverb, not the
/// predelay's silence.
int listedFrom(const std::vector<float>& interleaved);

/// The data file's text: a line with the hash, the frame count and the first listed frame, then
/// one "left right" line per listed frame (%.9g, which reads back as the same float).
std::string describe(const std::vector<float>& interleaved);

} // namespace tessivane::golden
