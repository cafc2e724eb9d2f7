// tessivane_artwork OUTDIR: draws the editor's twenty bitmaps and writes them as BMP files.
// The panel and every image that sits on it share one palette, so that knobs, lamps and
// switches carry exactly the panel's pixels behind them; the about picture has its own 16.

#include "editor/artwork/AboutArt.h"
#include "tools/artwork/IndexedBmp.h"
#include "editor/artwork/KnobArt.h"
#include "editor/artwork/LampArt.h"
#include "editor/artwork/PanelArt.h"
#include "editor/artwork/PanelLayout.h"
#include "tools/artwork/Quantizer.h"
#include "editor/artwork/ToggleArt.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace tessivane {

namespace {

// Gentle, so that the brushed metal's slow shading does not band; flat areas stay flat
// because the palette has entries close to them.
constexpr double kDitherAmplitude = 2.0;
// The film strips repeat one knob 51 times: counted at 1/17 of a panel pixel each, a strip
// weighs in the palette like three knob images.
constexpr std::uint32_t kPanelWeight = 17;
constexpr std::uint32_t kFrameWeight = 1;

struct Picture {
    std::string file;
    RgbImage image;
    int originX;      // the panel position of the image's top-left pixel
    int originY;
    int imageHeight;  // of one image; the strip's images all lie at the same place
    std::uint32_t weight;  // of each pixel in the palette's histogram
};

bool writeIndexed(const std::string& path, const RgbImage& image, int bits, PaletteMapper& mapper,
                  int originX, int originY, int imageHeight)
{
    IndexedBmp bmp;
    bmp.width = image.width;
    bmp.height = image.height;
    bmp.bitsPerPixel = bits;
    bmp.palette = mapper.colors();
    bmp.indices.reserve(image.pixels.size());
    for (int top = 0; top < image.height; top += imageHeight) {
        const std::vector<std::uint8_t> part = mapper.map(image.crop(0, top, image.width, imageHeight), originX, originY);
        bmp.indices.insert(bmp.indices.end(), part.begin(), part.end());
    }
    if (!bmp.write(path)) {
        std::fprintf(stderr, "tessivane_artwork: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

int run(const std::string& outDir)
{
    std::vector<Picture> pictures;
    const RgbImage panel = panel_art::paint();
    pictures.push_back({layout::kPanelFile, panel, 0, 0, panel.height, kPanelWeight});
    for (const layout::SwitchPlace& s : layout::kSwitches) {
        pictures.push_back({s.lampFile, lamp_art::strip(panel, s.lamp), s.lamp.left, s.lamp.top, s.lamp.height(), kPanelWeight});
    }
    for (const layout::SwitchPlace& s : layout::kSwitches) {
        pictures.push_back({s.toggleFile, toggle_art::strip(panel, s.toggle), s.toggle.left, s.toggle.top, s.toggle.height(),
                            kPanelWeight});
    }
    for (const layout::KnobPlace& k : layout::kKnobs)
        pictures.push_back({k.file, knob_art::strip(panel, k), k.left, k.top, layout::kKnobSide, kFrameWeight});

    Quantizer shared;
    for (const Picture& p : pictures)
        shared.add(p.image, p.weight);
    PaletteMapper mapper(shared.palette(256), kDitherAmplitude);
    for (const Picture& p : pictures)
        if (!writeIndexed(outDir + "/" + p.file, p.image, 8, mapper, p.originX, p.originY, p.imageHeight))
            return 1;

    const RgbImage about = about_art::paint();
    Quantizer own;
    own.add(about, 1);
    PaletteMapper aboutMapper(own.palette(16), 0.0);
    if (!writeIndexed(outDir + "/" + layout::kAboutFile, about, 4, aboutMapper, 0, 0, about.height))
        return 1;
    return 0;
}

}  // namespace

} // namespace tessivane

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tessivane_artwork OUTDIR\n");
        return 2;
    }
    if (!std::filesystem::is_directory(argv[1])) {
        std::fprintf(stderr, "tessivane_artwork: no folder %s\n", argv[1]);
        return 1;
    }
    int status = 1;
    try {
        status = tessivane::run(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tessivane_artwork: %s\n", e.what());
    }
    // Let go of Cairo's and fontconfig's caches, so that leak checkers see a clean exit.
    cairo_debug_reset_static_data();
    FcFini();
    return status;
}
