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
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace tessivane {

const char* const snapshotUsage =
    "usage: tessivane snapshot OUT.png [options]\n"
    "Draws the plug-in's editor, without a window, at the given settings and writes it as a PNG.\n"
    "  --program, --set, --set-normalized, --force, --plugin: as for render\n";

namespace {

constexpr float kSnapshotRate = 48000.0f;
constexpr int kSnapshotBlock = 512;

} // namespace

int runSnapshot(const std::vector<std::string>& args)
{
    const ToolOptions options = ToolOptions::parse(args, {.program = true, .set = true, .force = true});
    if (options.help) {
        std::fputs(snapshotUsage, stdout);
        return 0;
    }
    if (options.positionals.size() != 1)
        throw ToolError("snapshot needs OUT.png (see tessivane snapshot --help)", ToolError::usageStatus);
    const std::string& out = options.positionals[0];
    const std::string pluginPath = resolvePluginPath(options.pluginPath);
    EffectSession session(pluginPath);
    HostedEffect& effect = session.effect();
    session.start(kSnapshotRate, kSnapshotBlock);
    session.apply(options.program ? &*options.program : nullptr, options.settings);
    OutputPlan plan(options.force);
    plan.reads(pluginPath, "the plug-in " + pluginPath);
    plan.writesPng(out);
    plan.check();

    // The editor's size, as a host asks for it.
    ERect* rect = nullptr;
    if (!(effect.effect()->flags & effFlagsHasEditor) || effect.dispatch(effEditGetRect, 0, 0, &rect) == 0 ||
        rect == nullptr)
        throw ToolError(session.pluginPath() + " has no editor");
    const int width = rect->right - rect->left;
    const int height = rect->bottom - rect->top;
    if (width <= 0 || height <= 0)
        throw ToolError(session.pluginPath() + " reports an empty editor");

    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    EditorSnapshotImage request{static_cast<VstInt32>(sizeof(EditorSnapshotImage)), width, height, width,
                                pixels.data()};
    if (effect.dispatch(effVendorSpecific, kEditorSnapshotIndex, kEditorSnapshotValue, &request) != 1)
        throw ToolError(session.pluginPath() + " cannot draw its editor without a window");

    // The pixels are 0x00RRGGBB words, which is Cairo's RGB24 layout.
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_RGB24,
                                            width, height, width * 4),
        cairo_surface_destroy);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        throw ToolError("cannot make a picture of " + std::to_string(width) + " x " + std::to_string(height));
    OutputFile file(out, plan);
    writePlotFile(surface.get(), file);
    surface.reset();
    file.commit();
    std::printf("wrote %s: the editor, %d x %d\n", out.c_str(), width, height);
    releasePlotCaches();
    return 0;
}

} // namespace tessivane
