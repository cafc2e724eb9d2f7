// The built tessivane.so when memory runs out: every allocation of the entry and of a rate
// change is made to fail in turn (the test program's operator new serves the module too).
// Nothing may unwind into the host, the entry answers null, and a failed rate change leaves a
// working effect at the old rate.

#include "host/PluginLibrary.h"
#include "tests/engine/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#ifndef TESSIVANE_PLUGIN_HAS_EDITOR
#error "TESSIVANE_PLUGIN_HAS_EDITOR must say whether the built plug-in has its editor"
#endif
#ifndef TESSIVANE_PLUGIN_PATH
#error "TESSIVANE_PLUGIN_PATH must name the built tessivane.so"
#endif

using namespace tessivane;

namespace {

using tessivane::testing::allocationCount;
using tessivane::testing::allocationFailurePending;
using tessivane::testing::failAllocation;

// A host that allocates nothing, so that every armed failure lands in the module.
VstIntPtr plainHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

class PluginAllocationFailure : public ::testing::Test {
protected:
    static void SetUpTestSuite() { library = PluginLibrary::open(TESSIVANE_PLUGIN_PATH, loadError); }
    static void TearDownTestSuite() { library.reset(); }
    void SetUp() override { ASSERT_TRUE(library) << loadError; }

    static AEffect* make() { return library->entry()(plainHost); }
    static void close(AEffect* e) { e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f); }

    // The impulse response after a reset (suspend and resume), left channel, Mix at 1.
    static std::vector<float> response(AEffect* e)
    {
        e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0.0f);
        e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
        e->setParameter(e, 1, 1.0f);
        std::vector<float> inL(8192), inR(8192), outL(8192), outR(8192);
        inL[0] = 1.0f;
        for (std::size_t at = 0; at < inL.size(); at += 512) {
            float* in[2] = {inL.data() + at, inR.data() + at};
            float* out[2] = {outL.data() + at, outR.data() + at};
            e->processReplacing(e, in, out, 512);
        }
        return outL;
    }

    static inline std::unique_ptr<PluginLibrary> library;
    static inline std::string loadError;
};

TEST_F(PluginAllocationFailure, TheEntryAnswersNullAndNothingUnwinds)
{
    // Each case loads the module afresh: an editor that cannot be made raises the module's
    // out-of-memory flag, which refuses every later effect of that load by design.
    library.reset();
    const auto load = [] {
        std::string error;
        std::unique_ptr<PluginLibrary> fresh = PluginLibrary::open(TESSIVANE_PLUGIN_PATH, error);
        EXPECT_TRUE(fresh) << error;
        return fresh;
    };
    const auto makeWith = [](const PluginLibrary& module) { return module.entry()(plainHost); };

    const long before = allocationCount();
    {
        auto module = load();
        ASSERT_TRUE(module);
        close(makeWith(*module));
    }
    ASSERT_GT(allocationCount(), before) << "the module's allocations must reach the counter";

    int failures = 0;
    int refusedAfterwards = 0;
    for (long k = 0;; ++k) {
        SCOPED_TRACE("allocation " + std::to_string(k) + " fails");
        auto module = load();
        ASSERT_TRUE(module);
        AEffect* e = nullptr;
        bool unwound = false;
        failAllocation(k);
        try {
            e = makeWith(*module);
        } catch (...) {
            unwound = true;
        }
        const bool reached = !allocationFailurePending();
        failAllocation(-1);
        EXPECT_FALSE(unwound);
        if (!reached) {
            ASSERT_NE(e, nullptr);
            close(e);
            break;
        }
        EXPECT_EQ(e, nullptr);
        if (e)
            close(e);
        ++failures;
        // The effect's own part failing leaves the module as it was; the editor's refuses the rest.
        if (AEffect* next = makeWith(*module))
            close(next);
        else
            ++refusedAfterwards;
    }
    EXPECT_GT(failures, 0);
#if TESSIVANE_PLUGIN_HAS_EDITOR
    EXPECT_GT(refusedAfterwards, 0) << "no allocation of the editor was reached";
#endif

    EXPECT_LT(refusedAfterwards, failures) << "no allocation of the effect itself was reached";
    // A module loaded anew sounds as ever.
    library = load();
    ASSERT_TRUE(library);
    AEffect* a = make();
    AEffect* b = make();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(response(a), response(b));
    close(a);
    close(b);
}

TEST_F(PluginAllocationFailure, AFailedRateChangeLeavesAWorkingEffectAtTheOldRate)
{
    AEffect* reference = make();
    const VstIntPtr tailAt44100 = reference->dispatcher(reference, effGetTailSize, 0, 0, nullptr, 0.0f);
    const std::vector<float> expected = response(reference);
    close(reference);

    int failures = 0;
    for (long k = 0;; ++k) {
        SCOPED_TRACE("allocation " + std::to_string(k) + " fails");
        AEffect* e = make();
        ASSERT_NE(e, nullptr);
        e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0.0f);
        bool unwound = false;
        VstIntPtr answer = -1;
        failAllocation(k);
        try {
            answer = e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 192000.0f);
        } catch (...) {
            unwound = true;
        }
        const bool reached = !allocationFailurePending();
        failAllocation(-1);
        EXPECT_FALSE(unwound);
        EXPECT_EQ(answer, 0);
        const VstIntPtr tail = e->dispatcher(e, effGetTailSize, 0, 0, nullptr, 0.0f);
        if (!reached) {
            EXPECT_GT(tail, tailAt44100) << "the new rate holds";
            close(e);
            break;
        }
        EXPECT_EQ(tail, tailAt44100) << "the old rate holds";
        // Equal but for rounding: a crossover set up anew may cut its FFT blocks elsewhere.
        const std::vector<float> got = response(e);
        double worst = 0.0;
        for (std::size_t i = 0; i < got.size(); ++i)
            worst = std::max(worst, std::fabs(double(got[i]) - expected[i]));
        EXPECT_LT(worst, 1e-6);
        close(e);
        ++failures;
    }
    EXPECT_GT(failures, 0);
}

} // namespace
