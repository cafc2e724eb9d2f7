/*
 * Paints the panel once at the given scale, then hands it to the strip painters as the background
 * of their cells. The strips come first in the result, then the about picture; the panel is moved
 * in last because the strips are drawn from it.
 */
#include "editor/artwork/ArtworkAtScale.h"

#include "editor/artwork/AboutArt.h"
#include "editor/artwork/KnobArt.h"
#include "editor/artwork/LampArt.h"
#include "editor/artwork/PanelArt.h"
#include "editor/artwork/PanelLayout.h"
#include "editor/artwork/ToggleArt.h"

namespace tessivane {

namespace {

ScaledPicture strip(int id, RgbImage image, const Box& place, int cells)
{
    ScaledPicture p;
    p.resourceId = id;
    // Read before the move below. A strip is its cells stacked without gaps, so two lamp cells of
    // 39 rows make 78, and 78 / 2 gives 39.
    p.cellPhysicalHeight = image.height / cells;
    p.image = std::move(image);
    p.originX = place.left;
    p.originY = place.top;
    p.cellHeight = place.height();
    return p;
}

}  // namespace

std::vector<ScaledPicture> artwork_at_scale::draw(UiScale scale)
{
    std::vector<ScaledPicture> out;
    RgbImage panel = panel_art::paint(scale);
    for (const layout::SwitchPlace& s : layout::kSwitches) {
        out.push_back(strip(s.lampId, lamp_art::strip(panel, s.lamp, scale), s.lamp, 2));
        out.push_back(strip(s.toggleId, toggle_art::strip(panel, s.toggle, scale), s.toggle, 2));
    }
    for (const layout::KnobPlace& k : layout::kKnobs)
        out.push_back(strip(k.resourceId, knob_art::strip(panel, k, scale), k.box(), layout::kKnobFrames));
    RgbImage about = about_art::paint(scale);
    // Saved first: the braced list moves the image before it fills in the row count.
    const int aboutRows = about.height;
    const UiRect& shown = editor_layout::kAboutPicture;
    out.push_back({layout::kAboutId, std::move(about), shown.left, shown.top, layout::kAboutHeight, aboutRows});
    const int panelRows = panel.height;
    out.push_back({layout::kPanelId, std::move(panel), 0, 0, layout::kPanelHeight, panelRows});
    return out;
}

} // namespace tessivane
