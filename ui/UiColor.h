#pragma once

#include <cstdint>

namespace tessivane {

// A colour: red, green, blue and a fourth byte that is carried but never drawn.
struct UiColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t unused = 0;

    constexpr UiColor() noexcept = default;
    constexpr UiColor(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t u = 0) noexcept
        : red(r), green(g), blue(b), unused(u)
    {
    }

    // The classic packed form: red + 256 * green + 65536 * blue.
    constexpr std::uint32_t packed() const noexcept
    {
        return std::uint32_t{red} | std::uint32_t{green} << 8 | std::uint32_t{blue} << 16;
    }
    // The pixel of a UiPixelImage: 0x00RRGGBB; the fourth byte never reaches it.
    constexpr std::uint32_t pixel() const noexcept
    {
        return std::uint32_t{red} << 16 | std::uint32_t{green} << 8 | std::uint32_t{blue};
    }
    static constexpr UiColor fromPixel(std::uint32_t p) noexcept
    {
        return {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                static_cast<std::uint8_t>(p)};
    }

    // Colours are equal when they draw the same.
    friend constexpr bool operator==(UiColor a, UiColor b) noexcept
    {
        return a.red == b.red && a.green == b.green && a.blue == b.blue;
    }
};

inline constexpr UiColor colorBlack{0, 0, 0};
inline constexpr UiColor colorWhite{255, 255, 255};
inline constexpr UiColor colorGrey{127, 127, 127};
inline constexpr UiColor colorRed{255, 0, 0};
inline constexpr UiColor colorGreen{0, 255, 0};
inline constexpr UiColor colorBlue{0, 0, 255};
inline constexpr UiColor colorYellow{255, 255, 0};
inline constexpr UiColor colorCyan{0, 255, 255};
inline constexpr UiColor colorMagenta{255, 0, 255};
// The colour that transparent bitmap drawing leaves out.
inline constexpr UiColor colorTransparent{255, 255, 255};

} // namespace tessivane
