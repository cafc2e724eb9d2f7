#pragma once

// One palette for many pictures: a histogram of all their colours, cut into boxes by variance
// (the box with the largest squared error is split where the two halves' error is least),
// refined by a few rounds of k-means, then every pixel mapped to its nearest entry. Dithering
// is ordered (a 4 x 4 Bayer matrix) and keyed to the pixel's place on the panel, so a pixel of
// the same colour at the same place gets the same index in every picture: the knob, lamp and
// switch images sit on the panel without a seam. Everything is deterministic.

#include "editor/artwork/RgbImage.h"

#include <cstdint>
#include <vector>

namespace tessivane {

class Quantizer {
public:
    // Adds the colours of `image` to the histogram, each pixel counted `weight` times.
    void add(const RgbImage& image, std::uint32_t weight);
    // The palette of at most `size` colours (fewer when the pictures have fewer), sorted by
    // brightness.
    std::vector<std::uint32_t> palette(int size) const;

private:
    std::vector<std::uint64_t> samples;  // colour << 32 | weight, merged lazily
};

// Maps pictures to the indices of a palette.
class PaletteMapper {
public:
    // `ditherAmplitude` is the peak-to-peak offset in 8-bit levels added before the look-up
    // (0: none).
    PaletteMapper(std::vector<std::uint32_t> palette, double ditherAmplitude);

    // The index for `color` at panel position (x, y).
    std::uint8_t index(std::uint32_t color, int x, int y);
    // The indices of `image`, whose top-left pixel lies at panel position (originX, originY).
    std::vector<std::uint8_t> map(const RgbImage& image, int originX, int originY);
    const std::vector<std::uint32_t>& colors() const { return entries; }

private:
    std::uint8_t nearest(std::uint32_t color);

    std::vector<std::uint32_t> entries;
    double amplitude;
    std::vector<std::int32_t> cache;  // 2^24 entries, -1 unknown
};

} // namespace tessivane
