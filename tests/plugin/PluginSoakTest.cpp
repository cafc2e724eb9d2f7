// The long run of one effect, shortened to what a test run can afford (bin/tessivane_soak runs
// it for an hour or more): finite throughout, the dry path exact, no allocation once every
// program has played.

#include "host/PluginLibrary.h"
#include "tests/plugin/PluginSoak.h"

#include <gtest/gtest.h>

#include <string>

using namespace tessivane;

#ifndef TESSIVANE_PLUGIN_PATH
#error "TESSIVANE_PLUGIN_PATH must name the built tessivane.so"
#endif

namespace {

TEST(PluginSoak, TwoMinutesOfAutomationStayFiniteExactAndWithoutAllocation)
{
    std::string error;
    auto library = PluginLibrary::open(TESSIVANE_PLUGIN_PATH, error);
    ASSERT_TRUE(library) << error;
    // Past the warm-up (every program once, 113 s) with a few dry probes after it.
    // A low rate keeps it cheap under the sanitizers; the command runs at 48000 Hz.
    const SoakResult r = runSoak(*library, 150.0, 8000.0f, 1);
    for (const std::string& f : r.faults)
        ADD_FAILURE() << f;
    EXPECT_GE(r.audioSeconds, 150.0);
    EXPECT_GE(r.dryProbes, 7);
    EXPECT_GE(r.programChanges, 20);
    EXPECT_GT(r.allocationsInWarmUp, 0) << "the counter must see the effect's allocations";
    EXPECT_EQ(r.allocationsAfterWarmUp, 0);
}

} // namespace
