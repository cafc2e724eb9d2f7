// One-line text through Cairo, drawn straight into a window's pixel image. Fontconfig picks
// the face: "Arial" resolves to Liberation Sans, which has Arial's metrics.

#include "ui/platform/UiPlatform.h"

#include <cairo.h>

#include <cmath>
#include <string>

namespace tessivane {

namespace {

// Pixels across the ring of outlined text: 1.5 on each side covers every pixel next to a glyph.
constexpr double kOutlineWidth = 3.0;

// The text as UTF-8: texts that are not valid UTF-8 are taken as Latin-1, byte by byte, as the
// single-byte texts of the parameter table and of drops can be.
std::string toUtf8(const char* text)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    bool valid = true;
    for (std::size_t i = 0; s[i] && valid;) {
        const unsigned char c = s[i];
        const int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xe ? 2 : (c >> 3) == 0x1e ? 3 : -1;
        if (extra < 0) {
            valid = false;
            break;
        }
        // Stops at the first byte that does not continue, the terminator included.
        for (int k = 1; k <= extra && valid; ++k)
            if ((s[i + static_cast<std::size_t>(k)] & 0xc0) != 0x80)
                valid = false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    if (valid)
        return text;
    std::string out;
    for (std::size_t i = 0; s[i]; ++i) {
        if (s[i] < 0x80) {
            out += static_cast<char>(s[i]);
        } else {
            out += static_cast<char>(0xc0 | (s[i] >> 6));
            out += static_cast<char>(0x80 | (s[i] & 0x3f));
        }
    }
    return out;
}

// Selects the table's font at `pixels` em size into `cr`.
void selectFont(cairo_t* cr, int fontId, int pixels, double scale = 1.0)
{
    const UiFontInfo& info = fontInfo(fontId);
    if (pixels <= 0)
        pixels = info.size;
    cairo_select_font_face(cr, info.face, CAIRO_FONT_SLANT_NORMAL,
                           info.weight >= 600 ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    // At 1x the size stays the whole number it always was.
    if (scale == 1.0)
        cairo_set_font_size(cr, pixels);
    else
        cairo_set_font_size(cr, pixels * scale);
}

// Runs `use` with a context of the font on a scratch surface (for measuring).
template <class Use>
auto measure(int fontId, int fontSize, Use use)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(surface);
    selectFont(cr, fontId, fontSize);
    const auto result = use(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return result;
}

int lineHeightOf(cairo_t* cr)
{
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    return static_cast<int>(std::lround(font.ascent + font.descent));
}

int advance(cairo_t* cr, const std::string& text)
{
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    return static_cast<int>(std::lround(extents.x_advance));
}

}  // namespace

int ui_text::width(const char* text, int fontId, int fontSize)
{
    if (!text || !*text)
        return 0;
    const std::string utf8 = toUtf8(text);
    return measure(fontId, fontSize, [&](cairo_t* cr) { return advance(cr, utf8); });
}

int ui_text::lineHeight(int fontId, int fontSize)
{
    return measure(fontId, fontSize, [](cairo_t* cr) { return lineHeightOf(cr); });
}

UiRect ui_text::draw(UiPixelImage& image, const UiTextRequest& request)
{
    if (!image.isValid() || !request.text || !*request.text)
        return {};
    const UiRect area = request.box.intersect(request.clip).intersect(image.bounds());
    if (area.isEmpty())
        return {};
    // The one step that may throw (std::bad_alloc), done before any Cairo object exists.
    const std::string text = toUtf8(request.text);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(image.pixels), CAIRO_FORMAT_RGB24, image.width,
        image.height, image.stride * 4);
    cairo_t* cr = cairo_create(surface);
    cairo_rectangle(cr, area.left, area.top, area.width(), area.height());
    cairo_clip(cr);

    selectFont(cr, request.fontId, request.fontSize, request.scale);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    const int ascent = static_cast<int>(std::lround(font.ascent));
    const int lineHeight = lineHeightOf(cr);
    const int w = advance(cr, text);

    // Place: one line, centred vertically; left one pixel inside, centred, or flush right.
    const UiRect& box = request.box;
    int x = box.left + static_cast<int>(std::lround(request.scale));
    if (request.align == 1)
        x = box.left + (box.width() - w) / 2;
    else if (request.align == 2)
        x = box.right - w;
    const int top = box.top + (box.height() - lineHeight) / 2;

    if (request.opaque) {
        const std::uint32_t b = request.background;
        cairo_set_source_rgb(cr, ((b >> 16) & 0xff) / 255.0, ((b >> 8) & 0xff) / 255.0,
                             (b & 0xff) / 255.0);
        cairo_rectangle(cr, x, top, w, lineHeight);
        cairo_fill(cr);
    }
    if (request.outlined) {
        // A ring kOutlineWidth / 2 wide on each side of the glyphs' outlines, round at the
        // corners, under the text itself.
        const std::uint32_t o = request.outline;
        cairo_set_source_rgb(cr, ((o >> 16) & 0xff) / 255.0, ((o >> 8) & 0xff) / 255.0,
                             (o & 0xff) / 255.0);
        cairo_move_to(cr, x, top + ascent);
        cairo_text_path(cr, text.c_str());
        cairo_set_line_width(cr, kOutlineWidth * request.scale);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
    const std::uint32_t c = request.color;
    cairo_set_source_rgb(cr, ((c >> 16) & 0xff) / 255.0, ((c >> 8) & 0xff) / 255.0,
                         (c & 0xff) / 255.0);
    cairo_move_to(cr, x, top + ascent);
    cairo_show_text(cr, text.c_str());
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);

    // Cairo may fill the unused byte; the image keeps it zero.
    for (int y = area.top; y < area.bottom; ++y) {
        std::uint32_t* row = image.row(y);
        for (int i = area.left; i < area.right; ++i)
            row[i] &= 0xffffffu;
    }
    return area;
}

} // namespace tessivane
