/*
 * Runs the analyze command: it obtains a stereo response, measures it, and reports the figures as
 * a table, JSON or a plot. The response comes either from a file through readFile or from the
 * plug-in through capture, and both deliver a Measured, so the later steps hardly depend on the
 * source. runAnalyze registers what will be read and written with an OutputPlan and checks it
 * before measuring. Output files are committed only after their contents have been written, and
 * text goes to stdout after that.
 */
#include "analysis/ResponseAnalysis.h"
#include "tools/AnalysisPlot.h"
#include "tools/AudioFileSource.h"
#include "tools/BufferSource.h"
#include "tools/Commands.h"
#include "tools/EffectSession.h"
#include "tools/ImpulseResponseCheck.h"
#include "tools/JsonText.h"
#include "tools/OutputFile.h"
#include "tools/OutputPlan.h"
#include "tools/Renderer.h"
#include "tools/ToolError.h"
#include "tools/ToolOptions.h"

#include <algorithm>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace tessivane {

// The default rate quoted here is held separately in defaultRate; change both together.
const char* const analyzeUsage =
    "usage: tessivane analyze [IN] [options]\n"
    "Measures a stereo impulse response: IN (WAV, FLAC, AIFF...; mono or stereo), or without IN\n"
    "the loaded plug-in's own response at the settings given. Prints EDT, T20 and T30 per\n"
    "octave band (63 Hz to 16 kHz) and the onset, IACC, time to full echo density, the period\n"
    "of the echo pattern and the levels. A captured response is the wet path (each output's\n"
    "response to the other side's input), with the dry level beside it. A file that does not\n"
    "look like an impulse response (its loudest sample after the first second, less than 20 dB\n"
    "of decay, or a level that rises again by more than 10 dB) is measured all the same, with a\n"
    "warning on stderr and in the JSON.\n"
    "  --program N|NAME     select a program (number or name)\n"
    "  --set NAME=VALUE, --set-normalized NAME=VALUE\n"
    "                       set a parameter, as for render; may be repeated\n"
    "  --rate HZ            sample rate of the capture (default 48000)\n"
    "  --png PLOT.png       also draw the decay curves per band, the magnitude response and a\n"
    "                       spectrogram\n"
    "  --json               print the figures as JSON\n"
    "  --json-file PATH     write that JSON to PATH (and print the table)\n"
    "  --force              replace PLOT.png or PATH if they exist\n"
    "  --plugin PATH        the plug-in to load (default: ../vst/tessivane.so beside the tool)\n";

// Declared by hand, so it must keep matching the definition.
int parseRate(const std::string& text); // RenderCommand.cpp

namespace {

constexpr int defaultRate = 48000;
// A repetition counts when the echo pattern comes back at least this alike.
constexpr double repetitionStrength = 0.5;

// A response ready for analysis, with left and right of equal length. The two dry gains are set
// together or not at all, and the reports test only dryLeft to tell a capture from a file.
struct Measured {
    std::string title;
    int rate = 0;
    Signal left, right;
    std::optional<double> dryLeft, dryRight; // captured responses only
};

// Both outputs for a unit impulse on input `channel`, over the reported tail.
std::pair<Signal, Signal> impulseOn(HostedEffect& effect, int channel, int rate, std::int64_t frames)
{
    // The source is a single frame long, with 1 on the chosen input and 0 on the other. That frame
    // counts towards the length, which is why the tail passed to the renderer is frames - 1.
    std::vector<float> left{channel == 0 ? 1.0f : 0.0f}, right{channel == 1 ? 1.0f : 0.0f};
    BufferSource source(std::move(left), std::move(right), rate);
    std::pair<Signal, Signal> out;
    Renderer::run(
        effect, source, frames - 1,
        [&](const float* interleaved, std::int64_t count) {
            // The rendered blocks are interleaved, left first, and are appended in order of
            // arrival.
            for (std::int64_t i = 0; i < count; ++i) {
                out.first.push_back(interleaved[2 * i]);
                out.second.push_back(interleaved[2 * i + 1]);
            }
        },
        [](std::int64_t) {});
    return out;
}

// The response of a session started at `rate` with the command line's choices.
Measured capture(const ToolOptions& options, EffectSession& session, int rate)
{
    Measured m;
    m.rate = rate;
    HostedEffect& effect = session.effect();
    // The reported tail, but a quarter of a second at least, so that a short or missing
    // answer still leaves a decay to measure.
    const std::int64_t frames = std::max<std::int64_t>(reportedTail(effect, m.rate) + 1, m.rate / 4);
    // The reverb runs on the sum of the inputs and the dry signal stays on its side: an
    // impulse on one input at a time separates the two.
    const auto [leftFromLeft, rightFromLeft] = impulseOn(effect, 0, m.rate, frames);
    const auto [leftFromRight, rightFromRight] = impulseOn(effect, 1, m.rate, frames);
    // The wet response is taken crosswise, each output from the other side's impulse, since the
    // dry signal does not appear there.
    m.left = leftFromRight;
    m.right = rightFromLeft;
    // In the first frame the same-side response holds dry plus wet and the crosswise one wet
    // alone, so the difference is the dry gain: 0.6 - 0.1 = 0.5. This relies on the dry signal
    // passing without delay.
    m.dryLeft = leftFromLeft[0] - leftFromRight[0];
    m.dryRight = rightFromRight[0] - rightFromLeft[0];

    // The title heads the plot and the table, is the JSON source, and names the capture in the
    // warning, so it carries the settings as typed.
    m.title = "\"" + effect.programName() + "\" (program " + std::to_string(effect.program()) + ")";
    for (const ToolOptions::Setting& setting : options.settings)
        m.title += " " + setting.text;
    return m;
}

// Loads the whole file into memory, 4096 frames at a time, until a read returns 0. The channel
// count must be 1 or 2, which AudioFileSource ensures when it opens the file.
Measured readFile(AudioFileSource& file, const std::string& path)
{
    Measured m;
    m.rate = file.sampleRate();
    const int channels = file.channels();
    std::vector<float> block(static_cast<std::size_t>(4096 * channels));
    while (const std::int64_t count = file.read(block.data(), 4096))
        for (std::int64_t i = 0; i < count; ++i) {
            const auto at = static_cast<std::size_t>(i * channels);
            m.left.push_back(block[at]);
            // A mono file supplies the same sample to both sides, so the analysis can always work
            // on a pair.
            m.right.push_back(block[at + (channels == 2 ? 1 : 0)]);
        }
    // Stops here so that the analysis is not given an empty signal.
    if (m.left.empty())
        throw ToolError(path + " holds no audio");
    m.title = path + (channels == 1 ? " (mono)" : "");
    return m;
}

// The format must take exactly one double. Values that are not finite, the mark for a figure that
// could not be determined, print as a dash.
std::string number(double value, const char* format)
{
    if (!std::isfinite(value))
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The sign is dropped, so 0.5 and -0.5 both give about -6.0 dB. A gain of zero gives minus
// infinity, which number() turns into a dash.
double dbOf(double gain) { return 20.0 * std::log10(std::abs(gain)); }

// A period whose strength is below the threshold becomes NaN, so it counts as no repetition. A
// strength of 0.6 with a period of 0.08 s gives 80 ms.
double repetitionMs(const Repetition& r)
{
    return r.strength >= repetitionStrength ? 1000.0 * r.periodSeconds : std::nan("");
}

// "63 Hz", "1 kHz".
std::string bandLabel(std::size_t band)
{
    std::string name = octaveBands[band].name;
    // The k moves from the name to the unit. The name must not be empty, as back() needs a
    // character.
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
        // The column widths match the header printed above, whose titles end in columns 15, 23 and
        // 31. Change them together.
        std::printf("%-7s %7s %7s %7s\n", bandLabel(b).c_str(),
                    number(t.edt, "%.3f").c_str(), number(t.t20, "%.3f").c_str(), number(t.t30, "%.3f").c_str());
    }
    std::printf("\n");
    std::printf("onset                 %s ms\n", number(1000.0 * a.onsetSeconds, "%.1f").c_str());
    std::printf("IACC                  %s (early %s, late %s)\n", number(a.iacc, "%.2f").c_str(),
                number(a.iaccEarly, "%.2f").c_str(), number(a.iaccLate, "%.2f").c_str());
    // A time that is not finite means full density was not reached.
    if (std::isfinite(a.timeToFullDensity))
        std::printf("full echo density     %.0f ms after the onset\n", 1000.0 * a.timeToFullDensity);
    else
        std::printf("full echo density     not reached\n");
    const double left = repetitionMs(a.repetitionLeft), right = repetitionMs(a.repetitionRight);
    // One repeating side is enough for this line; the other then shows a dash.
    if (std::isfinite(left) || std::isfinite(right))
        std::printf("echo pattern repeats  every %s ms left, %s ms right\n", number(left, "%.1f").c_str(),
                    number(right, "%.1f").c_str());
    else
        std::printf("echo pattern repeats  no\n");
    // Padding the label to 21 characters puts the value in the same column as in the lines with
    // fixed labels.
    std::printf("%-21s %s dB\n", m.dryLeft ? "wet level" : "level", number(a.levelDb, "%.1f").c_str());
    if (m.dryLeft)
        std::printf("dry level             %s dB left, %s dB right\n", number(dbOf(*m.dryLeft), "%.1f").c_str(),
                    number(dbOf(*m.dryRight), "%.1f").c_str());
}

// printf into a growing text.
void appendf(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Formats twice: once without a buffer to learn the length, then into the text. The first pass
// uses up args, so the second needs the copy.
void appendf(std::string& text, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    const std::size_t at = text.size();
    // One character more than the result, because vsnprintf also writes a terminating zero; the
    // last resize removes it. Appending 42 to "ab" grows the text to 5 and then trims it to 4.
    text.resize(at + static_cast<std::size_t>(size) + 1);
    std::vsnprintf(text.data() + at, static_cast<std::size_t>(size) + 1, format, again);
    va_end(again);
    text.resize(at + static_cast<std::size_t>(size));
}

// Builds the JSON text piece by piece. Strings go through jsonString, which supplies the quotes,
// so the formats have none around those values.
std::string jsonReport(const Measured& m, const ResponseAnalysis& a, const ImpulseResponseCheck& check)
{
    std::string j;
    appendf(j, "{\n  \"source\": %s,\n  \"rate\": %d,\n  \"seconds\": %s,\n", jsonString(m.title).c_str(), m.rate,
            jsonNumber(static_cast<double>(a.frames) / m.rate).c_str());
    appendf(j, "  \"looksLikeImpulseResponse\": %s,\n  \"impulseResponseWarnings\": [",
            check.looksLikeOne() ? "true" : "false");
    for (std::size_t i = 0; i < check.problems.size(); ++i)
        appendf(j, "%s%s", i ? ", " : "", jsonString(check.problems[i]).c_str());
    appendf(j, "],\n  \"bands\": [\n");
    // The comma goes before each band but the first one written. The index cannot decide this,
    // because band 0 may be skipped as not measured.
    bool first = true;
    for (std::size_t b = 0; b < octaveBands.size(); ++b) {
        if (!a.bands[b].measured)
            continue;
        const DecayTimes& t = a.bands[b].times;
        appendf(j, "%s    {\"band\": %s, \"centre\": %s, \"edt\": %s, \"t20\": %s, \"t30\": %s}", first ? "" : ",\n",
                jsonString(octaveBands[b].name).c_str(), jsonNumber(octaveBands[b].centre).c_str(),
                jsonNumber(t.edt).c_str(), jsonNumber(t.t20).c_str(), jsonNumber(t.t30).c_str());
        first = false;
    }
    appendf(j, "\n  ],\n");
    appendf(j, "  \"onsetMs\": %s,\n", jsonNumber(1000.0 * a.onsetSeconds).c_str());
    appendf(j, "  \"iacc\": %s,\n  \"iaccEarly\": %s,\n  \"iaccLate\": %s,\n", jsonNumber(a.iacc).c_str(),
            jsonNumber(a.iaccEarly).c_str(), jsonNumber(a.iaccLate).c_str());
    appendf(j, "  \"fullEchoDensityMs\": %s,\n", jsonNumber(1000.0 * a.timeToFullDensity).c_str());
    appendf(j, "  \"repetitionMs\": {\"left\": %s, \"right\": %s},\n", jsonNumber(repetitionMs(a.repetitionLeft)).c_str(),
            jsonNumber(repetitionMs(a.repetitionRight)).c_str());
    // The keys depend on the source: a capture has wetLevelDb and dryLevelDb, a file levelDb. Each
    // branch also closes the object.
    if (m.dryLeft) {
        appendf(j, "  \"wetLevelDb\": %s,\n", jsonNumber(a.levelDb).c_str());
        appendf(j, "  \"dryLevelDb\": {\"left\": %s, \"right\": %s}\n}\n", jsonNumber(dbOf(*m.dryLeft)).c_str(),
                jsonNumber(dbOf(*m.dryRight)).c_str());
    } else {
        appendf(j, "  \"levelDb\": %s\n}\n", jsonNumber(a.levelDb).c_str());
    }
    return j;
}

} // namespace

// Returns 0 when the measurement was made, even if the response drew a warning. Errors leave as
// exceptions, those in the command line with usageStatus.
int runAnalyze(const std::vector<std::string>& args)
{
    const ToolOptions options = ToolOptions::parse(
        args, {.program = true, .set = true, .rate = true, .png = true, .json = true, .force = true});
    // Comes before the other checks, so that help is shown even beside arguments that would be
    // refused.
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
    // Without plotting support the drawing code below is not built, so the option is refused here
    // instead of being ignored.
    if (options.png)
        throw ToolError("--png needs a tool built with Cairo", ToolError::usageStatus);
#endif
    OutputPlan plan(options.force);
    std::unique_ptr<AudioFileSource> file;
    std::unique_ptr<EffectSession> session;
    const int rate = options.rate ? parseRate(*options.rate) : defaultRate;
    if (fromFile) {
        file = std::make_unique<AudioFileSource>(options.positionals[0]);
        // The input is registered by the identity of the open file and the plug-in by its path, so
        // that the plan knows them when it checks the outputs.
        plan.reads(file->identity(), "the input " + options.positionals[0]);
    } else {
        const std::string pluginPath = resolvePluginPath(options.pluginPath);
        plan.reads(pluginPath, "the plug-in " + pluginPath);
        session = std::make_unique<EffectSession>(pluginPath);
        session->start(static_cast<float>(rate), Renderer::blockSize);
        // A null program means none was chosen on the command line.
        session->apply(options.program ? &*options.program : nullptr, options.settings);
    }
    if (options.png)
        plan.writesPng(*options.png);
    if (options.jsonFile)
        plan.writes(*options.jsonFile);
    // Must follow the last registration, and comes before the measurement so that a refused output
    // costs no rendering.
    plan.check();

    const Measured m = fromFile ? readFile(*file, options.positionals[0]) : capture(options, *session, rate);
    // The Measured holds its own samples, so neither the file nor the plug-in is needed from here
    // on.
    file.reset();
    session.reset();
    const ResponseAnalysis analysis = analyseResponse(m.left, m.right, m.rate);
    const ImpulseResponseCheck check = ImpulseResponseCheck::of(m.left, m.right, m.rate);

    // Files stay uncommitted until each one is written: if writing the JSON throws, the plot has
    // not been committed either.
    std::vector<std::unique_ptr<OutputFile>> outputs;
#ifdef TESSIVANE_TOOL_PLOT
    if (options.png) {
        outputs.push_back(std::make_unique<OutputFile>(*options.png, plan));
        writeAnalysisPlot(*outputs.back(), m.title, m.left, m.right, analysis);
    }
#endif

    if (options.jsonFile) {
        outputs.push_back(std::make_unique<OutputFile>(*options.jsonFile, plan));
        const std::string json = jsonReport(m, analysis, check);
        outputs.back()->write(json.data(), json.size());
    }
    for (auto& output : outputs)
        output->commit();

    // Goes to stderr so that JSON on stdout stays parseable. Several problems are joined with
    // semicolons.
    if (!check.looksLikeOne()) {
        std::string problems;
        for (const std::string& problem : check.problems)
            problems += (problems.empty() ? "" : "; ") + problem;
        std::fprintf(stderr, "tessivane: warning: %s does not look like an impulse response: %s. The figures "
                             "assume one.\n",
                     fromFile ? options.positionals[0].c_str() : m.title.c_str(), problems.c_str());
    }
    // With --json-file the JSON goes to that file and stdout gets the table, even if --json is
    // given too.
    const bool jsonOnStdout = options.json && !options.jsonFile;
    if (jsonOnStdout) {
        std::fputs(jsonReport(m, analysis, check).c_str(), stdout);
        return 0;
    }
    printTable(m, analysis);
    if (options.png)
        std::printf("wrote %s\n", options.png->c_str());
    if (options.jsonFile)
        std::printf("wrote %s\n", options.jsonFile->c_str());
    return 0;
}

} // namespace tessivane
