// The CLAP build sounds as the VST 2 build does: both built plug-ins loaded through their
// entries, fed the same input, compared sample for sample at every factory program and at block
// sizes 1, 61, 512 and 4096; and a parameter event lands on its frame, as a VST 2 host would
// place a change between two blocks split there.

#include "host/HostedEffect.h"
#include "host/PluginLibrary.h"

#include "tests/clap/ClapTestHost.h"
#include "tests/clap/ClapTestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace tessivane;

#ifndef TESSIVANE_CLAP_PATH
#error "TESSIVANE_CLAP_PATH must name the built tessivane.clap"
#endif
#ifndef TESSIVANE_PLUGIN_PATH
#error "TESSIVANE_PLUGIN_PATH must name the built tessivane.so"
#endif

namespace {

using namespace claptest;

constexpr float kRate = 48000.0f;
constexpr clap_id kProgramId = 16;

class ClapAgainstVst2 : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        clap = ClapModule::open(TESSIVANE_CLAP_PATH, loadError);
        if (clap)
            vst2 = PluginLibrary::open(TESSIVANE_PLUGIN_PATH, loadError);
    }
    static void TearDownTestSuite()
    {
        vst2.reset();
        clap.reset();
    }
    void SetUp() override { ASSERT_TRUE(clap && vst2) << loadError; }

    // The VST 2 build at `program`, in blocks of `block` frames, each also split at the frames
    // of `changes`, which are set between the pieces.
    static Stereo renderVst2(const Stereo& in, int program, std::size_t block, const std::vector<TimedValue>& changes = {})
    {
        HostedEffect effect(*vst2, HostSettings{2400, kRate, static_cast<VstInt32>(block)});
        EXPECT_TRUE(effect.loaded());
        effect.open();
        effect.setSampleRate(kRate);
        effect.setBlockSize(static_cast<VstInt32>(block));
        effect.selectProgram(program);
        effect.mainsChanged(true);
        std::set<std::size_t> cuts;
        for (std::size_t f = 0; f < in.frames(); f += block)
            cuts.insert(f);
        for (const auto& c : changes)
            cuts.insert(c.frame);
        cuts.insert(in.frames());
        Stereo out(in.frames());
        std::size_t next = 0;
        for (auto it = cuts.begin(); std::next(it) != cuts.end(); ++it) {
            for (; next < changes.size() && changes[next].frame <= *it; ++next)
                effect.setParameter(static_cast<VstInt32>(changes[next].id), static_cast<float>(changes[next].value));
            const std::size_t from = *it, to = *std::next(it);
            float* inputs[2] = {const_cast<float*>(in.left.data() + from), const_cast<float*>(in.right.data() + from)};
            float* outputs[2] = {out.left.data() + from, out.right.data() + from};
            effect.processReplacing(inputs, outputs, static_cast<VstInt32>(to - from));
        }
        effect.close();
        return out;
    }

    // The CLAP build at `program` (set through its Program parameter before activation).
    static Stereo renderClap(const Stereo& in, int program, std::uint32_t block, const std::vector<TimedValue>& changes = {})
    {
        auto m = makeInstance(*clap);
        InputEvents select;
        select.value(0, kProgramId, program);
        OutputEvents out;
        m->flush(select, out);
        EXPECT_TRUE(m->activate(kRate, 1, block));
        return m->render(in, block, changes);
    }

    static inline std::unique_ptr<ClapModule> clap;
    static inline std::unique_ptr<PluginLibrary> vst2;
    static inline std::string loadError;
};

TEST_F(ClapAgainstVst2, EveryProgramAtEveryBlockSizeSampleForSample)
{
    // Noise on the left only, then silence, long enough for the longest block to come thrice.
    const Stereo input = leftBurst(3 * 4096, 3000, 101);
    for (int program = 0; program < 16; ++program)
        for (const std::uint32_t block : {1u, 61u, 512u, 4096u}) {
            const Stereo vst = renderVst2(input, program, block);
            const Stereo cl = renderClap(input, program, block);
            EXPECT_EQ(firstDifference(cl.left, vst.left), -1) << "left, program " << program << ", blocks of " << block;
            EXPECT_EQ(firstDifference(cl.right, vst.right), -1) << "right, program " << program << ", blocks of " << block;
            ASSERT_GT(peak(vst.right), 1e-3) << "program " << program << ": no reverb on the right to compare";
        }
}

TEST_F(ClapAgainstVst2, AChangeLandsOnItsFrame)
{
    const Stereo input = stereoNoise(4 * 1024, 103);
    // Mix, then Output one frame later, then the decay and a band switch together; at block
    // sizes where the events fall inside blocks and on their edges.
    const std::vector<TimedValue> changes{{1000, 1, 0.9}, {1001, 0, 0.5}, {3000, 5, 0.8}, {3000, 10, 1.0}};
    for (const std::uint32_t block : {61u, 1000u, 4096u}) {
        const Stereo vst = renderVst2(input, 3, block, changes);
        const Stereo cl = renderClap(input, 3, block, changes);
        EXPECT_EQ(firstDifference(cl.left, vst.left), -1) << "left, blocks of " << block;
        EXPECT_EQ(firstDifference(cl.right, vst.right), -1) << "right, blocks of " << block;

        // Without the events the output is the same up to frame 1000 and no further.
        const Stereo unchanged = renderClap(input, 3, block);
        EXPECT_EQ(firstDifference(cl.left, unchanged.left), 1000) << "blocks of " << block;
        EXPECT_EQ(firstDifference(cl.right, unchanged.right), 1000) << "blocks of " << block;
        // Only the Mix at 1000 and the Output from 1001: one frame with Mix alone.
        const Stereo mixOnly = renderClap(input, 3, block, {{1000, 1, 0.9}});
        EXPECT_EQ(firstDifference(cl.left, mixOnly.left), 1001) << "blocks of " << block;
    }
}

} // namespace
