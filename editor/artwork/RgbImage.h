#pragma once

// A picture in true colour: 0x00RRGGBB, rows top to bottom.

#include <cstdint>
#include <vector>

namespace tessivane {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    RgbImage() = default;
    RgbImage(int w, int h, std::uint32_t fill = 0)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill)
    {
    }

    std::uint32_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }

    // The part of the given size whose top-left corner is (x, y).
    RgbImage crop(int x, int y, int w, int h) const
    {
        RgbImage out(w, h);
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col)
                out.at(col, row) = at(x + col, y + row);
        return out;
    }

    // Copies `part` with its top-left corner at (x, y).
    void paste(const RgbImage& part, int x, int y)
    {
        for (int row = 0; row < part.height; ++row)
            for (int col = 0; col < part.width; ++col)
                at(x + col, y + row) = part.at(col, row);
    }
};

} // namespace tessivane
