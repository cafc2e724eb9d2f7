// tessivane snapshot: the plug-in's editor drawn without a window, as a PNG.
#include "tools/Commands.h"
#include "tools/EffectSession.h"
#include "tools/OutputFile.h"
#include "tools/OutputPlan.h"
#include "tools/PlotFile.h"
#include "tools/ToolError.h"
#include "tools/ToolOptions.h"
#include "vst2/EditorSnapshot.h"

#include <cairo.h>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace tessivane {

const char* const snapshotUsage =
    "usage: tessivane snapshot OUT.png [options]\n"
    "Draws the plug-in's editor, without a window, at the given settings and writes it as a PNG.\n"
    "  --scale F     the editor's scale factor, 1 to 3 in steps of 0.25 (default 1)\n"
    "  --program, --set, --set-normalized, --force, --plugin: as for render\n";

namespace {

constexpr float kSnapshotRate = 48000.0f;
constexpr int kSnapshotBlock = 512;

} // namespace

int runSnapshot(const std::vector<std::string>& args)
{
    // --scale is this command's own option; the rest are the tool's common ones.
    float scale = 1.0f;
    // Arguments left for the common parser, in their original order; --scale and its value are
    // taken out first because that parser would refuse them as unknown.
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--scale") {
            rest.push_back(args[i]);
            continue;
        }
        if (i + 1 >= args.size())
            throw ToolError("--scale needs a factor from 1 to 3", ToolError::usageStatus);
        // `end` shows where the number stopped, which tells "1.5" from "1.5x" and from text with
        // no number at all.
        char* end = nullptr;
        const double f = std::strtod(args[++i].c_str(), &end);
        // The range test is written as a negation so that NaN fails it too. Quarter steps are
        // exact in binary, so the remainder test needs no tolerance: 1.25 * 4 is 5 and passes, 1.3
        // * 4 is 5.2 and is refused.
        if (end == args[i].c_str() || *end != '\0' || !(f >= 1.0 && f <= 3.0) || std::fmod(f * 4.0, 1.0) != 0.0)
            throw ToolError("--scale takes 1 to 3 in steps of 0.25, not " + args[i], ToolError::usageStatus);
        scale = static_cast<float>(f);
    }
    const ToolOptions options = ToolOptions::parse(rest, {.program = true, .set = true, .force = true});
    // Help is answered before the positionals are counted, so it works without OUT.png.
    if (options.help) {
        std::fputs(snapshotUsage, stdout);
        return 0;
    }
    if (options.positionals.size() != 1)
        throw ToolError("snapshot needs OUT.png (see tessivane snapshot --help)", ToolError::usageStatus);
    const std::string& out = options.positionals[0];
    const std::string pluginPath = resolvePluginPath(options.pluginPath);
    // `effect` below is a reference obtained from the session, so the session stays in scope until
    // the picture is written.
    EffectSession session(pluginPath);
    HostedEffect& effect = session.effect();
    session.start(kSnapshotRate, kSnapshotBlock);
    // A null program pointer stands for no --program on the command line.
    session.apply(options.program ? &*options.program : nullptr, options.settings);
    // The plan knows both the file read and the file written, and is checked before any drawing,
    // so a refused output costs no rendering.
    OutputPlan plan(options.force);
    plan.reads(pluginPath, "the plug-in " + pluginPath);
    plan.writesPng(out);
    plan.check();

    // The editor's size at the factor, asked of the plug-in itself (a host's getRect would
    // take the user's and the screen's factor).
    if (!(effect.effect()->flags & effFlagsHasEditor))
        throw ToolError(session.pluginPath() + " has no editor");
    // The first request has no pixel buffer and only learns the size; the second, at the same
    // scale, passes a buffer of that size to be filled.
    EditorSnapshotImage request{static_cast<VstInt32>(sizeof(EditorSnapshotImage)), 0, 0, 0, nullptr};
    if (effect.dispatch(effVendorSpecific, kEditorSnapshotIndex, kEditorSnapshotValue, &request, scale) != 1)
        throw ToolError(session.pluginPath() + " cannot draw its editor without a window");
    const int width = request.width;
    const int height = request.height;
    if (width <= 0 || height <= 0)
        throw ToolError(session.pluginPath() + " reports an empty editor");

    // Both factors are widened before the product, so a large editor cannot overflow int. The
    // vector must outlive the Cairo surface, which draws on this memory without copying it.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // This stride counts pixels, whereas Cairo's below counts bytes, hence its width * 4.
    request.stride = width;
    request.pixels = pixels.data();
    if (effect.dispatch(effVendorSpecific, kEditorSnapshotIndex, kEditorSnapshotValue, &request, scale) != 1)
        throw ToolError(session.pluginPath() + " cannot draw its editor without a window");

    // The pixels are 0x00RRGGBB words, which is Cairo's RGB24 layout.
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_RGB24,
                                            width, height, width * 4),
        cairo_surface_destroy);
    // Cairo reports a failed creation through an error surface, not a null pointer, so the status
    // is what has to be tested.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        throw ToolError("cannot make a picture of " + std::to_string(width) + " x " + std::to_string(height));
    OutputFile file(out, plan);
    writePlotFile(surface.get(), file);
    surface.reset();
    // The commit comes after the picture is written, so an exception while writing skips it.
    file.commit();
    std::printf("wrote %s: the editor, %d x %d\n", out.c_str(), width, height);
    releasePlotCaches();
    return 0;
}

} // namespace tessivane
