// The CLAP build under its thread rules: the audio thread processes with parameter events and
// program changes while the main thread reads values and texts, saves and loads states and
// answers the plug-in's callbacks, all at once (run under ThreadSanitizer too). Every value the
// main thread reads is one somebody set, every save loads, and the last load stands whole.

#include "tests/clap/ClapTestHost.h"
#include "tests/clap/ClapTestSignals.h"

#include "core/FactoryPrograms.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <set>
#include <vector>

#ifndef TESSIVANE_CLAP_PATH
#error "TESSIVANE_CLAP_PATH must name the built tessivane.clap"
#endif

namespace {

using namespace claptest;

TEST(ClapThreads, MainAndAudioAtOnce)
{
    std::string error;
    auto module = ClapModule::open(TESSIVANE_CLAP_PATH, error);
    ASSERT_TRUE(module) << error;
    auto m = makeInstance(*module);
    auto donor = makeInstance(*module);

    // Two states with their own values and programs.
    std::vector<std::vector<std::uint8_t>> states;
    std::vector<std::vector<double>> stateValues;
    for (const int program : {4, 9}) {
        InputEvents e;
        e.value(0, 16, program);
        for (clap_id id = 0; id < 16; ++id)
            e.value(0, id, (id + program) % 7 / 7.0 + 0.01);
        OutputEvents o;
        donor->flush(e, o);
        states.push_back(donor->save());
        std::vector<double> v;
        for (clap_id id = 0; id <= 16; ++id)
            v.push_back(donor->value(id));
        stateValues.push_back(v);
    }

    // What the audio thread sets: Mix to k / 1000, the decay to two values, programs 2 and 3.
    constexpr int kBlocks = 1500;
    m->activate(48000.0, 1, 256);
    m->startProcessing();
    std::atomic<bool> audioDone{false};
    std::atomic<int> unclean{0};
    m->host().audio().start([&] {
        const Stereo input = stereoNoise(256, 5);
        for (int b = 0; b < kBlocks; ++b) {
            Stereo in = input, out(256);
            float* ins[2] = {in.left.data(), in.right.data()};
            float* outs[2] = {out.left.data(), out.right.data()};
            clap_audio_buffer ib{ins, nullptr, 2, 0, 0};
            clap_audio_buffer ob{outs, nullptr, 2, 0, 0};
            InputEvents events;
            events.value(17, 1, b / 1000.0);
            events.value(100, 5, b % 2 ? 0.9 : 0.3);
            if (b % 50 == 25)
                events.value(200, 16, 2 + (b / 50) % 2);
            OutputEvents o;
            const clap_process p{-1, 256, nullptr, &ib, &ob, 1, 1, events.list(), o.list()};
            m->plugin()->process(m->plugin(), &p);
            for (std::size_t i = 0; i < 256; ++i)
                if (!isNormalOrZero(out.left[i]) || !isNormalOrZero(out.right[i]))
                    unclean.fetch_add(1);
        }
        audioDone.store(true);
    });

    // Each value as set, or as the core's float of it (a load and an event may cross).
    std::set<double> allowedMix;
    auto allow = [&](double v) {
        allowedMix.insert(v);
        allowedMix.insert(static_cast<float>(v));
    };
    for (int b = 0; b < kBlocks; ++b)
        allow(b / 1000.0);
    for (const auto& v : stateValues)
        allow(v[1]);
    for (const int program : {2, 3})
        allow(tessivane::kFactoryPrograms[static_cast<std::size_t>(program)].values[1]);

    int loads = 0, saves = 0;
    std::set<std::string> mixTexts;
    while (!audioDone.load()) {
        const std::size_t which = static_cast<std::size_t>(loads % 2);
        ASSERT_TRUE(m->load(states[which]));
        ++loads;
        const double mix = m->value(1);
        EXPECT_TRUE(allowedMix.count(mix)) << "Mix read " << mix << ", which nobody set";
        mixTexts.insert(m->text(1, mix));
        const auto saved = m->save();
        ++saves;
        auto check = makeInstance(*module);
        EXPECT_TRUE(check->load(saved)) << "a save made while processing does not load";
        m->runMainThreadCallback();
        EXPECT_LT(m->tail()->get(m->plugin()), 48000u * 60u);
    }
    m->host().audio().wait();
    EXPECT_EQ(unclean.load(), 0);
    EXPECT_GT(loads, 0);
    EXPECT_GT(saves, 0);
    RecordProperty("loads_while_processing", loads);

    // The last word: a load once the audio is quiet stands whole.
    m->runMainThreadCallback();
    ASSERT_TRUE(m->load(states[1]));
    for (clap_id id = 0; id <= 16; ++id)
        EXPECT_EQ(m->value(id), stateValues[1][id]) << "id " << id;
}

// Debug builds tell a host that calls an entry point on the wrong thread, through its log.
TEST(ClapThreads, DebugBuildsReportCallsOnTheWrongThread)
{
#ifdef NDEBUG
    GTEST_SKIP() << "release builds do not check threads";
#else
    std::string error;
    auto module = ClapModule::open(TESSIVANE_CLAP_PATH, error);
    ASSERT_TRUE(module) << error;
    auto m = makeInstance(*module);
    m->activate(48000.0, 1, 64);
    m->startProcessing();
    auto misbehaviours = [&] {
        std::vector<std::string> found;
        for (const auto& c : m->host().calls())
            if (c.kind == HostCallKind::log && c.arg == CLAP_LOG_HOST_MISBEHAVING)
                found.push_back(c.text);
        return found;
    };
    ASSERT_TRUE(misbehaviours().empty());

    // process on the main thread, get_value on the audio thread.
    Stereo in(64), out(64);
    float* ins[2] = {in.left.data(), in.right.data()};
    float* outs[2] = {out.left.data(), out.right.data()};
    clap_audio_buffer ib{ins, nullptr, 2, 0, 0};
    clap_audio_buffer ob{outs, nullptr, 2, 0, 0};
    InputEvents events;
    OutputEvents o;
    const clap_process p{-1, 64, nullptr, &ib, &ob, 1, 1, events.list(), o.list()};
    m->plugin()->process(m->plugin(), &p);
    m->onAudio([&] {
        double v = 0.0;
        m->params()->get_value(m->plugin(), 1, &v);
    });
    const auto found = misbehaviours();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NE(found[0].find("process called outside the audio thread"), std::string::npos) << found[0];
    EXPECT_NE(found[1].find("params.get_value called outside the main thread"), std::string::npos) << found[1];
#endif
}

} // namespace
