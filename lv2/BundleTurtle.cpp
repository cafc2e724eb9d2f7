/*
 * Builds the bundle's three Turtle texts in memory and returns them as strings. Each text opens
 * with the same prefix block, and statements are then appended, with IRIs formed by iri() and port
 * symbols, port names and preset labels quoted by literal(). Port values and limits are in shown
 * units before they reach turtleNumber(). The manifest and the preset file both take a preset's
 * IRI from presetUri(), which is what joins their statements.
 */
#include "lv2/BundleTurtle.h"

#include "lv2/BundleUris.h"
#include "lv2/ControlPorts.h"
#include "core/FactoryPrograms.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace tessivane::lv2 {

namespace {

// Turtle rejects a prefixed name whose prefix is not declared, so a new vocabulary used below
// needs its line here first.
constexpr const char* kPrefixes =
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n"
    "\n";

std::string iri(std::string_view uri)
{
    // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) on "<" + string.
    std::string out;
    out.reserve(uri.size() + 2);
    out += '<';
    out += uri;
    out += '>';
    return out;
}

// A Turtle string literal; the texts written here hold no quote or backslash of their own, but
// escape them anyway so that a future name cannot break the file.
std::string literal(std::string_view text)
{
    std::string out = "\"";
    // Testing single bytes suits UTF-8, where no byte of a multi-byte character equals a quote or
    // a backslash. A"B comes out as "A\"B".
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string presetUri(int preset)
{
    char number[8];
    std::snprintf(number, sizeof number, "%02d", preset);
    return std::string(kPresetUriPrefix) + number;
}

const char* unitName(ParameterUnit unit)
{
    switch (unit) {
    case ParameterUnit::db: return "units:db";
    case ParameterUnit::percent: return "units:pc";
    case ParameterUnit::ms: return "units:ms";
    case ParameterUnit::hz: return "units:hz";
    case ParameterUnit::factor: return "units:coef";
    case ParameterUnit::none: break;
    }
    return nullptr;
}

// The value a port shows for preset `preset` (its values are in parameter order).
float presetPortValue(int preset, int parameter)
{
    // The UI writes its ports through the same tidyShown(), so a preset and an edit to the same
    // normalised value give the same number. Neither index is checked here: callers stay below
    // kNumPrograms and kNumParameters.
    return tidyShown(parameter, kFactoryPrograms[static_cast<std::size_t>(preset)].values[static_cast<std::size_t>(parameter)]);
}

} // namespace

std::string turtleNumber(double value)
{
    // The fewest decimals that read back as the same 32-bit float, else nine significant digits,
    // which always do.
    const float target = static_cast<float>(value);
    char text[64];
    bool found = false;
    // For 0.2 the first pass prints 0, which reads back as another number, and the second prints
    // 0.2, which matches. A value like 1e-12 is still all zeros at nine decimals and falls through
    // to the exponent form.
    for (int decimals = 0; decimals <= 9 && !found; ++decimals) {
        std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(target));
        found = std::strtof(text, nullptr) == target;
    }
    if (!found)
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(target));
    std::string out = text;
    // A whole number such as -24 matches with no decimals; the added .0 makes Turtle read a
    // decimal instead of an integer.
    if (out.find_first_of(".e") == std::string::npos)
        out += ".0";
    return out;
}

std::string manifestTurtle()
{
    std::string out = kPrefixes;
    // File names go in as relative IRIs, so a host resolves them against the manifest and the
    // bundle is not tied to one folder.
    out += iri(kPluginUri) + "\n    a lv2:Plugin ;\n    lv2:binary " + iri(kDspBinary) +
           " ;\n    rdfs:seeAlso " + iri(kPluginFile) + " .\n\n";
    out += iri(kUiUri) + "\n    a ui:X11UI ;\n    ui:binary " + iri(kUiBinary) + " ;\n    rdfs:seeAlso " +
           iri(kPluginFile) + " .\n";
    for (int p = 0; p < kNumPrograms; ++p)
        out += std::string("\n") + iri(presetUri(p)) + "\n    a pset:Preset ;\n    lv2:appliesTo " + iri(kPluginUri) +
               " ;\n    rdfs:label " + literal(kFactoryPrograms[static_cast<std::size_t>(p)].name) +
               " ;\n    rdfs:seeAlso " + iri(kPresetsFile) + " .\n";
    return out;
}

std::string pluginTurtle()
{
    std::string out = kPrefixes;
    out += iri(kPluginUri) +
           "\n"
           "    a lv2:Plugin, lv2:ReverbPlugin ;\n"
           "    doap:name \"Tessivane\" ;\n"
           "    doap:maintainer [ foaf:name \"Brassmarrow\" ] ;\n"
           "    lv2:minorVersion 0 ;\n"
           "    lv2:microVersion 0 ;\n"
           "    lv2:optionalFeature lv2:hardRTCapable, lv2:isLive ;\n"
           "    ui:ui " + iri(kUiUri) + " ;\n"
           "    lv2:port";
    // Counts the audio ports only and must end at kFirstControlPort, where the control ports
    // begin. The order of kAudioPorts must match the kAudio constants, or connectPort() would take
    // the wrong buffers.
    std::uint32_t index = 0;
    for (const AudioPortInfo& audio : kAudioPorts) {
        out += index == 0 ? " [\n" : " , [\n";
        out += std::string("        a lv2:AudioPort, ") + (audio.input ? "lv2:InputPort" : "lv2:OutputPort") + " ;\n";
        out += "        lv2:index " + std::to_string(index) + " ;\n";
        out += "        lv2:symbol " + literal(audio.symbol) + " ;\n";
        out += "        lv2:name " + literal(audio.name) + " ;\n    ]";
        ++index;
    }
    for (int p = 0; p < kNumParameters; ++p) {
        const ParameterEntry& parameter = parameterEntry(p);
        // The audio ports come first, so each control port can start with a comma. Parameter 0
        // gets index 4, which parameterOfPort() turns back into 0.
        out += " , [\n        a lv2:ControlPort, lv2:InputPort ;\n";
        out += "        lv2:index " + std::to_string(controlPortOf(p)) + " ;\n";
        out += "        lv2:symbol " + literal(parameter.symbol) + " ;\n";
        out += "        lv2:name " + literal(parameter.name) + " ;\n";
        out += "        lv2:default " + turtleNumber(presetPortValue(0, p)) + " ;\n";
        out += "        lv2:minimum " + turtleNumber(shownMinimum(p)) + " ;\n";
        // Left without a semicolon, because each optional property below brings its own in front;
        // the one before the closing bracket is legal Turtle.
        out += "        lv2:maximum " + turtleNumber(shownMaximum(p));
        // A switch never gets the logarithmic hint. Other parameters need a minimum above zero for
        // it, as a logarithmic scale has no place for zero or less.
        if (isSwitchParameter(p))
            out += " ;\n        lv2:portProperty lv2:toggled";
        else if (parameter.curve == ParameterCurve::logarithmic && shownMinimum(p) > 0.0)
            out += " ;\n        lv2:portProperty pprops:logarithmic";
        if (const char* unit = unitName(parameter.unit))
            out += std::string(" ;\n        units:unit ") + unit;
        out += " ;\n    ]";
    }
    out += " .\n\n";
    // ui:parent is required because ReverbLv2Ui::create() refuses to start without it;
    // findFeatures() looks up the scale factor option.
    out += iri(kUiUri) +
           "\n"
           "    a ui:X11UI ;\n"
           "    lv2:requiredFeature ui:parent ;\n"
           // Named or not, hosts find the idle interface through extension_data (Qtractor
           // calls it without passing the feature, and refuses a UI that requires it).
           "    lv2:optionalFeature ui:idleInterface, ui:touch, ui:resize, ui:noUserResize, opts:options, urid:map ;\n"
           "    opts:supportedOption ui:scaleFactor ;\n"
           "    lv2:extensionData ui:idleInterface .\n";
    return out;
}

std::string presetsTurtle()
{
    std::string out = kPrefixes;
    for (int preset = 0; preset < kNumPrograms; ++preset) {
        out += iri(presetUri(preset)) + "\n    a pset:Preset ;\n    lv2:appliesTo " + iri(kPluginUri) +
               " ;\n    rdfs:label " + literal(kFactoryPrograms[static_cast<std::size_t>(preset)].name) +
               " ;\n    lv2:port";
        for (int p = 0; p < kNumParameters; ++p) {
            out += p == 0 ? " [\n" : " , [\n";
            // A preset finds its ports by symbol, so this must be the text pluginTurtle() writes;
            // both take it from parameterEntry().
            out += "        lv2:symbol " + literal(parameterEntry(p).symbol) + " ;\n";
            out += "        pset:value " + turtleNumber(presetPortValue(preset, p)) + "\n    ]";
        }
        out += " .\n\n";
    }
    return out;
}

} // namespace tessivane::lv2
