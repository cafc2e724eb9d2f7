// tessivane_fuzz: the fuzzer as a command, for as long as one likes.
//   tessivane_fuzz [--seed N] [--calls N] [--seconds S] [--plugin PATH]
// Stops at the first broken expectation (exit 1) or when the calls or seconds are done
// (exit 0); --calls 0 and no --seconds runs until interrupted. Prints the seed, so that a run
// can be repeated call for call.

#include "host/PluginLibrary.h"
#include "tests/fuzz/EffectFuzzer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

using namespace tessivane;

namespace {

int usage()
{
    std::fprintf(stderr, "usage: tessivane_fuzz [--seed N] [--calls N] [--seconds S] [--plugin PATH]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::uint64_t seed = std::random_device{}();
    long calls = 100000;
    double seconds = 0.0;
    std::string plugin = TESSIVANE_PLUGIN_PATH;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--seed") == 0 && hasValue)
            seed = std::strtoull(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "--calls") == 0 && hasValue)
            calls = std::strtol(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "--seconds") == 0 && hasValue)
            seconds = std::strtod(argv[++i], nullptr);
        else if (std::strcmp(argv[i], "--plugin") == 0 && hasValue)
            plugin = argv[++i];
        else
            return usage();
    }
    if (seconds > 0.0 && calls == 100000)
        calls = 0; // the time decides

    std::string error;
    auto library = PluginLibrary::open(plugin, error);
    if (!library) {
        std::fprintf(stderr, "tessivane_fuzz: %s\n", error.c_str());
        return 1;
    }
    std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    bool broken = false;
    long done = 0;
    long effects = 0;
    long frames = 0;
    {
        EffectFuzzer fuzzer(*library, seed);
        for (long n = 0; (calls == 0 || n < calls) && !(seconds > 0.0 && elapsed() >= seconds); ++n) {
            fuzzer.step();
            if (!fuzzer.faults().empty())
                break;
            if ((n + 1) % 100000 == 0) {
                std::printf("%ld calls, %.0f s\n", n + 1, elapsed());
                std::fflush(stdout);
            }
        }
        for (const std::string& f : fuzzer.faults())
            std::printf("fault: %s\n", f.c_str());
        broken = !fuzzer.faults().empty();
        done = fuzzer.calls();
        effects = fuzzer.effectsMade();
        frames = fuzzer.framesProcessed();
    }
    std::printf("%ld calls, %ld effects, %ld frames, %.1f s, %s\n", done, effects, frames, elapsed(),
                broken ? "broken" : "no fault");
    return broken ? 1 : 0;
}
