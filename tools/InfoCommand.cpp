/*
 * Prints a text report of a loaded plug-in, built from what the effect itself answers. runInfo
 * parses the arguments, starts a session, applies the chosen program and settings, and only then
 * queries the effect, so the values shown are its state after those choices. The small helpers
 * turn raw IDs, flag bits and pin records into readable text. Wrong arguments surface as ToolError
 * exceptions, which are left to the caller; help and a complete report return 0.
 */
#include "core/ParameterModel.h"
#include "tools/Commands.h"
#include "tools/EffectSession.h"
#include "tools/Renderer.h"
#include "tools/ToolError.h"
#include "tools/ToolOptions.h"
#include "tools/ValueInUnits.h"
#include "vst2/KernelNameQuery.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace tessivane {

const char* const infoUsage =
    "usage: tessivane info [--plugin PATH] [--rate HZ] [--program N|NAME] [--set NAME=VALUE]...\n"
    "Prints what a host sees: the effect's names, I/O, tail, every parameter with its value,\n"
    "display text and label (after the program and settings given), and every program name.\n"
    "For Tessivane each parameter also shows its value and range in units, as --set takes\n"
    "them, and its LV2 symbol.\n"
    "  --rate HZ            sample rate the effect is told (default 48000)\n"
    "  --program N|NAME     select a program first (number or name)\n"
    "  --set NAME=VALUE, --set-normalized NAME=VALUE\n"
    "                       set a parameter, as for render\n"
    "  --plugin PATH        the plug-in to load (default: ../vst/tessivane.so beside the tool)\n";

// Declared by hand here, so the signature must match the definition, which has to stay outside
// that file's unnamed namespace; otherwise the link fails.
int parseRate(const std::string& text); // RenderCommand.cpp

namespace {

constexpr int kDefaultRate = 48000; // as every command

std::string quoted(const std::string& text)
{
    std::string result = "\"";
    result += text;
    result += '"';
    return result;
}

// Reads the ID as four characters, highest byte first: 0x41424344 gives ABCD. One byte outside
// printable ASCII (0x20 to 0x7e) drops the whole code, and the ID is printed as a signed decimal
// number instead, so an ID of 1 gives 1.
std::string fourCharCode(VstInt32 id)
{
    std::string code;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((static_cast<std::uint32_t>(id) >> shift) & 0xff);
        if (c < 0x20 || c > 0x7e)
            return std::to_string(id);
        code += c;
    }
    return code;
}

// Joins the names of the known bits that are set and adds the whole word in hex, so a bit outside
// the table still shows up there. With no known bit set the list reads none: flags of 0 give "none
// (0x0)".
std::string flagNames(VstInt32 flags)
{
    struct Flag {
        VstInt32 bit;
        const char* name;
    };
    constexpr Flag known[] = {{effFlagsHasEditor, "editor"},
                              {effFlagsCanMono, "mono"},
                              {effFlagsCanReplacing, "replacing"},
                              {effFlagsProgramChunks, "chunks"},
                              {effFlagsIsSynth, "synth"},
                              {effFlagsNoSoundInStop, "no-sound-in-stop"},
                              {effFlagsCanDoubleReplacing, "double"}};
    std::string names;
    for (const Flag& flag : known)
        if (flags & flag.bit)
            names += (names.empty() ? "" : ", ") + std::string(flag.name);
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%x", static_cast<unsigned>(flags));
    return (names.empty() ? "none" : names) + " (" + hex + ")";
}

// Asks the effect for each pin in turn and joins the answers with commas. A pin it does not
// describe becomes a bare question mark, which stays distinct from a pin whose label is a quoted
// one.
std::string pinLabels(HostedEffect& effect, int count, bool input)
{
    std::string labels;
    for (int i = 0; i < count; ++i) {
        VstPinProperties pin{};
        const bool answered = input ? effect.inputProperties(i, pin) : effect.outputProperties(i, pin);
        // The label comes from the plug-in in a fixed array; ending it here keeps the read below
        // inside the array even when the plug-in filled all of it.
        pin.label[sizeof pin.label - 1] = '\0';
        if (i > 0)
            labels += ", ";
        labels += answered ? quoted(pin.label) : std::string("?");
    }
    return labels;
}

} // namespace

int runInfo(const std::vector<std::string>& args)
{
    const ToolOptions options =
        ToolOptions::parse(args, {.program = true, .set = true, .rate = true});
    if (options.help) {
        std::fputs(infoUsage, stdout);
        return 0;
    }
    if (!options.positionals.empty())
        throw ToolError("info takes no file arguments (see tessivane info --help)",
                        ToolError::usageStatus);
    const int rate = options.rate ? parseRate(*options.rate) : kDefaultRate;

    EffectSession session(resolvePluginPath(options.pluginPath));
    HostedEffect& effect = session.effect();
    session.start(static_cast<float>(rate), Renderer::blockSize);
    session.apply(options.program ? &*options.program : nullptr, options.settings);

    std::printf("%s by %s, product \"%s\", version %ld\n", effect.effectName().c_str(),
                effect.vendorString().c_str(), effect.productString().c_str(),
                static_cast<long>(effect.vendorVersion()));
    std::printf("plug-in      %s\n", session.pluginPath().c_str());
    std::printf("unique ID    %s, effect version %d, VST version %ld, category %ld\n",
                fourCharCode(effect.uniqueId()).c_str(), effect.effect()->version,
                static_cast<long>(effect.vstVersion()), static_cast<long>(effect.plugCategory()));
    std::printf("inputs       %d: %s\n", effect.numInputs(),
                pinLabels(effect, effect.numInputs(), true).c_str());
    std::printf("outputs      %d: %s\n", effect.numOutputs(),
                pinLabels(effect, effect.numOutputs(), false).c_str());
    std::printf("flags        %s\n", flagNames(effect.flags()).c_str());
    std::printf("latency      %d samples\n", effect.effect()->initialDelay);
    char kernels[kKernelNameBytes] = {};
    const bool named = effect.dispatch(effVendorSpecific, kKernelNameIndex, kKernelNameValue, kernels) == 1;
    std::printf("kernels      %s\n", named ? kernels : "?");
    // The tail is in samples, so the seconds depend on the rate above: 96000 samples at 48000 Hz
    // are 2.000 s.
    const VstIntPtr tail = effect.tailSize();
    std::printf("tail         %ld samples at %d Hz (%.3f s)\n", static_cast<long>(tail), rate,
                static_cast<double>(tail) / rate);
    std::printf("program      %ld %s\n", static_cast<long>(effect.program()),
                quoted(effect.programName()).c_str());

    // Texts quoted, exactly as the plug-in wrote them (blanks included).
    const bool units = session.isTessivane();
    std::printf("\nparameters (%d): value normalised, as --set-normalized takes it%s\n", effect.numParams(),
                units ? "; in units, as --set takes it" : "");
    // The label column is padded to 11 characters only when the unit columns follow it; a width of
    // 0 adds no blanks at the line's end. Header and row formats must keep the same widths.
    std::printf("  %3s  %-14s %-9s %-14s %-*s", "#", "name", "value", "display", units ? 11 : 0, "label");
    if (units)
        std::printf(" %-14s %-20s %s", "in units", "range", "symbol");
    std::printf("\n");
    for (int i = 0; i < effect.numParams(); ++i) {
        const float value = effect.getParameter(i);
        std::printf("  %3d  %-14s %-9.6f %-14s %-*s", i, quoted(effect.parameterName(i)).c_str(),
                    static_cast<double>(value), quoted(effect.parameterDisplay(i)).c_str(), units ? 11 : 0,
                    quoted(effect.parameterLabel(i)).c_str());
        // These lookups go by Tessivane's own parameter indexes, so they are made only when the
        // session says the effect is Tessivane.
        if (units)
            std::printf(" %-14s %-20s %s", valueInUnits(i, value).c_str(), rangeInUnits(i).c_str(),
                        tessivane::kParameters[static_cast<std::size_t>(i)].symbol);
        std::printf("\n");
    }

    std::printf("\nprograms (%d)\n", effect.numPrograms());
    for (int i = 0; i < effect.numPrograms(); ++i)
        std::printf("  %3d  %s\n", i, quoted(effect.programNameIndexed(i).value_or("?")).c_str());
    return 0;
}

} // namespace tessivane
