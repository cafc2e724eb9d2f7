// The parameters as a CLAP host sees them in the built tessivane.clap: ids pinned to the core's
// symbols and names for good, flags and ranges, texts in shown units both ways, the program's
// names, and get_value giving back exactly what the host set.

#include "clap/ClapParameters.h"
#include "core/ParameterModel.h"
#include "core/ReverbCore.h"

#include "tests/clap/ClapTestHost.h"
#include "tests/clap/ClapTestSignals.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>

#ifndef TESSIVANE_CLAP_PATH
#error "TESSIVANE_CLAP_PATH must name the built tessivane.clap"
#endif

namespace {

using namespace claptest;

// One expected row of the parameter list. A null symbol marks a parameter that the symbol check
// skips, as row 16, the program, does.
struct Pinned {
    clap_id id;
    const char* symbol;  // the core's, as LV2 ports and sessions store it
    const char* name;    // what a CLAP host lists
};

// Written out here, not taken from the table: an id may never change meaning.
constexpr std::array<Pinned, 17> kPinned{{
    {0, "output", "Output"},       {1, "mix", "Mix"},
    {2, "quality", "Quality"},     {3, "density", "Density"},
    {4, "predelay", "Predelay"},   {5, "decay_time", "Decay Time"},
    {6, "decay_low", "Decay Low"}, {7, "decay_high", "Decay High"},
    {8, "low_xover", "Low XOver"}, {9, "high_xover", "High XOver"},
    {10, "low_band", "Low Band"},  {11, "high_band", "High Band"},
    {12, "low_freq", "Low Freq"},  {13, "low_gain", "Low Gain"},
    {14, "high_freq", "High Freq"}, {15, "high_gain", "High Gain"},
    {16, nullptr, "Program"},
}};

// Loads the library once for the whole suite and builds a fresh instance for each test, so values
// set in one test can't leak into the next. GoogleTest destroys the fixture object, and made with
// it, before TearDownTestSuite runs, so the last plugin is gone when module.reset() unloads its
// code. Keep that order: a plugin destroyed after the unload would run through unmapped functions.
class ClapParameters : public ::testing::Test {
protected:
    // A failed load is not reported here. It leaves module null and the reason in loadError, which
    // SetUp prints for each test.
    static void SetUpTestSuite() { module = ClapModule::open(TESSIVANE_CLAP_PATH, loadError); }
    static void TearDownTestSuite() { module.reset(); }
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use made
        // without checking it again.
        ASSERT_TRUE(module) << loadError;
        made = makeInstance(*module);
        ASSERT_TRUE(made.plugin->created());
    }
    static std::unique_ptr<ClapModule> module;
    static std::string loadError;
    Made made;
};

std::unique_ptr<ClapModule> ClapParameters::module;
std::string ClapParameters::loadError;

TEST_F(ClapParameters, IdsArePinnedToSymbolsAndNames)
{
    // The count is a fatal check because the loop asks for every pinned index, and paramInfo
    // throws for an index the plugin refuses.
    ASSERT_EQ(made->paramCount(), kPinned.size());
    for (std::uint32_t index = 0; index < kPinned.size(); ++index) {
        const clap_param_info info = made->paramInfo(index);
        const Pinned& pin = kPinned[index];
        EXPECT_EQ(info.id, pin.id) << "index " << index;
        EXPECT_STREQ(info.name, pin.name) << "id " << pin.id;
        // For rows 0 to 15 the id is used directly as the index into the core's table, so this
        // also holds the CLAP ids and the core's order together.
        if (pin.symbol) {
            EXPECT_STREQ(tessivane::parameterEntry(static_cast<int>(pin.id)).symbol, pin.symbol) << "id " << pin.id;
        }
    }
}

TEST_F(ClapParameters, FlagsAndRanges)
{
    // Index and id are the same number here, as the pinned table requires, so index also picks the
    // value in the factory program.
    for (std::uint32_t index = 0; index < 16; ++index) {
        const clap_param_info info = made->paramInfo(index);
        // Low Band and High Band are the two on/off parameters. They alone among the first 16 are
        // stepped.
        const bool isSwitch = index == 10 || index == 11;
        const std::uint32_t expected = isSwitch ? CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_STEPPED : CLAP_PARAM_IS_AUTOMATABLE;
        // The whole flag word is compared, so an extra flag fails as well as a missing one. The
        // program's flags further down are tested bit by bit instead.
        EXPECT_EQ(info.flags, expected) << info.name;
        EXPECT_EQ(info.min_value, 0.0) << info.name;
        EXPECT_EQ(info.max_value, 1.0) << info.name;
        // Factory program 0's value, as the knob's position.
        EXPECT_EQ(info.default_value, static_cast<double>(tessivane::kFactoryPrograms[0].values[index])) << info.name;
        EXPECT_EQ(info.cookie, nullptr);
    }
    const clap_param_info program = made->paramInfo(16);
    EXPECT_TRUE(program.flags & CLAP_PARAM_IS_STEPPED);
    EXPECT_FALSE(program.flags & CLAP_PARAM_IS_AUTOMATABLE) << "a program sets every value: not a lane";
    EXPECT_EQ(program.min_value, 0.0);
    // Sixteen programs, numbered 0 to 15, so the parameter's plain value is the program number and
    // not a 0 to 1 position.
    EXPECT_EQ(program.max_value, 15.0);
    EXPECT_EQ(program.default_value, 0.0);
}

TEST_F(ClapParameters, TextsInShownUnits)
{
    struct Case {
        clap_id id;
        double value;
        const char* text;
    };
    // Both ends and some middles of the shown ranges. For id 0 the range is -24 to 0 dB, so the
    // position 0.5 reads -24 + 0.5 * 24 = -12.0 dB.
    const Case cases[] = {
        {0, 1.0, "0.0 dB"},     {0, 0.0, "-24.0 dB"},   {0, 0.5, "-12.0 dB"},   {1, 0.3, "30 %"},
        {2, 1.0, "150 %"},      {2, 0.0, "50 %"},       {4, 0.0, "0.0 ms"},     {4, 1.0, "160.0 ms"},
        {5, 1.0, "10000 ms"},   {5, 0.0, "50 ms"},      {6, 0.0, "0.10"},       {7, 1.0, "2.00"},
        {8, 0.0, "100 Hz"},     {9, 1.0, "15000 Hz"},   {10, 1.0, "On"},        {11, 0.0, "Off"},
        {12, 0.0, "10 Hz"},     {13, 1.0, "12.0 dB"},   {14, 1.0, "21000 Hz"},  {15, 0.0, "-24.0 dB"},
        {16, 0.0, "Atomic Club"}, {16, 5.0, "Church"},  {16, 15.0, "Vocal Plate"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(made->text(c.id, c.value), c.text) << "id " << c.id << " at " << c.value;
    // "(none)" is what text() returns when value_to_text answers false: here for an id past the
    // last parameter, then for a value that is not a number.
    EXPECT_EQ(made->text(17, 0.0), "(none)");
    EXPECT_EQ(made->text(1, std::nan("")), "(none)");
    // A short buffer: cut, terminated.
    char small[4];
    // Four bytes leave room for three characters and the terminator, so "10000 ms" becomes "100".
    // The call must still answer true.
    ASSERT_TRUE(made->params()->value_to_text(made->plugin(), 5, 1.0, small, sizeof small));
    EXPECT_STREQ(small, "100");
}

TEST_F(ClapParameters, TextToValueReadsWhatUsersType)
{
    struct Case {
        clap_id id;
        const char* text;
        double value;
    };
    // Expected positions such as 0.3f are floats widened to double, and the comparison is exact,
    // so a parser that returned the double 0.3 would fail. Numbers beyond the range are held to
    // its end: "500 %" and "3 dB" both give 1.0. Units may be left out, and case and outer spaces
    // don't matter.
    const Case cases[] = {
        {1, "30 %", 0.3f},       {1, "30", 0.3f},          {1, " 30% ", 0.3f},     {1, "500 %", 1.0},
        {0, "-12.0 dB", 0.5},    {0, "-12 db", 0.5},       {0, "3 dB", 1.0},       {10, "On", 1.0},
        {10, "off", 0.0},        {11, "1", 1.0},           {16, "Church", 5.0},    {16, "church", 5.0},
        {16, "12", 12.0},        {2, "100 %", 0.5f},
    };
    for (const Case& c : cases) {
        // -1.0 lies outside every parameter's range, so a call that answers true without writing
        // the value is caught.
        double v = -1.0;
        EXPECT_TRUE(made->params()->text_to_value(made->plugin(), c.id, c.text, &v)) << c.text;
        EXPECT_EQ(v, c.value) << "id " << c.id << " \"" << c.text << "\"";
    }
    // Texts that must be refused: empty, no number, another parameter's unit, a unit other than
    // the shown one (seconds where milliseconds are shown), an unknown program name, a program
    // number past 15 or with a fraction, and an unknown id.
    for (const auto& [id, text] : std::vector<std::pair<clap_id, const char*>>{
             {1, ""}, {1, "abc"}, {1, "30 Hz"}, {5, "2 s"}, {16, "Nowhere"}, {16, "16"}, {16, "2.5"}, {17, "1"}}) {
        double v = -1.0;
        EXPECT_FALSE(made->params()->text_to_value(made->plugin(), id, text, &v)) << "id " << id << " \"" << text << "\"";
    }
}

// For every value a host can hold, the text parses to a value with the same text. Dense near
// the ends and across the range, so rounding and flooring edges ("-0.0 dB", "79 %") are met.
TEST(ClapParameterTexts, EveryTextParsesToAValueWithTheSameText)
{
    // This test calls the conversion functions directly with a core of its own, without the built
    // plugin or the fixture.
    const tessivane::ReverbCore core(48000.0f);
    for (clap_id id = 0; id < 16; ++id) {
        int failures = 0;
        // 100001 positions per parameter, in steps of 0.00001. The loop gives up on a parameter
        // after five failures so that one broken conversion doesn't flood the log.
        for (int step = 0; step <= 100000 && failures < 5; ++step) {
            const double v = step / 100000.0;
            char text[64], again[64];
            ASSERT_TRUE(tessivane::clap::valueToText(core, id, v, text, sizeof text));
            double back = -1.0;
            if (!tessivane::clap::textToValue(core, id, text, back)) {
                ADD_FAILURE() << "id " << id << ": \"" << text << "\" does not parse";
                ++failures;
                continue;
            }
            tessivane::clap::valueToText(core, id, back, again, sizeof again);
            // The texts are compared, not the values: neighbouring positions can share one text,
            // so back need not equal v.
            if (std::strcmp(text, again) != 0) {
                ADD_FAILURE() << "id " << id << " at " << v << ": \"" << text << "\" parses to " << back << ", which reads \"" << again << "\"";
                ++failures;
            }
        }
    }
}

TEST_F(ClapParameters, GetValueAnswersWhatTheHostSet)
{
    InputEvents events;
    const double odd = 0.1234567890123;  // no float holds it
    // Both events go through flush on an instance that is not active, so no audio block is needed
    // for them to take effect.
    events.value(0, 1, odd);
    events.value(0, 10, 1.0);
    OutputEvents out;
    made->flush(events, out);
    EXPECT_EQ(made->value(1), odd);
    EXPECT_EQ(made->value(10), 1.0);

    // A program replaces the values with its own floats, and says so to the host.
    InputEvents program;
    program.value(0, 16, 1.0);
    made->flush(program, out);
    EXPECT_EQ(made->value(16), 1.0);
    EXPECT_EQ(made->value(1), static_cast<double>(tessivane::kFactoryPrograms[1].values[1]));
    // Marks each parameter the plugin reported. out is shared by both flushes, so a value event
    // pushed by the first one is also compared with the values now in force.
    std::array<bool, 16> told{};
    for (const auto& e : out.events)
        if (e.type == CLAP_EVENT_PARAM_VALUE && e.id < 16) {
            told[e.id] = true;
            EXPECT_EQ(e.value, made->value(e.id)) << "id " << e.id;
        }
    for (std::size_t i = 0; i < told.size(); ++i)
        EXPECT_TRUE(told[i]) << "the host did not hear of parameter " << i << " after the program change";

    // Out-of-range and non-finite values from a host: held to the range, or ignored.
    InputEvents wild;
    wild.value(0, 3, 7.0);
    wild.value(0, 4, -2.0);
    wild.value(0, 5, std::nan(""));
    // Read before the flush, because the NaN sent to id 5 must leave this value as it was.
    const double decay = made->value(5);
    made->flush(wild, out);
    EXPECT_EQ(made->value(3), 1.0);
    EXPECT_EQ(made->value(4), 0.0);
    EXPECT_EQ(made->value(5), decay);
}

TEST_F(ClapParameters, ProgramSetWhileActiveArrivesOnTheMainThread)
{
    made->activate(48000.0, 1, 512);
    // Frame 600 falls in the second block of 512, so the plugin gets the program change at offset
    // 600 - 512 = 88, on the audio thread.
    made->render(leftBurst(1024, 256), 512, {{600, 16, 8.0}});
    // Empties the call log so that the rescan counted below can come only from the main-thread
    // callback. The pending callback request is kept apart from the log and survives this.
    made->host().clearCalls();
    EXPECT_EQ(made->value(16), 8.0) << "get_value answers the program asked for";
    // Does nothing unless the plugin asked for a callback during the render, so this also tests
    // that it did.
    made->runMainThreadCallback();
    EXPECT_EQ(made->value(5), static_cast<double>(tessivane::kFactoryPrograms[8].values[5]));
    EXPECT_EQ(made->host().count(HostCallKind::paramsRescan), 1u) << "the host hears that every value changed";
    // Program 8 (Stadium) is heard from then on: from a cleared history, exactly as an
    // instance that had it from the start.
    made->reset();
    const Stereo after = made->render(leftBurst(8192, 256), 512);
    // The reference gets its program before it is activated, so it has no earlier program or sound
    // in its history.
    auto reference = makeInstance(*module);
    InputEvents program;
    program.value(0, 16, 8.0);
    OutputEvents o;
    reference->flush(program, o);
    reference->activate(48000.0, 1, 512);
    const Stereo expected = reference->render(leftBurst(8192, 256), 512);
    EXPECT_LT(firstDifference(after.left, expected.left), 0);
    EXPECT_LT(firstDifference(after.right, expected.right), 0);
    // Two silent outputs would match as well, so the right channel must carry some signal.
    EXPECT_GT(peak(after.right), 0.001);
}

} // namespace
