// The fuzzer over the built tessivane.so for a fixed number of calls from a few seeds: no call
// may break what a host must see, and (in the sanitizer build) none may touch memory it does
// not own or run into undefined behaviour.

#include "host/PluginLibrary.h"
#include "tests/fuzz/EffectFuzzer.h"

#include <gtest/gtest.h>

#include <string>

using namespace tessivane;

#ifndef TESSIVANE_PLUGIN_PATH
#error "TESSIVANE_PLUGIN_PATH must name the built tessivane.so"
#endif

namespace {

constexpr long kCallsPerSeed = 2000;

TEST(EffectFuzz, FixedNumberOfCallsBreaksNothing)
{
    std::string error;
    auto library = PluginLibrary::open(TESSIVANE_PLUGIN_PATH, error);
    ASSERT_TRUE(library) << error;
    for (std::uint64_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        EffectFuzzer fuzzer(*library, seed);
        for (long n = 0; n < kCallsPerSeed && fuzzer.faults().empty(); ++n)
            fuzzer.step();
        for (const std::string& f : fuzzer.faults())
            ADD_FAILURE() << f;
        EXPECT_EQ(fuzzer.calls(), kCallsPerSeed);
        // The run reached audio and more than one effect's life.
        EXPECT_GT(fuzzer.framesProcessed(), 100000);
        EXPECT_GT(fuzzer.effectsMade(), 1);
    }
}

} // namespace
