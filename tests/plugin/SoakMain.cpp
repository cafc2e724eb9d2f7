// tessivane_soak: the long run of one effect as a command.
//   tessivane_soak [--seconds S (3600)] [--rate HZ (48000)] [--seed N] [--plugin PATH]
// Prints progress every five minutes of audio and a summary; exits 1 on any broken
// expectation.

#include "host/PluginLibrary.h"
#include "tests/plugin/PluginSoak.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace tessivane;

namespace {

// The second number in statm is the resident size in pages, and a page is counted as 4 KiB: 2560
// pages give 10240. Where the file cannot be opened the answer is 0.
long residentKiB()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        // The first number is read only to get to the second. If either is missing, the count goes
        // back to 0.
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * 4;
}

// runSoak gets this function as its progress callback, along with the interval of 300 seconds.
void report(double seconds)
{
    std::printf("%.0f s of audio, resident %ld KiB\n", seconds, residentKiB());
    // Redirected output is buffered in full, so without the flush the progress of a long run would
    // show up late.
    std::fflush(stdout);
}

} // namespace

// Exit status 2 means a bad command line; 1 means that the plug-in did not load or the run failed.
int main(int argc, char** argv)
{
    double seconds = 3600.0;
    float rate = 48000.0f;
    std::uint32_t seed = 1;
    std::string plugin = TESSIVANE_PLUGIN_PATH;
    for (int i = 1; i < argc; ++i) {
        // An option that comes last has no value, so it matches no branch below and ends in the
        // usage text.
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--seconds") == 0 && hasValue)
            seconds = std::strtod(argv[++i], nullptr);
        else if (std::strcmp(argv[i], "--rate") == 0 && hasValue)
            rate = std::strtof(argv[++i], nullptr);
        else if (std::strcmp(argv[i], "--seed") == 0 && hasValue)
            seed = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (std::strcmp(argv[i], "--plugin") == 0 && hasValue)
            plugin = argv[++i];
        else {
            std::fprintf(stderr, "usage: tessivane_soak [--seconds S] [--rate HZ] [--seed N] [--plugin PATH]\n");
            return 2;
        }
    }
    std::string error;
    auto library = PluginLibrary::open(plugin, error);
    if (!library) {
        std::fprintf(stderr, "tessivane_soak: %s\n", error.c_str());
        return 1;
    }
    // Taken once the library is loaded, so that loading it does not count as growth during the
    // run.
    const long residentBefore = residentKiB();
    const auto start = std::chrono::steady_clock::now();
    const SoakResult r = runSoak(*library, seconds, rate, seed, 300.0, report);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const std::string& f : r.faults)
        std::printf("fault: %s\n", f.c_str());
    std::printf("%.0f s of audio at %.0f Hz in %.1f s: %ld blocks, %ld program changes, %ld dry probes, "
                "%ld allocations after the warm-up, resident %ld -> %ld KiB, %s\n",
                r.audioSeconds, static_cast<double>(rate), wall, r.blocks, r.programChanges, r.dryProbes,
                r.allocationsAfterWarmUp, residentBefore, residentKiB(), r.faults.empty() ? "no fault" : "broken");
    // One allocation after the warm-up fails the command even when the list of faults is empty.
    return r.faults.empty() && r.allocationsAfterWarmUp == 0 ? 0 : 1;
}
