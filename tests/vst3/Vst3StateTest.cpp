// The component's state of the built bundle through streams that behave as real hosts' do: it
// starts after a preset file's header, reads and writes come in short pieces, seeking from the
// end is broken and more follows the state; empty, cut, random and foreign streams refused
// with nothing changed; the controller's same-named pair kept apart; a reloaded instance
// sounds as the one saved.

#include "tests/vst3/Vst3TestHost.h"

#include "core/FactoryPrograms.h"
#include "core/ParameterIndex.h"
#include "core/StateFormat.h"
#include "vst3/PluginIds.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

using namespace vst3test;
namespace ids = tessivane::vst3ids;

// Everything a host can read back: every value and the program.
struct Snapshot {
    std::vector<double> values;
    double program = -1.0;
    bool operator==(const Snapshot&) const = default;
};

class Vst3State : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        module = Vst3Module::open(TESSIVANE_VST3_MODULE, error);
        ASSERT_TRUE(module) << error;
    }
    std::unique_ptr<PluginInstance> instance()
    {
        auto p = std::make_unique<PluginInstance>(module->factory());
        EXPECT_TRUE(p->ok());
        return p;
    }
    static Snapshot snapshot(PluginInstance& p)
    {
        Snapshot s;
        for (int i = 0; i < 16; ++i)
            s.values.push_back(p.controller->getParamNormalized(ids::parameterId(i)));
        s.program = p.controller->getParamNormalized(ids::kProgramParameterId);
        return s;
    }
    // Program 5, then values of the host's own (doubles that are no floats among them).
    static void edit(PluginInstance& p)
    {
        p.controller->setParamNormalized(ids::kProgramParameterId, 5.0 / 15.0);
        p.controller->setParamNormalized(ids::parameterId(tessivane::kDecayTime), 0.123456789);
        p.controller->setParamNormalized(ids::parameterId(tessivane::kHighBand), 1.0);
        p.controller->setParamNormalized(ids::parameterId(tessivane::kMix), 0.55);
    }
    // The state as an instance writes it into a plain stream.
    static std::vector<std::uint8_t> saved(PluginInstance& p)
    {
        MemoryStream s;
        EXPECT_EQ(p.component->getState(s.stream()), kResultOk);
        return s.bytes;
    }

    std::unique_ptr<Vst3Module> module;
};

TEST_F(Vst3State, ARoundTripThroughStreamsAsHostsMakeThem)
{
    auto source = instance();
    edit(*source);
    const Snapshot before = snapshot(*source);

    // Saved as Ardour saves: into a preset file's stream after its 48-byte header, taken a few
    // bytes at a time.
    const std::vector<std::uint8_t> header(48, 0xEE);
    MemoryStream file(header, 48);
    file.chunk = 5;
    ASSERT_EQ(source->component->getState(file.stream()), kResultOk);
    EXPECT_EQ(file.seeks, 0) << "seeked while saving";
    ASSERT_GT(file.bytes.size(), 48u);
    EXPECT_TRUE(std::equal(header.begin(), header.end(), file.bytes.begin())) << "wrote over the header";
    const std::vector<std::uint8_t> state(file.bytes.begin() + 48, file.bytes.end());
    // The core's own format, the CLAP build's too.
    tessivane::CoreState decoded;
    ASSERT_TRUE(tessivane::decodeState(state.data(), state.size(), decoded));
    EXPECT_EQ(decoded.program, 5);
    EXPECT_EQ(decoded.values[tessivane::kDecayTime], 0.123456789);

    // Loaded from the file's stream where the state starts, with the chunk list after it, in
    // short reads, seeking from the end broken.
    std::vector<std::uint8_t> withList = file.bytes;
    const char list[] = "List\x01\x00\x00\x00Comp";
    withList.insert(withList.end(), list, list + sizeof list);
    MemoryStream load(withList, 48);
    load.chunk = 3;
    load.brokenSeekFromEnd = true;
    auto target = instance();
    ASSERT_EQ(target->component->setState(load.stream()), kResultOk);
    EXPECT_EQ(load.seeks, 0) << "seeked while loading";
    EXPECT_EQ(load.position, static_cast<std::int64_t>(file.bytes.size())) << "read past the state";
    EXPECT_EQ(snapshot(*target), before);

    // Qtractor then hands the controller the same stream, read to its end: taken.
    EXPECT_EQ(target->controller->setComponentState(load.stream()), kResultOk);
    EXPECT_EQ(snapshot(*target), before);

    // The reloaded instance sounds as the saved one.
    ASSERT_TRUE(source->activate() && target->activate());
    std::vector<float> inL = noise(4096, 21), inR(4096), a(4096), b(4096), c(4096), d(4096);
    source->process(inL.data(), inR.data(), a.data(), b.data(), 4096);
    target->process(inL.data(), inR.data(), c.data(), d.data(), 4096);
    EXPECT_EQ(a, c);
    EXPECT_EQ(b, d);
}

TEST_F(Vst3State, StreamsThatHoldNoWholeStateChangeNothing)
{
    auto source = instance();
    edit(*source);
    const std::vector<std::uint8_t> good = saved(*source);
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> wrong{{"empty", {}}};
    // Every cut of the state.
    for (std::size_t n = 1; n < good.size(); n += 3)
        wrong.emplace_back("cut at " + std::to_string(n), std::vector<std::uint8_t>(good.begin(), good.begin() + n));
    // Random bytes, and random bytes behind our magic.
    std::mt19937 random(7);
    for (int k = 0; k < 20; ++k) {
        std::vector<std::uint8_t> bytes(good.size());
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random());
        if (k % 2)
            std::copy(good.begin(), good.begin() + 8, bytes.begin());
        wrong.emplace_back("random " + std::to_string(k), bytes);
    }
    // A value outside 0..1, and a program past the last.
    std::vector<std::uint8_t> outOfRange = good;
    outOfRange[12 + 8 + 7] = 0x7F;  // parameter 0's float64 made huge
    wrong.emplace_back("a value outside 0..1", outOfRange);
    std::vector<std::uint8_t> program = good;
    program[program.size() - 4] = 16;
    wrong.emplace_back("program 16", program);
    // A record count that would go on for ever.
    std::vector<std::uint8_t> endless = good;
    endless[8] = endless[9] = endless[10] = endless[11] = 0xFF;
    wrong.emplace_back("four billion records", endless);

    auto target = instance();
    target->controller->setParamNormalized(ids::parameterId(tessivane::kOutput), 0.3);
    const Snapshot before = snapshot(*target);
    for (const auto& [name, bytes] : wrong) {
        MemoryStream s(bytes);
        EXPECT_NE(target->component->setState(s.stream()), kResultOk) << name;
        EXPECT_EQ(snapshot(*target), before) << name << " changed a value";
    }
    EXPECT_NE(target->component->setState(nullptr), kResultOk);
}

TEST_F(Vst3State, TheControllersPairOfTheSameNameIsNotTheComponents)
{
    auto source = instance();
    edit(*source);
    const std::vector<std::uint8_t> state = saved(*source);
    auto target = instance();
    const Snapshot before = snapshot(*target);
    // The controller has no state of its own: a component state handed to it loads nothing.
    MemoryStream toController(state);
    EXPECT_EQ(target->controller->setState(toController.stream()), kResultOk);
    EXPECT_EQ(snapshot(*target), before);
    MemoryStream controllerSaved;
    EXPECT_EQ(target->controller->getState(controllerSaved.stream()), kResultOk);
    EXPECT_TRUE(controllerSaved.bytes.empty());
    // The component's loads it.
    MemoryStream toComponent(state);
    EXPECT_EQ(target->component->setState(toComponent.stream()), kResultOk);
    EXPECT_EQ(snapshot(*target), snapshot(*source));
}

TEST_F(Vst3State, WhatIsSavedLoadsAgainAndAFailedWriteIsReported)
{
    auto source = instance();
    // Only a host's error puts a value outside 0..1: saved at its end, so that it loads.
    source->controller->setParamNormalized(ids::parameterId(tessivane::kMix), 1.5);
    source->controller->setParamNormalized(ids::parameterId(tessivane::kOutput), -0.5);
    MemoryStream s;
    ASSERT_EQ(source->component->getState(s.stream()), kResultOk);
    auto target = instance();
    MemoryStream load(s.bytes);
    ASSERT_EQ(target->component->setState(load.stream()), kResultOk);
    EXPECT_EQ(target->controller->getParamNormalized(ids::parameterId(tessivane::kMix)), 1.0);
    EXPECT_EQ(target->controller->getParamNormalized(ids::parameterId(tessivane::kOutput)), 0.0);

    MemoryStream full;
    full.failWrites = true;
    EXPECT_NE(source->component->getState(full.stream()), kResultOk);
    EXPECT_NE(source->component->getState(nullptr), kResultOk);
}

TEST_F(Vst3State, ALoadedStateIsToldToTheHost)
{
    auto source = instance();
    edit(*source);
    const std::vector<std::uint8_t> state = saved(*source);
    auto target = instance();
    ASSERT_TRUE(target->activate());
    MemoryStream load(state);
    target->handler.calls.clear();
    ASSERT_EQ(target->component->setState(load.stream()), kResultOk);
    EXPECT_TRUE(target->handler.calls.empty()) << "a host call inside setState";
    std::vector<float> silence(64), outL(64), outR(64);
    ParameterChanges told;
    target->process(silence.data(), silence.data(), outL.data(), outR.data(), 64, nullptr, &told);
    std::map<ParamID, double> reported;
    for (const auto& [id, value] : told.lastValues())
        reported[id] = value;
    EXPECT_EQ(reported.size(), 17u);
    EXPECT_EQ(reported[ids::parameterId(tessivane::kDecayTime)], 0.123456789);
    EXPECT_EQ(reported[ids::kProgramParameterId], 5.0 / 15.0);
}

} // namespace
