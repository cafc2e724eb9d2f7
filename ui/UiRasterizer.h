#pragma once

// Our own pixel rasterizer over a UiPixelImage, giving the toolkit's pixel rules exactly:
// lines leave their end point out, polygons fill the pixels whose top-left corner lies inside
// (top and left edges in, right and bottom out) without an outline, ellipses and arcs are
// inscribed in their pixel box, and every write respects the clip and the raster mode.
// [main-thread]

#include "ui/UiDrawMode.h"
#include "ui/UiLineStyle.h"
#include "ui/UiPoint.h"
#include "ui/UiRect.h"
#include "ui/platform/UiPlatform.h"

#include <cstdint>
#include <vector>

namespace tessivane {

class UiRasterizer {
public:
    UiRasterizer() noexcept = default;

    // Draws into `target` (may be null: nothing is drawn) within `clip`.
    void setTarget(UiPixelImage* target) noexcept;
    void setClip(const UiRect& clip) noexcept;
    void setMode(UiDrawMode mode) noexcept { mode_ = mode; }
    void setPen(std::uint32_t color, int width, UiLineStyle style) noexcept;
    // Lines of a scaled panel (0: off, the default): the pen is one panel pixel scaled, so dots
    // are `dotLength` pixels long whatever the width, and a wide line leaves out the whole
    // panel pixel of its end point instead of capping it.
    void setPanelPen(int dotLength) noexcept;

    // The pixels of a line from `a` up to but without `b`. Dotted pens keep their pattern
    // from one call to the next, so a polyline is dotted along its whole length.
    void line(UiPoint a, UiPoint b) noexcept;
    // Restarts the dot pattern (a new path).
    void restartPattern() noexcept { dotPhase_ = 0; }
    // Exactly the pixels of `area` (right and bottom outside), copied whatever the mode.
    void fillArea(const UiRect& area, std::uint32_t color) noexcept;
    // Fills the polygon (even-odd rule) without outline, in the current mode.
    void fillPolygon(const UiPoint* points, int count, std::uint32_t color) noexcept;
    // The outline of the ellipse inscribed in the pixel box `box` (right and bottom outside),
    // counter-clockwise from the radial through `start` to the one through `end`; the whole
    // outline when `full` or when both radials coincide.
    void ellipseArc(const UiRect& box, UiPoint start, UiPoint end, bool full) noexcept;
    // Fills the ellipse inscribed in `box`, or its pie between the radials when not `full`.
    void fillEllipse(const UiRect& box, UiPoint start, UiPoint end, bool full,
                     std::uint32_t color) noexcept;
    // One pixel, copied whatever the mode.
    void setPixel(int x, int y, std::uint32_t color) noexcept;

    // The image area written since the last call to takeTouched.
    UiRect takeTouched() noexcept;

private:
    // One pixel of a path in the pen's colour (a disc for wide pens), the dots already decided.
    void plotSolid(int x, int y) noexcept;
    void blend(int x, int y, std::uint32_t color) noexcept;
    void beginShape() noexcept;
    void endShape() noexcept;
    void markShape(int x, int y) noexcept;

    UiPixelImage* image_ = nullptr;
    UiRect clip_;
    UiDrawMode mode_ = UiDrawMode::Copy;
    std::uint32_t penColor_ = 0xffffff;
    int penWidth_ = 1;
    UiLineStyle penStyle_ = UiLineStyle::Solid;
    unsigned dotPhase_ = 0;
    int panelDot_ = 0;
    UiRect touched_;
    // Wide pens and fills in the or / xor modes cover each pixel once: they collect a coverage
    // mask first (kept between calls so that it is allocated once).
    bool collecting_ = false;
    UiRect shapeBox_;
    std::vector<std::uint8_t> coverage_;
};

} // namespace tessivane
