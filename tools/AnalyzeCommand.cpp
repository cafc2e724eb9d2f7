#include "analysis/ResponseAnalysis.h"
#include "tools/AnalysisPlot.h"
#include "tools/AudioFileSource.h"
#include "tools/BufferSource.h"
#include "tools/Commands.h"
#include "tools/EffectSession.h"
#include "tools/Renderer.h"
#include "tools/ToolError.h"
#include "tools/ToolOptions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

const char* const analyzeUsage =
    "usage: tessivane analyze [IN] [options]\n"
    "Measures a stereo impulse response: IN (WAV, FLAC, AIFF...; mono or stereo), or without IN\n"
    "the loaded plug-in's own response at the settings given. Prints EDT, T20 and T30 per\n"
    "octave band (63 Hz to 16 kHz) and the onset, IACC, time to full echo density, the period\n"
    "of the echo pattern and the levels. A captured response is the wet path (each output's\n"
    "response to the other side's input), with the dry level beside it.\n"
    "  --program N|NAME     select a program (number or name)\n"
    "  --set NAME=VALUE     set a parameter (name or index) to a normalised value in 0..1;\n"
    "                       may be repeated, applied after --program\n"
    "  --rate HZ            sample rate of the capture (default 48000)\n"
    "  --png PLOT.png       also draw the decay curves per band, the magnitude response and a\n"
    "                       spectrogram\n"
    "  --json               print the figures as JSON\n"
    "  --plugin PATH        the plug-in to load (default: ../vst/tessivane.so beside the tool)\n";

int parseRate(const std::string& text); // RenderCommand.cpp

namespace {

constexpr int defaultRate = 48000;
// A repetition counts when the echo pattern comes back at least this alike.
constexpr double repetitionStrength = 0.5;

struct Measured {
    std::string title;
    int rate = 0;
    Signal left, right;
    std::optional<double> dryLeft, dryRight; // captured responses only
};

// Both outputs for a unit impulse on input `channel`, over the reported tail.
std::pair<Signal, Signal> impulseOn(HostedEffect& effect, int channel, int rate, std::int64_t frames)
{
    std::vector<float> left{channel == 0 ? 1.0f : 0.0f}, right{channel == 1 ? 1.0f : 0.0f};
    BufferSource source(std::move(left), std::move(right), rate);
    std::pair<Signal, Signal> out;
    Renderer::run(
        effect, source, frames - 1,
        [&](const float* interleaved, std::int64_t count) {
            for (std::int64_t i = 0; i < count; ++i) {
                out.first.push_back(interleaved[2 * i]);
                out.second.push_back(interleaved[2 * i + 1]);
            }
        },
        [](std::int64_t) {});
    return out;
}

Measured capture(const ToolOptions& options)
{
    Measured m;
    m.rate = options.rate ? parseRate(*options.rate) : defaultRate;
    EffectSession session(resolvePluginPath(options.pluginPath));
    HostedEffect& effect = session.effect();
    session.start(static_cast<float>(m.rate), Renderer::blockSize);
    session.apply(options.program ? &*options.program : nullptr, options.settings);
    // The reported tail, but a quarter of a second at least, so that a short or missing
    // answer still leaves a decay to measure.
    const std::int64_t frames = std::max<std::int64_t>(reportedTail(effect, m.rate) + 1, m.rate / 4);
    // The reverb runs on the sum of the inputs and the dry signal stays on its side: an
    // impulse on one input at a time separates the two.
    const auto [leftFromLeft, rightFromLeft] = impulseOn(effect, 0, m.rate, frames);
    const auto [leftFromRight, rightFromRight] = impulseOn(effect, 1, m.rate, frames);
    m.left = leftFromRight;
    m.right = rightFromLeft;
    m.dryLeft = leftFromLeft[0] - leftFromRight[0];
    m.dryRight = rightFromRight[0] - rightFromLeft[0];

    m.title = "\"" + effect.programName() + "\" (program " + std::to_string(effect.program()) + ")";
    for (const std::string& setting : options.settings)
        m.title += " " + setting;
    return m;
}

Measured readFile(const std::string& path)
{
    Measured m;
    AudioFileSource file(path);
    m.rate = file.sampleRate();
    const int channels = file.channels();
    std::vector<float> block(static_cast<std::size_t>(4096 * channels));
    while (const std::int64_t count = file.read(block.data(), 4096))
        for (std::int64_t i = 0; i < count; ++i) {
            const auto at = static_cast<std::size_t>(i * channels);
            m.left.push_back(block[at]);
            m.right.push_back(block[at + (channels == 2 ? 1 : 0)]);
        }
    if (m.left.empty())
        throw ToolError(path + " holds no audio");
    m.title = path + (channels == 1 ? " (mono)" : "");
    return m;
}

std::string number(double value, const char* format)
{
    if (!std::isfinite(value))
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string jsonNumber(double value)
{
    if (!std::isfinite(value))
        return "null";
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

std::string jsonString(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

double dbOf(double gain) { return 20.0 * std::log10(std::abs(gain)); }

double repetitionMs(const Repetition& r)
{
    return r.strength >= repetitionStrength ? 1000.0 * r.periodSeconds : std::nan("");
}

// "63 Hz", "1 kHz".
std::string bandLabel(std::size_t band)
{
    std::string name = octaveBands[band].name;
    return name.back() == 'k' ? name.substr(0, name.size() - 1) + " kHz" : name + " Hz";
}

void printTable(const Measured& m, const ResponseAnalysis& a)
{
    std::printf("%s, %d Hz, %.2f s\n\n", m.title.c_str(), m.rate, static_cast<double>(a.frames) / m.rate);
    std::printf("band      EDT s   T20 s   T30 s\n");
    for (std::size_t b = 0; b < octaveBands.size(); ++b) {
        if (!a.bands[b].measured)
            continue;
        const DecayTimes& t = a.bands[b].times;
        std::printf("%-7s %7s %7s %7s\n", bandLabel(b).c_str(),
                    number(t.edt, "%.3f").c_str(), number(t.t20, "%.3f").c_str(), number(t.t30, "%.3f").c_str());
    }
    std::printf("\n");
    std::printf("onset                 %s ms\n", number(1000.0 * a.onsetSeconds, "%.1f").c_str());
    std::printf("IACC                  %s (early %s, late %s)\n", number(a.iacc, "%.2f").c_str(),
                number(a.iaccEarly, "%.2f").c_str(), number(a.iaccLate, "%.2f").c_str());
    if (std::isfinite(a.timeToFullDensity))
        std::printf("full echo density     %.0f ms after the onset\n", 1000.0 * a.timeToFullDensity);
    else
        std::printf("full echo density     not reached\n");
    const double left = repetitionMs(a.repetitionLeft), right = repetitionMs(a.repetitionRight);
    if (std::isfinite(left) || std::isfinite(right))
        std::printf("echo pattern repeats  every %s ms left, %s ms right\n", number(left, "%.1f").c_str(),
                    number(right, "%.1f").c_str());
    else
        std::printf("echo pattern repeats  no\n");
    std::printf("%-21s %s dB\n", m.dryLeft ? "wet level" : "level", number(a.levelDb, "%.1f").c_str());
    if (m.dryLeft)
        std::printf("dry level             %s dB left, %s dB right\n", number(dbOf(*m.dryLeft), "%.1f").c_str(),
                    number(dbOf(*m.dryRight), "%.1f").c_str());
}

void printJson(const Measured& m, const ResponseAnalysis& a)
{
    std::printf("{\n  \"source\": %s,\n  \"rate\": %d,\n  \"seconds\": %s,\n  \"bands\": [\n", jsonString(m.title).c_str(),
                m.rate, jsonNumber(static_cast<double>(a.frames) / m.rate).c_str());
    bool first = true;
    for (std::size_t b = 0; b < octaveBands.size(); ++b) {
        if (!a.bands[b].measured)
            continue;
        const DecayTimes& t = a.bands[b].times;
        std::printf("%s    {\"band\": %s, \"centre\": %s, \"edt\": %s, \"t20\": %s, \"t30\": %s}", first ? "" : ",\n",
                    jsonString(octaveBands[b].name).c_str(), jsonNumber(octaveBands[b].centre).c_str(),
                    jsonNumber(t.edt).c_str(), jsonNumber(t.t20).c_str(), jsonNumber(t.t30).c_str());
        first = false;
    }
    std::printf("\n  ],\n");
    std::printf("  \"onsetMs\": %s,\n", jsonNumber(1000.0 * a.onsetSeconds).c_str());
    std::printf("  \"iacc\": %s,\n  \"iaccEarly\": %s,\n  \"iaccLate\": %s,\n", jsonNumber(a.iacc).c_str(),
                jsonNumber(a.iaccEarly).c_str(), jsonNumber(a.iaccLate).c_str());
    std::printf("  \"fullEchoDensityMs\": %s,\n", jsonNumber(1000.0 * a.timeToFullDensity).c_str());
    std::printf("  \"repetitionMs\": {\"left\": %s, \"right\": %s},\n", jsonNumber(repetitionMs(a.repetitionLeft)).c_str(),
                jsonNumber(repetitionMs(a.repetitionRight)).c_str());
    if (m.dryLeft) {
        std::printf("  \"wetLevelDb\": %s,\n", jsonNumber(a.levelDb).c_str());
        std::printf("  \"dryLevelDb\": {\"left\": %s, \"right\": %s}\n}\n", jsonNumber(dbOf(*m.dryLeft)).c_str(),
                    jsonNumber(dbOf(*m.dryRight)).c_str());
    } else {
        std::printf("  \"levelDb\": %s\n}\n", jsonNumber(a.levelDb).c_str());
    }
}

} // namespace

int runAnalyze(const std::vector<std::string>& args)
{
    const ToolOptions options = ToolOptions::parse(
        args, {.program = true, .set = true, .rate = true, .png = true, .json = true});
    if (options.help) {
        std::fputs(analyzeUsage, stdout);
        return 0;
    }
    if (options.positionals.size() > 1)
        throw ToolError("analyze takes at most one IN (see tessivane analyze --help)", ToolError::usageStatus);
    const bool fromFile = options.positionals.size() == 1;
    if (fromFile && (options.rate || options.program || !options.settings.empty()))
        throw ToolError("--rate, --program and --set are for a captured response; a file is analysed as it is",
                        ToolError::usageStatus);
#ifndef TESSIVANE_TOOL_PLOT
    if (options.png)
        throw ToolError("--png needs a tool built with Cairo", ToolError::usageStatus);
#endif
    const Measured m = fromFile ? readFile(options.positionals[0]) : capture(options);
    const ResponseAnalysis analysis = analyseResponse(m.left, m.right, m.rate);
    if (options.json)
        printJson(m, analysis);
    else
        printTable(m, analysis);
#ifdef TESSIVANE_TOOL_PLOT
    if (options.png) {
        writeAnalysisPlot(*options.png, m.title, m.left, m.right, analysis);
        if (!options.json)
            std::printf("wrote %s\n", options.png->c_str());
    }
#endif
    return 0;
}
