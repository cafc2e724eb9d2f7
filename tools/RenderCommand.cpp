#include "tools/AudioFileSource.h"
#include "tools/AudioFileWriter.h"
#include "tools/BufferSource.h"
#include "tools/Commands.h"
#include "tools/EffectSession.h"
#include "tools/ImpulsePlot.h"
#include "tools/ProgressBar.h"
#include "tools/Renderer.h"
#include "tools/TestSignal.h"
#include "tools/ToolError.h"
#include "tools/ToolOptions.h"

#include <charconv>
#include <cstdio>
#include <memory>
#include <sys/stat.h>

const char* const renderUsage =
    "usage: tessivane render [IN] OUT [options]\n"
    "Puts IN (WAV, FLAC, AIFF...; mono or stereo, at its own rate) through the effect and writes\n"
    "the result, with the reverb tail appended, to OUT. Without IN it renders a built-in test\n"
    "signal (drum hits and a chord). OUT is replaced only when the render succeeds.\n"
    "  --program N|NAME     select a program (number or name)\n"
    "  --set NAME=VALUE     set a parameter (name or index) to a normalised value in 0..1;\n"
    "                       may be repeated, applied after --program\n"
    "  --format wav|flac|aiff\n"
    "                       output format; default from OUT's extension: .flac and .aif/.aiff\n"
    "                       give 24-bit FLAC / AIFF, anything else 32-bit float WAV\n"
    "  --rate HZ            sample rate of the built-in signal (default 48000)\n"
    "  --quiet              no progress bar\n"
    "  --plugin PATH        the plug-in to load (default: ../vst/tessivane.so beside the tool)\n";

const char* const impulseUsage =
    "usage: tessivane impulse OUT [--png PLOT.png] [options]\n"
    "Writes the effect's stereo impulse response (a unit impulse and the reported tail) to OUT\n"
    "and, with --png, a plot of its level in dB over time.\n"
    "  --program N|NAME, --set NAME=VALUE, --format, --quiet, --plugin: as for render\n"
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

// Refuses an OUT that would overwrite IN (by device and inode, so links and other spellings of
// the same path are caught) or that is not a file.
void checkOutput(const std::string& out, const struct stat* input)
{
    struct stat target {};
    if (stat(out.c_str(), &target) != 0)
        return; // does not exist yet (or a broken link): nothing to protect
    if (S_ISDIR(target.st_mode))
        throw ToolError(out + " is a folder; OUT must be a file name");
    if (input && target.st_dev == input->st_dev && target.st_ino == input->st_ino)
        throw ToolError(out + " is the same file as the input; choose another OUT");
}

struct Job {
    std::unique_ptr<AudioSource> source;
    std::string out;
};

// Renders the job through a freshly started session into OUT. `keep` receives the output too.
std::int64_t renderJob(const ToolOptions& options, Job& job, const Renderer::Sink* keep)
{
    const AudioFileWriter::Format format = AudioFileWriter::chooseFormat(
        job.out, options.format ? &*options.format : nullptr);
    EffectSession session(resolvePluginPath(options.pluginPath));
    HostedEffect& effect = session.effect();
    const int rate = job.source->sampleRate();
    session.start(static_cast<float>(rate), Renderer::blockSize);
    session.apply(options.program ? &*options.program : nullptr, options.settings);
    const std::int64_t tail = reportedTail(effect, rate);

    AudioFileWriter writer(job.out, format, 2, rate);
    ProgressBar progress("rendering", job.source->frames() + tail, options.quiet);
    const std::int64_t frames = Renderer::run(
        effect, *job.source, tail,
        [&](const float* interleaved, std::int64_t count) {
            writer.write(interleaved, count);
            if (keep)
                (*keep)(interleaved, count);
        },
        [&](std::int64_t done) { progress.update(done); });
    writer.commit();
    progress.finish();
    return frames;
}

} // namespace

int runRender(const std::vector<std::string>& args)
{
    const ToolOptions options = ToolOptions::parse(
        args, {.program = true, .set = true, .format = true, .rate = true, .quiet = true});
    if (options.help) {
        std::fputs(renderUsage, stdout);
        return 0;
    }
    const auto& files = options.positionals;
    if (files.empty() || files.size() > 2)
        throw ToolError("render needs [IN] OUT (see tessivane render --help)",
                        ToolError::usageStatus);

    Job job;
    job.out = files.back();
    if (files.size() == 2) {
        if (options.rate)
            throw ToolError("--rate is for the built-in signal; a file is rendered at its own rate",
                            ToolError::usageStatus);
        auto file = std::make_unique<AudioFileSource>(files[0]);
        checkOutput(job.out, &file->identity());
        job.source = std::move(file);
    } else {
        checkOutput(job.out, nullptr);
        const int rate = options.rate ? parseRate(*options.rate) : builtInRate;
        TestSignal signal = TestSignal::make(rate);
        job.source = std::make_unique<BufferSource>(std::move(signal.left), std::move(signal.right), rate);
    }
    const int rate = job.source->sampleRate();
    const std::int64_t frames = renderJob(options, job, nullptr);
    std::printf("wrote %s: %lld frames, 2 channels, %d Hz (%.2f s)\n", job.out.c_str(),
                static_cast<long long>(frames), rate, static_cast<double>(frames) / rate);
    return 0;
}

int runImpulse(const std::vector<std::string>& args)
{
    const ToolOptions options = ToolOptions::parse(
        args, {.program = true, .set = true, .format = true, .rate = true, .quiet = true, .png = true});
    if (options.help) {
        std::fputs(impulseUsage, stdout);
        return 0;
    }
    if (options.positionals.size() != 1)
        throw ToolError("impulse needs OUT (see tessivane impulse --help)", ToolError::usageStatus);
#ifndef TESSIVANE_TOOL_PLOT
    if (options.png)
        throw ToolError("--png needs a tool built with Cairo", ToolError::usageStatus);
#endif
    Job job;
    job.out = options.positionals[0];
    checkOutput(job.out, nullptr);
    if (options.png)
        checkOutput(*options.png, nullptr);
    const int rate = options.rate ? parseRate(*options.rate) : builtInRate;
    job.source = std::make_unique<BufferSource>(std::vector<float>{1.0f}, std::vector<float>{1.0f}, rate);

    std::vector<float> left, right;
    const Renderer::Sink keep = [&](const float* interleaved, std::int64_t count) {
        for (std::int64_t i = 0; i < count; ++i) {
            left.push_back(interleaved[2 * i]);
            right.push_back(interleaved[2 * i + 1]);
        }
    };
    const std::int64_t frames = renderJob(options, job, options.png ? &keep : nullptr);
    std::printf("wrote %s: %lld frames, 2 channels, %d Hz (%.2f s)\n", job.out.c_str(),
                static_cast<long long>(frames), rate, static_cast<double>(frames) / rate);
#ifdef TESSIVANE_TOOL_PLOT
    if (options.png) {
        writeImpulsePlot(*options.png, left, right, rate);
        std::printf("wrote %s\n", options.png->c_str());
    }
#endif
    return 0;
}
