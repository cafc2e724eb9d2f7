// Tessivane against the fastest stereo reverbs on Linux (Dragonfly Plate and Dragonfly Hall, from
// the Debian package dragonfly-reverb-vst), each loaded through our host library as a host does.
//
// Timing mode (the default): per sample rate and block size, every contender gets the same
// stereo noise, and the contenders take turns over several rounds in one run; each one's CPU
// time on this thread gives its real-time factor (audio seconds per CPU second), and the
// per-round ratios of Tessivane's factor to each peer's are reduced to their median.
//
// --instances N: as a host with N instances of each contender in one process, each with an
// input of its own (one noise read at N different offsets), processed in turn block by block on
// this thread. Each round times the N instances and, beside them, one instance alone; the factor
// per instance and its ratio to the one alone show what the instances cost each other in the
// caches.
//
// --callgrind NAME: sets one contender up, then runs only its processing loop inside
// peer_bench_processing_loop, for callgrind's --toggle-collect (bench/callgrind.sh).
//
// --startup: time from the entry to the first processed block, and heap per instance.

#include "host/HostedEffect.h"
#include "host/PluginLibrary.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <malloc.h>
#include <memory>
#include <optional>
#include <sched.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace tessivane;

namespace {

const char* const usage =
    "usage: peer_bench [OPTIONS]\n"
    "  --rates LIST        sample rates, Hz (default 44100,96000)\n"
    "  --blocks LIST       block sizes, frames (default 32,256)\n"
    "  --rounds N          rounds of the timing mode (default 7)\n"
    "  --seconds S         audio per contender and round (default 5)\n"
    "  --settings WHICH    programs, heaviest, all or program:N (default all)\n"
    "  --instances N       N instances of each contender, processed in turn (default 1)\n"
    "  --cpu N             pin the run to CPU N\n"
    "  --tessivane PATH    (default ../vst/tessivane.so beside this program)\n"
    "  --baseline PATH     another build of tessivane.so, its contenders named \"Baseline ...\",\n"
    "                      to compare two builds in one run\n"
    "  --plate PATH        (default /usr/lib/lxvst/DragonflyPlateReverb-vst.so)\n"
    "  --hall PATH         (default /usr/lib/lxvst/DragonflyHallReverb-vst.so)\n"
    "  --callgrind NAME    process only NAME (plate, hall, program:N, heaviest) at the first\n"
    "                      rate and block size, inside peer_bench_processing_loop (with\n"
    "                      --instances, all N in turn; the frames counted are N times the signal)\n"
    "  --startup           entry to first block, and heap bytes per instance\n"
    "The Dragonfly reverbs come from the Debian package dragonfly-reverb-vst.\n";

struct Options {
    std::vector<float> rates {44100.0f, 96000.0f};
    std::vector<int> blocks {32, 256};
    int rounds = 7;
    double seconds = 5.0;
    std::string settings = "all";
    int program = -1;  // settings "program:N"
    int instances = 1;
    int cpu = -1;
    std::string tessivane;
    std::string baseline;
    std::string plate = "/usr/lib/lxvst/DragonflyPlateReverb-vst.so";
    std::string hall = "/usr/lib/lxvst/DragonflyHallReverb-vst.so";
    std::string callgrind;
    bool startup = false;
};

[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "peer_bench: %s\n", message.c_str());
    std::exit(1);
}

std::string besideProgram(const std::string& relative)
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return relative;
    std::string self(path, static_cast<std::size_t>(n));
    return self.substr(0, self.rfind('/') + 1) + relative;
}

template <typename T>
std::vector<T> parseList(const std::string& text)
{
    std::vector<T> values;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const std::string item = text.substr(at, comma - at);
        char* end = nullptr;
        const double v = std::strtod(item.c_str(), &end);
        if (item.empty() || *end != '\0' || !(v > 0.0))
            fail("not a positive number: \"" + item + "\"");
        values.push_back(static_cast<T>(v));
        at = comma + 1;
    }
    return values;
}

Options parseOptions(int argc, char** argv)
{
    Options o;
    o.tessivane = besideProgram("../vst/tessivane.so");
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                fail(a + " needs a value");
            return argv[++i];
        };
        if (a == "--rates")
            o.rates = parseList<float>(value());
        else if (a == "--blocks")
            o.blocks = parseList<int>(value());
        else if (a == "--rounds")
            o.rounds = std::max(1, std::atoi(value().c_str()));
        else if (a == "--seconds")
            o.seconds = parseList<double>(value()).front();
        else if (a == "--settings")
            o.settings = value();
        else if (a == "--instances")
            o.instances = std::max(1, std::atoi(value().c_str()));
        else if (a == "--cpu")
            o.cpu = std::atoi(value().c_str());
        else if (a == "--tessivane")
            o.tessivane = value();
        else if (a == "--baseline")
            o.baseline = value();
        else if (a == "--plate")
            o.plate = value();
        else if (a == "--hall")
            o.hall = value();
        else if (a == "--callgrind")
            o.callgrind = value();
        else if (a == "--startup")
            o.startup = true;
        else if (a == "--help" || a == "-h") {
            std::fputs(usage, stdout);
            std::exit(0);
        } else
            fail("unknown option " + a + "\n" + usage);
    }
    if (o.settings.rfind("program:", 0) == 0) {
        char* end = nullptr;
        const long p = std::strtol(o.settings.c_str() + 8, &end, 10);
        if (o.settings.size() == 8 || *end != '\0' || p < 0)
            fail("--settings program:N takes a program number");
        o.program = static_cast<int>(p);
    } else if (o.settings != "all" && o.settings != "programs" && o.settings != "heaviest") {
        fail("--settings takes programs, heaviest, all or program:N");
    }
    return o;
}

// One thing to measure: a plug-in and what is set on it before it starts.
struct Contender {
    std::string name;
    const PluginLibrary* library = nullptr;
    int program = -1;       // a program to select, or -1 for the plug-in's own start-up state
    bool heaviest = false;  // Tessivane's costliest setting
    bool peer = false;
};

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

int parameterIndex(HostedEffect& effect, const std::string& name)
{
    for (int i = 0; i < effect.numParams(); ++i)
        if (trimmed(effect.parameterName(i)) == name)
            return i;
    fail("the plug-in has no parameter \"" + name + "\"");
}

// Quality 1 (44 taps per tank), both band splits on, High XOver at its lowest, 1 kHz, where the
// direct high-pass has the most taps.
void applyHeaviest(HostedEffect& effect)
{
    effect.setParameter(parameterIndex(effect, "Quality"), 1.0f);
    effect.setParameter(parameterIndex(effect, "Low Band"), 1.0f);
    effect.setParameter(parameterIndex(effect, "High Band"), 1.0f);
    effect.setParameter(parameterIndex(effect, "High XOver"), 0.0f);
}

std::unique_ptr<HostedEffect> start(const Contender& c, float rate, int block)
{
    HostSettings settings;
    settings.sampleRate = rate;
    settings.blockSize = block;
    auto effect = std::make_unique<HostedEffect>(*c.library, settings);
    if (!effect->loaded())
        fail(c.name + ": the entry gave no effect");
    if (effect->numInputs() != 2 || effect->numOutputs() != 2)
        fail(c.name + ": not a stereo effect");
    effect->open();
    effect->setSampleRate(rate);
    effect->setBlockSize(block);
    if (c.program >= 0)
        effect->selectProgram(c.program);
    if (c.heaviest)
        applyHeaviest(*effect);
    effect->mainsChanged(true);
    return effect;
}

// The same stereo noise for everyone, -6 dB peak, from a fixed seed.
struct Noise {
    std::vector<float> left;
    std::vector<float> right;
};

Noise makeNoise(std::size_t frames)
{
    Noise n {std::vector<float>(frames), std::vector<float>(frames)};
    uint32_t s = 12345u;
    auto next = [&s] {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(static_cast<int32_t>(s >> 8) - (1 << 23)) * (0.5f / static_cast<float>(1 << 23));
    };
    for (std::size_t i = 0; i < frames; ++i) {
        n.left[i] = next();
        n.right[i] = next();
    }
    return n;
}

// Output blocks the plug-ins write into, as a host's would.
struct Outputs {
    explicit Outputs(int block) : left(static_cast<std::size_t>(block)), right(static_cast<std::size_t>(block)) {}
    std::vector<float> left;
    std::vector<float> right;
};

// Frames between the inputs of two instances of a group: no multiple of any block, so that
// every instance hears a signal of its own from the one noise.
constexpr std::size_t instanceOffset = 4099;

// Instances of one contender as a host's tracks hold them: each its own input and outputs.
struct Group {
    std::vector<std::unique_ptr<HostedEffect>> effects;
    std::vector<Outputs> outputs;
    std::size_t frames = 0;  // of each instance's signal
};

// `frames` frames of the signal through every instance of the group in blocks of `block`
// frames, the instances in turn for each block.
void processAll(Group* g, const Noise* in, int block)
{
    const std::size_t count = g->effects.size();
    for (std::size_t at = 0; at + static_cast<std::size_t>(block) <= g->frames; at += static_cast<std::size_t>(block)) {
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t from = at + k * instanceOffset;
            float* inputs[2] = {const_cast<float*>(in->left.data() + from), const_cast<float*>(in->right.data() + from)};
            float* outputs[2] = {g->outputs[k].left.data(), g->outputs[k].right.data()};
            g->effects[k]->processReplacing(inputs, outputs, block);
        }
    }
}

// The measured processing loop, out of line under a plain name so that callgrind collects
// exactly this call (and not the warm-up before it).
extern "C" __attribute__((noinline)) void peer_bench_processing_loop(Group* g, const Noise* in, int block)
{
    processAll(g, in, block);
}

Group makeGroup(const Contender& c, float rate, int block, int instances, std::size_t frames)
{
    Group g;
    for (int k = 0; k < instances; ++k) {
        g.effects.push_back(start(c, rate, block));
        g.outputs.emplace_back(block);
    }
    g.frames = frames;
    return g;
}

// A noise long enough for `instances` instances of `frames` frames each.
Noise groupNoise(std::size_t frames, int instances)
{
    return makeNoise(frames + static_cast<std::size_t>(instances - 1) * instanceOffset);
}

double threadSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

std::size_t roundedFrames(double seconds, float rate, int block)
{
    const auto frames = static_cast<std::size_t>(seconds * rate);
    return std::max<std::size_t>(static_cast<std::size_t>(block), frames - frames % static_cast<std::size_t>(block));
}

std::string formatted(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// Real-time factor of each instance: audio seconds of all of them per CPU second.
double timedFactor(Group& g, const Noise& noise, int block, float rate)
{
    const double t0 = threadSeconds();
    peer_bench_processing_loop(&g, &noise, block);
    const double t1 = threadSeconds();
    return static_cast<double>(g.frames) * static_cast<double>(g.effects.size()) / rate / std::max(t1 - t0, 1e-9);
}

void runTiming(const Options& o, const std::vector<Contender>& contenders)
{
    const bool many = o.instances > 1;
    std::printf("Real-time factor: audio seconds processed per second of CPU time on this thread.\n");
    std::printf("Ratios: median over the rounds of Tessivane's factor divided by the peer's in the same round.\n");
    if (many)
        std::printf("%d instances of each contender, each with its own input, processed in turn; their factor is\n"
                    "per instance. \"cost\": the time of one instance's block among them over its time alone.\n",
                    o.instances);
    std::optional<std::size_t> plate, hall;
    for (std::size_t c = 0; c < contenders.size(); ++c) {
        if (contenders[c].name == "Dragonfly Plate")
            plate = c;
        if (contenders[c].name == "Dragonfly Hall")
            hall = c;
    }
    for (float rate : o.rates) {
        for (int block : o.blocks) {
            const std::size_t frames = roundedFrames(o.seconds, rate, block);
            const Noise noise = groupNoise(frames, o.instances);
            const double audioSeconds = static_cast<double>(frames) / rate;
            std::vector<Group> alone;
            std::vector<Group> groups;
            for (const Contender& c : contenders) {
                alone.push_back(makeGroup(c, rate, block, 1, frames));
                if (many)
                    groups.push_back(makeGroup(c, rate, block, o.instances, frames));
            }
            // One unmeasured pass each: caches, page faults, the reverb tail filling up.
            for (Group& g : alone)
                processAll(&g, &noise, block);
            for (Group& g : groups)
                processAll(&g, &noise, block);

            std::vector<std::vector<double>> factor(contenders.size());
            std::vector<std::vector<double>> groupFactor(contenders.size());
            for (int round = 0; round < o.rounds; ++round) {
                for (std::size_t k = 0; k < contenders.size(); ++k) {
                    // Each round starts with another contender, so that no one always follows the same.
                    const std::size_t c = (k + static_cast<std::size_t>(round)) % contenders.size();
                    factor[c].push_back(timedFactor(alone[c], noise, block, rate));
                    if (many)
                        groupFactor[c].push_back(timedFactor(groups[c], noise, block, rate));
                }
                for (Group& g : alone)
                    g.effects.front()->clearCalls();
                for (Group& g : groups)
                    for (auto& e : g.effects)
                        e->clearCalls();
            }

            std::printf("\n%.0f Hz, blocks of %d frames, %d rounds of %.1f s of stereo noise\n", rate, block, o.rounds,
                        audioSeconds);
            // The median over the rounds of a / b, per round.
            auto ratio = [&](const std::vector<double>& a, const std::vector<double>& b) {
                std::vector<double> r;
                for (std::size_t i = 0; i < a.size(); ++i)
                    r.push_back(a[i] / b[i]);
                return median(r);
            };
            const std::vector<std::vector<double>>& compared = many ? groupFactor : factor;
            auto versus = [&](std::size_t c, std::optional<std::size_t> peer) {
                return peer ? formatted(ratio(compared[c], compared[*peer])) : std::string("-");
            };
            // The same setting of the baseline build, for a contender of the build under test.
            auto baselineOf = [&](std::size_t c) -> std::optional<std::size_t> {
                for (std::size_t b = 0; b < contenders.size(); ++b)
                    if (contenders[b].library != contenders[c].library && !contenders[b].peer && !contenders[c].peer
                        && contenders[b].program == contenders[c].program
                        && contenders[b].heaviest == contenders[c].heaviest && contenders[c].name.rfind("Tessivane", 0) == 0)
                        return b;
                return std::nullopt;
            };
            const bool baselined = contenders.size() > 2 && baselineOf(2).has_value();
            const char* const baseHeader = baselined ? "vs base" : "";
            if (many)
                std::printf("  %-32s %12s %12s %8s %10s %10s %8s\n", "contender", "alone x", "each of N x", "cost",
                            "vs Plate", "vs Hall", baseHeader);
            else
                std::printf("  %-32s %14s %10s %10s %8s\n", "contender", "real-time x", "vs Plate", "vs Hall", baseHeader);
            for (std::size_t c = 0; c < contenders.size(); ++c) {
                const bool peer = contenders[c].peer;
                const std::string vsPlate = peer ? "" : versus(c, plate);
                const std::string vsHall = peer ? "" : versus(c, hall);
                const std::optional<std::size_t> base = baselineOf(c);
                const std::string vsBase = base ? versus(c, base) : "";
                if (many)
                    std::printf("  %-32s %12.1f %12.1f %8.2f %10s %10s %8s\n", contenders[c].name.c_str(),
                                median(factor[c]), median(groupFactor[c]), ratio(factor[c], groupFactor[c]),
                                vsPlate.c_str(), vsHall.c_str(), vsBase.c_str());
                else
                    std::printf("  %-32s %14.1f %10s %10s %8s\n", contenders[c].name.c_str(), median(factor[c]),
                                vsPlate.c_str(), vsHall.c_str(), vsBase.c_str());
            }
            std::fflush(stdout);
        }
    }
}

std::size_t heapBytes()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

void runStartup(const Options& o, const std::vector<Contender>& contenders)
{
    const float rate = o.rates.front();
    const int block = o.blocks.front();
    std::printf("Entry to the first processed block (of the first instance, and the median of 21 made one\n"
                "after the other) and heap per instance, %.0f Hz, first block of %d frames.\n", rate, block);
    std::printf("  %-32s %12s %12s %14s\n", "contender", "first ms", "median ms", "heap bytes");
    const Noise noise = makeNoise(static_cast<std::size_t>(block));
    for (const Contender& c : contenders) {
        std::vector<double> ms;
        std::size_t heap = 0;
        for (int i = 0; i < 21; ++i) {
            // The host's side first, so that only the instance is counted.
            Group g;
            g.effects.reserve(1);
            g.outputs.emplace_back(block);
            g.frames = static_cast<std::size_t>(block);
            const std::size_t before = heapBytes();
            const auto t0 = std::chrono::steady_clock::now();
            g.effects.push_back(start(c, rate, block));
            processAll(&g, &noise, block);
            const auto t1 = std::chrono::steady_clock::now();
            heap = heapBytes() - before;
            ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        }
        std::printf("  %-32s %12.3f %12.3f %14zu\n", c.name.c_str(), ms.front(), median(ms), heap);
    }
}

void runCallgrind(const Options& o, const std::vector<Contender>& contenders)
{
    const float rate = o.rates.front();
    const int block = o.blocks.front();
    for (const Contender& c : contenders) {
        const std::size_t frames = roundedFrames(o.seconds, rate, block);
        Group g = makeGroup(c, rate, block, o.instances, static_cast<std::size_t>(block) * 4);
        const Noise noise = groupNoise(frames, o.instances);
        processAll(&g, &noise, block);  // warm-up
        g.frames = frames;
        peer_bench_processing_loop(&g, &noise, block);
        std::printf("%s: %zu frames at %.0f Hz in blocks of %d\n", c.name.c_str(), frames * g.effects.size(), rate,
                    block);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const Options o = parseOptions(argc, argv);
    if (o.cpu >= 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(o.cpu, &set);
        if (sched_setaffinity(0, sizeof set, &set) != 0)
            fail("cannot pin the run to CPU " + std::to_string(o.cpu));
    }

    std::string error;
    auto tessivane = PluginLibrary::open(o.tessivane, error);
    if (!tessivane)
        fail(error);
    auto plate = PluginLibrary::open(o.plate, error);
    if (!plate)
        fail(error + " (install the Debian package dragonfly-reverb-vst)");
    auto hall = PluginLibrary::open(o.hall, error);
    if (!hall)
        fail(error + " (install the Debian package dragonfly-reverb-vst)");

    std::unique_ptr<PluginLibrary> baseline;
    if (!o.baseline.empty()) {
        baseline = PluginLibrary::open(o.baseline, error);
        if (!baseline)
            fail(error);
    }

    std::vector<Contender> contenders;
    contenders.push_back({"Dragonfly Plate", plate.get(), -1, false, true});
    contenders.push_back({"Dragonfly Hall", hall.get(), -1, false, true});
    auto addBuild = [&](const std::string& name, const PluginLibrary* library) {
        if (o.settings != "heaviest") {
            HostedEffect probe(*library);
            if (o.program >= probe.numPrograms())
                fail("the plug-in has no program " + std::to_string(o.program));
            for (int p = 0; p < probe.numPrograms(); ++p)
                if (o.program < 0 || p == o.program)
                    contenders.push_back({name + " " + std::to_string(p) + " "
                                              + trimmed(probe.programNameIndexed(p).value_or("")),
                                          library, p, false, false});
        }
        if (o.settings == "all" || o.settings == "heaviest")
            contenders.push_back({name + " heaviest", library, 0, true, false});
    };
    addBuild("Tessivane", tessivane.get());
    if (baseline)
        addBuild("Baseline", baseline.get());

    if (!o.callgrind.empty()) {
        std::vector<Contender> one;
        for (const Contender& c : contenders) {
            const bool match = (o.callgrind == "plate" && c.name == "Dragonfly Plate")
                            || (o.callgrind == "hall" && c.name == "Dragonfly Hall")
                            || (o.callgrind == "heaviest" && c.heaviest && c.library == tessivane.get())
                            || (o.callgrind == "program:" + std::to_string(c.program) && !c.heaviest && !c.peer
                                && c.library == tessivane.get());
            if (match)
                one.push_back(c);
        }
        if (one.empty())
            fail("--callgrind takes plate, hall, heaviest or program:N");
        runCallgrind(o, one);
    } else if (o.startup) {
        runStartup(o, contenders);
    } else {
        runTiming(o, contenders);
    }
    return 0;
}
