// The audio thread processing with the host's automation while the UI thread selects programs,
// sets and reads values: no value of one parameter lands in another's slot, and nothing waits.
// (Run under ThreadSanitizer as well.)

#include "tests/vst3/Vst3TestHost.h"

#include "core/FactoryPrograms.h"
#include "vst3/PluginIds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

using namespace vst3test;
namespace ids = tessivane::vst3ids;

TEST(Vst3Threads, AutomationOnTheAudioThreadAndProgramsOnTheUiThread)
{
    std::string error;
    auto module = Vst3Module::open(TESSIVANE_VST3_MODULE, error);
    ASSERT_TRUE(module) << error;
    PluginInstance plugin(module->factory());
    ASSERT_TRUE(plugin.ok());
    ASSERT_TRUE(plugin.activate(48000.0, 64));

    std::atomic<bool> stop{false};
    std::atomic<bool> finite{true};
    std::thread audio([&] {
        std::vector<float> inL = noise(64, 1), inR = noise(64, 2), outL(64), outR(64);
        for (int block = 0; !stop.load(std::memory_order_relaxed) || block < 200; ++block) {
            // Automation of the first eight parameters only.
            ParameterChanges in, out;
            for (int p = 0; p < 8; ++p)
                in.add(ids::parameterId(p), (block * 7 + p * 5) % 64, std::fmod(0.07 * (block + p), 1.0));
            plugin.process(inL.data(), inR.data(), outL.data(), outR.data(), 64, &in, &out);
            for (float x : outL)
                if (!std::isfinite(x))
                    finite.store(false, std::memory_order_relaxed);
        }
    });
    int last = 0;
    for (int round = 0; round < 300; ++round) {
        last = (round * 5) % 16;
        plugin.controller->setParamNormalized(ids::kProgramParameterId, last / 15.0);
        String128 text;
        for (int p = 0; p < 16; ++p) {
            plugin.controller->getParamNormalized(ids::parameterId(p));
            plugin.controller->getParamStringByValue(ids::parameterId(p), 0.5, text);
        }
    }
    stop.store(true, std::memory_order_relaxed);
    audio.join();

    EXPECT_TRUE(finite.load());
    EXPECT_EQ(plugin.controller->getParamNormalized(ids::kProgramParameterId), last / 15.0);
    // The parameters nobody automated hold the last program's values.
    for (int p = 8; p < 16; ++p)
        EXPECT_EQ(static_cast<float>(plugin.controller->getParamNormalized(ids::parameterId(p))),
                  tessivane::kFactoryPrograms[static_cast<std::size_t>(last)].values[static_cast<std::size_t>(p)])
            << p;
}

} // namespace
