/*
 * Renders audio through the plug-in into a file: a given recording, a generated signal, or a unit
 * impulse whose result can also be plotted. Both commands take the same path: build a source, make
 * a Job from it, start a session at the source's rate, register the outputs and check the plan,
 * then render into temporary OutputFiles. report() commits those at the end, so an exception
 * before it leaves the destinations untouched. The vector of OutputFiles owns the pending outputs,
 * and its order is the order of the commits.
 */
#include "tools/AudioFileSource.h"
#include "tools/AudioFileWriter.h"
#include "tools/AudioFormat.h"
#include "tools/BufferSource.h"
#include "tools/Commands.h"
#include "tools/EffectSession.h"
#include "tools/ImpulsePlot.h"
#include "tools/JsonText.h"
#include "tools/OutputFile.h"
#include "tools/OutputPlan.h"
#include "tools/ProgressBar.h"
#include "tools/Renderer.h"
#include "tools/TestSignal.h"
#include "tools/ToolError.h"
#include "tools/ToolOptions.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace tessivane {

const char* const renderUsage =
    "usage: tessivane render [IN] OUT [options]\n"
    "Puts IN (WAV, FLAC, AIFF, Ogg, MP3...; mono or stereo, at its own rate) through the effect\n"
    "and writes the result, with the reverb tail appended, to OUT. Without IN it renders a\n"
    "built-in test signal (drum hits and a chord). OUT is written whole or not at all.\n"
    "  --program N|NAME     select a program (number or name)\n"
    "  --set NAME=VALUE     set a parameter (name, LV2 symbol or index) to a value in the units\n"
    "                       `tessivane info` shows: 2.5 s, 2500 ms, 50%, -6 dB, 8 kHz, on/off;\n"
    "                       a bare number is in the unit info prints; may be repeated, applied\n"
    "                       after --program in the order given\n"
    "  --set-normalized NAME=VALUE\n"
    "                       the same with a host's normalised value in 0..1\n"
    "  --format TYPE[:SUBTYPE]\n"
    "                       output format, e.g. flac, flac:pcm16, wav:pcm24, ogg, opus, mp3;\n"
    "                       default from OUT's extension: .wav 32-bit float, .flac and .aiff\n"
    "                       24-bit, .ogg Vorbis, .opus, .mp3 (what the libsndfile here writes)\n"
    "  --gain DB            scales the output by DB decibels (every format)\n"
    "  --force              replace OUT if it exists (never the input or the plug-in)\n"
    "  --rate HZ            sample rate of the built-in signal (default 48000)\n"
    "  --json               print what was written as JSON (the clipping included)\n"
    "  --json-file PATH     write that JSON to PATH (and print the usual lines)\n"
    "  --quiet              no progress bar\n"
    "  --plugin PATH        the plug-in to load (default: ../vst/tessivane.so beside the tool)\n"
    "Integer and lossy formats clip above full scale: the tool then says how many samples\n"
    "clipped and the peak on stderr, and still exits 0. Exit status: 0 written, 1 failed,\n"
    "2 wrong command line, 3 refused (OUT exists without --force, or is a file the command reads).\n";

const char* const impulseUsage =
    "usage: tessivane impulse OUT [--png PLOT.png] [options]\n"
    "Writes the effect's stereo impulse response (a unit impulse and the reported tail) to OUT\n"
    "and, with --png, a plot of its level in dB over time. Both are checked before either is\n"
    "written.\n"
    "  --program, --set, --set-normalized, --format, --gain, --force, --json, --json-file,\n"
    "  --quiet, --plugin: as for render\n"
    "  --rate HZ            sample rate (default 48000)\n";

int parseRate(const std::string& text)
{
    int rate = 0;
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, rate);
    if (text.empty() || error != std::errc() || at != end || rate < 1000 || rate > 768000)
        throw ToolError("--rate needs a whole number of Hz from 1000 to 768000, got \"" + text + "\"",
                        ToolError::usageStatus);
    return rate;
}

namespace {

constexpr int builtInRate = 48000;
constexpr double kGainLimitDb = 120.0;

// --gain DB: "-6", "-6dB" or "-6 dB".
double parseGainDb(const std::string& text)
{
    // strtod stops at the first character that is not part of the number: for "-6 dB" the rest is
    // " dB", which then loses its leading blank and leaves the unit.
    char* end = nullptr;
    const double db = std::strtod(text.c_str(), &end);
    std::string rest = end;
    while (!rest.empty() && rest.front() == ' ')
        rest.erase(rest.begin());
    const bool unitOk = rest.empty() || rest == "dB" || rest == "db" || rest == "DB";
    // An end still at the start means no number was read, which the unit test alone would let pass
    // for an empty text. strtod also accepts inf and nan, so the value must be finite as well as
    // within the limit.
    if (end == text.c_str() || !unitOk || !std::isfinite(db) || std::abs(db) > kGainLimitDb)
        throw ToolError("--gain needs a number of dB from -120 to 120, got \"" + text + "\"",
                        ToolError::usageStatus);
    return db;
}

struct Job {
    std::unique_ptr<AudioSource> source;
    std::string out;
    AudioFormat format;
    double gainDb = 0.0;
};

struct Written {
    std::int64_t frames = 0;
    int rate = 0;
    std::int64_t clipped = 0;
    float peak = 0.0f;
};

// A session started at the job's rate with the program and settings of the command line, so
// that a wrong choice is reported before any file is looked at.
std::unique_ptr<EffectSession> startSession(const ToolOptions& options, const std::string& pluginPath, const Job& job)
{
    auto session = std::make_unique<EffectSession>(pluginPath);
    session->start(static_cast<float>(job.source->sampleRate()), Renderer::blockSize);
    session->apply(options.program ? &*options.program : nullptr, options.settings);
    return session;
}

// Renders the job through the session into `out` (not yet committed). `keep` receives the
// output too, as written (after --gain).
Written renderJob(const ToolOptions& options, EffectSession& session, Job& job, OutputFile& out,
                  const Renderer::Sink* keep)
{
    HostedEffect& effect = session.effect();
    Written written;
    written.rate = job.source->sampleRate();
    // Read once the session has its program and settings. It counts frames, as it is added to the
    // source's frames for the progress bar.
    const std::int64_t tail = reportedTail(effect, written.rate);

    AudioFileWriter writer(out, job.format, 2, written.rate);
    ProgressBar progress("rendering", job.source->frames() + tail, options.quiet);
    // Decibels to amplitude: -20 dB gives a factor of 0.1, -6 dB about 0.501.
    const auto gain = static_cast<float>(std::pow(10.0, job.gainDb / 20.0));
    std::vector<float> scaled;
    written.frames = Renderer::run(
        effect, *job.source, tail,
        [&](const float* interleaved, std::int64_t count) {
            // The block is const, so the gain works on a copy, and the pointer then leads both the
            // writer and keep to that copy. Two samples per frame make 2 * count. At 0 dB the
            // block goes through uncopied.
            if (job.gainDb != 0.0) {
                scaled.assign(interleaved, interleaved + 2 * count);
                for (float& sample : scaled)
                    sample *= gain;
                interleaved = scaled.data();
            }
            writer.write(interleaved, count);
            if (keep)
                (*keep)(interleaved, count);
        },
        [&](std::int64_t done) { progress.update(done); });
    // The writer has to be done with the file before report() commits it, as the commit closes the
    // descriptor.
    writer.finish();
    progress.finish();
    written.clipped = writer.clippedSamples();
    written.peak = writer.peak();
    return written;
}

// Amplitude to decibels; 0 gives minus infinity, which jsonNumber prints as null.
double decibels(double gain) { return 20.0 * std::log10(gain); }

// One line on stderr for a clipped file, with the --gain that would have kept it below full
// scale (rounded down to a tenth of a dB).
void warnOfClipping(const Job& job, const Written& written)
{
    if (written.clipped == 0)
        return;
    // The peak is measured after the gain, so the gain in use is lowered by the peak's excess.
    // With --gain 0 and a peak of 1.25 (+1.94 dBFS) that is -1.94, and floor(-19.4) / 10 gives
    // -2.0; rounding to the nearest tenth would give -1.9, which still clips.
    const double advice = std::floor(10.0 * (job.gainDb - decibels(written.peak))) / 10.0;
    std::fprintf(stderr,
                 "tessivane: warning: %s clipped: %lld samples beyond full scale (peak %.3f, %+.2f dBFS); "
                 "--gain %.1f keeps it below\n",
                 job.out.c_str(), static_cast<long long>(written.clipped), static_cast<double>(written.peak),
                 decibels(written.peak), advice);
}

// plot is null when there is no picture. The last fixed entry carries no comma, so that the plot
// entry can bring its own and the object stays valid either way.
std::string reportJson(const Job& job, const Written& written, const std::string* plot)
{
    std::string json = "{\n";
    json += "  \"output\": " + jsonString(job.out) + ",\n";
    json += "  \"format\": " + jsonString(job.format.name) + ",\n";
    json += "  \"frames\": " + std::to_string(written.frames) + ",\n";
    json += "  \"channels\": 2,\n";
    json += "  \"rate\": " + std::to_string(written.rate) + ",\n";
    json += "  \"seconds\": " + jsonNumber(static_cast<double>(written.frames) / written.rate) + ",\n";
    json += "  \"gainDb\": " + jsonNumber(job.gainDb) + ",\n";
    json += "  \"peak\": " + jsonNumber(written.peak) + ",\n";
    json += "  \"peakDb\": " + jsonNumber(decibels(written.peak)) + ",\n";
    json += "  \"clippedSamples\": " + std::to_string(written.clipped);
    if (plot)
        json += ",\n  \"plot\": " + jsonString(*plot);
    return json + "\n}\n";
}

// The plug-in, the format and the gain of a command that writes audio; its outputs join `plan`.
Job prepareJob(const ToolOptions& options, const std::string& out, std::unique_ptr<AudioSource> source)
{
    Job job;
    job.out = out;
    job.source = std::move(source);
    // The parameter was moved from above, so the rate is read through job.source; the format is
    // chosen for two channels at that rate.
    job.format = AudioFormat::choose(out, options.format ? &*options.format : nullptr, 2, job.source->sampleRate());
    job.gainDb = options.gain ? parseGainDb(*options.gain) : 0.0;
    return job;
}

// Prints the result, or writes it as JSON into the checked --json-file (committed last).
void report(const ToolOptions& options, const OutputPlan& plan, const Job& job, const Written& written,
            const std::string* plot, std::vector<std::unique_ptr<OutputFile>>& files)
{
    // The JSON goes to its temporary file before anything is committed, so a failure here still
    // leaves the destinations as they were.
    if (options.jsonFile) {
        auto json = std::make_unique<OutputFile>(*options.jsonFile, plan);
        const std::string text = reportJson(job, written, plot);
        json->write(text.data(), text.size());
        files.push_back(std::move(json));
    }
    // Commits run in the order of the vector: audio, then the plot if there is one, then the JSON.
    // If one throws, those before it stay in place and the later ones lose their temporary files
    // in their destructors.
    for (auto& file : files)
        file->commit();
    warnOfClipping(job, written);
    // --json alone prints the JSON in place of the usual lines; with --json-file the lines are
    // printed even if --json is given too.
    if (options.json && !options.jsonFile) {
        std::fputs(reportJson(job, written, plot).c_str(), stdout);
        return;
    }
    std::printf("wrote %s: %lld frames, 2 channels, %d Hz (%.2f s), %s\n", job.out.c_str(),
                static_cast<long long>(written.frames), written.rate,
                static_cast<double>(written.frames) / written.rate, job.format.name.c_str());
    if (plot)
        std::printf("wrote %s\n", plot->c_str());
    if (options.jsonFile)
        std::printf("wrote %s\n", options.jsonFile->c_str());
}

} // namespace

int runRender(const std::vector<std::string>& args)
{
    const ToolOptions options = ToolOptions::parse(args, {.program = true, .set = true, .format = true,
                                                          .rate = true, .quiet = true, .json = true,
                                                          .force = true, .gain = true});
    if (options.help) {
        std::fputs(renderUsage, stdout);
        return 0;
    }
    const auto& files = options.positionals;
    if (files.empty() || files.size() > 2)
        throw ToolError("render needs [IN] OUT (see tessivane render --help)",
                        ToolError::usageStatus);
    // `render my-vocal.wav` with the output forgotten: that one path is OUT, and it exists.
    struct stat existing {};
    // Comes before the plug-in is loaded and explains more than plan.check() would. A folder is
    // left to check(), which has its own message for it. lstat also counts a dangling link as
    // existing, as check() does.
    if (files.size() == 1 && !options.force && lstat(files[0].c_str(), &existing) == 0 && !S_ISDIR(existing.st_mode))
        throw ToolError(files[0] + " exists, and with one path render writes the built-in signal's render there. "
                            "To put " + files[0] + " through the reverb, name an output too: tessivane render " +
                            files[0] + " OUT.wav (or give --force to replace it)",
                        ToolError::refusedStatus);

    const std::string pluginPath = resolvePluginPath(options.pluginPath);
    OutputPlan plan(options.force);
    plan.reads(pluginPath, "the plug-in " + pluginPath);
    std::unique_ptr<AudioSource> source;
    if (files.size() == 2) {
        if (options.rate)
            throw ToolError("--rate is for the built-in signal; a file is rendered at its own rate",
                            ToolError::usageStatus);
        auto file = std::make_unique<AudioFileSource>(files[0]);
        // The identity is taken from the source object rather than looked up again by path, and it
        // must be read before the move empties the pointer.
        plan.reads(file->identity(), "the input " + files[0]);
        source = std::move(file);
    } else {
        const int rate = options.rate ? parseRate(*options.rate) : builtInRate;
        TestSignal signal = TestSignal::make(rate);
        source = std::make_unique<BufferSource>(std::move(signal.left), std::move(signal.right), rate);
    }
    Job job = prepareJob(options, files.back(), std::move(source));
    const auto session = startSession(options, pluginPath, job);
    plan.writes(job.out);
    if (options.jsonFile)
        plan.writes(*options.jsonFile);
    plan.check();

    // No output has been created up to here; the OutputFiles make their temporaries only after the
    // plan has passed.
    std::vector<std::unique_ptr<OutputFile>> outputs;
    outputs.push_back(std::make_unique<OutputFile>(job.out, plan));
    const Written written = renderJob(options, *session, job, *outputs.back(), nullptr);
    report(options, plan, job, written, nullptr, outputs);
    return 0;
}

int runImpulse(const std::vector<std::string>& args)
{
    const ToolOptions options = ToolOptions::parse(args, {.program = true, .set = true, .format = true,
                                                          .rate = true, .quiet = true, .png = true,
                                                          .json = true, .force = true, .gain = true});
    if (options.help) {
        std::fputs(impulseUsage, stdout);
        return 0;
    }
    if (options.positionals.size() != 1)
        throw ToolError("impulse needs OUT (see tessivane impulse --help)", ToolError::usageStatus);
#ifndef TESSIVANE_TOOL_PLOT
    // Refused at once, before the plug-in is loaded, since without Cairo the drawing code below is
    // compiled out.
    if (options.png)
        throw ToolError("--png needs a tool built with Cairo", ToolError::usageStatus);
#endif
    const std::string pluginPath = resolvePluginPath(options.pluginPath);
    OutputPlan plan(options.force);
    plan.reads(pluginPath, "the plug-in " + pluginPath);
    const int rate = options.rate ? parseRate(*options.rate) : builtInRate;
    // One frame at full scale in both channels; the rest of the render is the reported tail, so
    // the file holds the response itself, scaled by --gain.
    Job job = prepareJob(options, options.positionals[0],
                         std::make_unique<BufferSource>(std::vector<float>{1.0f}, std::vector<float>{1.0f}, rate));
    const auto session = startSession(options, pluginPath, job);
    plan.writes(job.out);
    if (options.png)
        plan.writesPng(*options.png);
    if (options.jsonFile)
        plan.writes(*options.jsonFile);
    plan.check();

    std::vector<float> left, right;
    // Splits the interleaved stereo blocks into two vectors: frame i sits at 2 * i and 2 * i + 1.
    // The lambda holds references, so left and right must live as long as the render.
    const Renderer::Sink keep = [&](const float* interleaved, std::int64_t count) {
        for (std::int64_t i = 0; i < count; ++i) {
            left.push_back(interleaved[2 * i]);
            right.push_back(interleaved[2 * i + 1]);
        }
    };
    std::vector<std::unique_ptr<OutputFile>> outputs;
    outputs.push_back(std::make_unique<OutputFile>(job.out, plan));
    // The samples are kept just when a plot is wanted; they include --gain, so the plot is drawn
    // from the levels handed to the writer.
    const Written written = renderJob(options, *session, job, *outputs.back(), options.png ? &keep : nullptr);
#ifdef TESSIVANE_TOOL_PLOT
    if (options.png) {
        // Drawn before report() commits anything, so a failed plot leaves no new audio file
        // either.
        outputs.push_back(std::make_unique<OutputFile>(*options.png, plan));
        writeImpulsePlot(*outputs.back(), left, right, rate);
    }
#endif

    report(options, plan, job, written, options.png ? &*options.png : nullptr, outputs);
    return 0;
}

} // namespace tessivane
