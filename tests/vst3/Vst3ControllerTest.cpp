// The controller side of the built bundle as hosts use it: the module and its exports, the
// parameters in the user's terms, the program change that switches every value at once and is
// told to the host without a restart inside the call (Ardour would deadlock), the double a
// host set read back, the handler's references, the controller's empty state.

#include "tests/vst3/Vst3TestHost.h"

#include "core/FactoryPrograms.h"
#include "core/ParameterIndex.h"
#include "vst3/PluginIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

namespace {

using namespace vst3test;
namespace ids = tessivane::vst3ids;

// The module is loaded once for the whole suite and each test gets its own plug-in instance from
// its factory, so a value or program set in one test is not seen by the next. The instance also
// supplies the handler, the unit interface and the process call used below.
class Vst3Controller : public ::testing::Test {
protected:
    static void SetUpTestSuite() { module = Vst3Module::open(TESSIVANE_VST3_MODULE, loadError); }
    static void TearDownTestSuite() { module.reset(); }
    void SetUp() override
    {
        // A failed load is asserted here, not in SetUpTestSuite(), so each test fails with the
        // loader's text and its body is skipped.
        ASSERT_TRUE(module) << loadError;
        plugin = std::make_unique<PluginInstance>(module->factory());
        ASSERT_TRUE(plugin->ok());
    }

    double normalised(int index) { return plugin->controller->getParamNormalized(ids::parameterId(index)); }
    std::string text(ParamID id, double value)
    {
        String128 out;
        if (plugin->controller->getParamStringByValue(id, value, out) != kResultOk)
            return "(refused)";
        return ascii(out);
    }
    // The normalised value of a typed text, or NaN when refused.
    double parsed(ParamID id, const std::string& typed)
    {
        std::u16string in = utf16(typed);
        double v = -1.0;
        // NaN equals nothing, itself included, so a refused text fails an EXPECT_EQ against
        // whatever value.
        return plugin->controller->getParamValueByString(id, in.data(), v) == kResultOk ? v : std::nan("");
    }

    static inline std::unique_ptr<Vst3Module> module;
    static inline std::string loadError;
    std::unique_ptr<PluginInstance> plugin;
};

// ---- The module -----------------------------------------------------------------------------

TEST(Vst3Module, TheBundleHoldsOneModuleNamedAfterIt)
{
    const std::filesystem::path so(TESSIVANE_VST3_MODULE);
    EXPECT_EQ(so.filename(), "tessivane.so");
    EXPECT_EQ(so.parent_path().filename().string(), std::string(TESSIVANE_ARCH) + "-linux");
    EXPECT_EQ(so.parent_path().parent_path().filename(), "Contents");
    const std::filesystem::path bundle = so.parent_path().parent_path().parent_path();
    EXPECT_EQ(bundle.filename(), "tessivane.vst3");
    // Some hosts load every .so under their folders.
    int modules = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(bundle))
        modules += entry.path().extension() == ".so";
    EXPECT_EQ(modules, 1);
}

TEST(Vst3Module, ExportsExactlyItsThreeEntryPoints)
{
    const std::string command = std::string("nm -D --defined-only '") + TESSIVANE_VST3_MODULE + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> symbols;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        char address[64], type[8], name[400];
        // Each width is one less than its buffer, which leaves room for the zero. Lines without
        // all three fields are passed over.
        if (std::sscanf(line, "%63s %7s %399s", address, type, name) == 3)
            symbols.insert(name);
    }
    // The exit status of the command is checked before the set, so a missing nm or an unreadable
    // module is reported as such and not as three missing symbols.
    ASSERT_EQ(pclose(pipe), 0) << command;
    EXPECT_EQ(symbols, (std::set<std::string>{"GetPluginFactory", "ModuleEntry", "ModuleExit"}));
}

TEST(Vst3Module, EntryAndExitNestAndTheFactoryStays)
{
    std::string error;
    auto module = Vst3Module::open(TESSIVANE_VST3_MODULE, error);
    ASSERT_TRUE(module) << error;
    // A host that opens the type again, as Qtractor does for each instance.
    EXPECT_TRUE(module->entry()(nullptr));
    auto getFactory = reinterpret_cast<GetFactoryProc>(module->symbol("GetPluginFactory"));
    EXPECT_EQ(getFactory(), module->factory());
    // This undoes only the second entry. The one made by open() still stands, so the factory can
    // be used below.
    EXPECT_TRUE(module->exit()());
    // The factory is never released by some hosts; releasing it changes nothing.
    asUnknown(module->factory())->release();
    PluginInstance p(module->factory());
    EXPECT_TRUE(p.ok());
}

// open() leaves one entry behind. The first exit takes the count from 1 to 0, the second finds
// nothing to undo and is refused, and the last entry brings it back to 1.
TEST(Vst3Module, AnExitWithoutItsEntryIsRefused)
{
    std::string error;
    auto module = Vst3Module::open(TESSIVANE_VST3_MODULE, error);
    ASSERT_TRUE(module) << error;
    EXPECT_TRUE(module->exit()());
    EXPECT_FALSE(module->exit()());
    EXPECT_TRUE(module->entry()(nullptr));  // for the module's own exit at the end
}

// ---- Parameters in the user's terms ----------------------------------------------------------

TEST_F(Vst3Controller, TitlesUnitsAndStepsAreTheUsersOnes)
{
    struct Expected {
        const char* title;
        const char* units;
        int32 steps;
    };
    // Rows stand in parameter order, since the index i is used both here and in the factory
    // program. A step count is the number of states less one: 0 marks a continuous value, 1 a
    // switch, 15 the sixteen programs.
    const Expected table[17] = {
        {"Output", "dB", 0},     {"Mix", "%", 0},          {"Quality", "%", 0},    {"Density", "%", 0},
        {"Predelay", "ms", 0},   {"Decay Time", "ms", 0},  {"Decay Low", "", 0},   {"Decay High", "", 0},
        {"Low XOver", "Hz", 0},  {"High XOver", "Hz", 0},  {"Low Band", "", 1},    {"High Band", "", 1},
        {"Low Freq", "Hz", 0},   {"Low Gain", "dB", 0},    {"High Freq", "Hz", 0}, {"High Gain", "dB", 0},
        {"Program", "", 15},
    };
    for (int32 i = 0; i < 17; ++i) {
        ParameterInfo info{};
        ASSERT_EQ(plugin->controller->getParameterInfo(i, info), kResultOk);
        EXPECT_EQ(ascii(info.title), table[i].title) << i;
        EXPECT_EQ(ascii(info.units), table[i].units) << i;
        EXPECT_EQ(info.stepCount, table[i].steps) << i;
        // The last row is the program choice, which has no entry of its own among a program's
        // values.
        if (i < 16) {
            EXPECT_EQ(info.defaultNormalizedValue, static_cast<double>(tessivane::kFactoryPrograms[0].values[i])) << i;
        }
    }
}

TEST_F(Vst3Controller, TextsAndPlainValuesAreInUnits)
{
    using tessivane::kDecayTime, tessivane::kHighBand, tessivane::kMix, tessivane::kOutput, tessivane::kQuality;
    // The texts follow each range in units: halfway from -24 to 0 dB is -12.0 dB, and Quality
    // starts at 50 %, not at zero.
    EXPECT_EQ(text(ids::parameterId(kOutput), 0.5), "-12.0 dB");
    EXPECT_EQ(text(ids::parameterId(kMix), 0.3), "30 %");
    EXPECT_EQ(text(ids::parameterId(kQuality), 0.0), "50 %");
    EXPECT_EQ(text(ids::parameterId(kDecayTime), 1.0), "10000 ms");
    EXPECT_EQ(text(ids::parameterId(kHighBand), 1.0), "On");
    EXPECT_EQ(text(ids::parameterId(kHighBand), 0.0), "Off");
    // Sixteen programs lie 1/15 apart, so 5/15 is the program with index 5.
    EXPECT_EQ(text(ids::kProgramParameterId, 5.0 / 15.0), "Church");

    // Plain values are what Ardour shows and automates: the range in units.
    IEditController* c = plugin->controller;
    EXPECT_EQ(c->normalizedParamToPlain(ids::parameterId(kOutput), 0.0), -24.0);
    EXPECT_EQ(c->normalizedParamToPlain(ids::parameterId(kOutput), 1.0), 0.0);
    EXPECT_EQ(c->normalizedParamToPlain(ids::parameterId(kMix), 1.0), 100.0);
    EXPECT_EQ(c->normalizedParamToPlain(ids::parameterId(kQuality), 1.0), 150.0);
    // Qtractor selects program p as plainParamToNormalized(p): plain is the program number.
    for (int p = 0; p < 16; ++p) {
        EXPECT_EQ(c->normalizedParamToPlain(ids::kProgramParameterId, p / 15.0), p);
        // Both directions are compared exactly, so p must come back as the same double that p /
        // 15.0 gives.
        EXPECT_EQ(c->plainParamToNormalized(ids::kProgramParameterId, p), p / 15.0);
    }
}

TEST_F(Vst3Controller, TypedTextsBecomeValues)
{
    using tessivane::kHighBand, tessivane::kMix, tessivane::kOutput;
    const ParamID output = ids::parameterId(kOutput);
    // Case, surrounding blanks and a missing unit do not matter: each of these three means (-12 +
    // 24) / 24 = 0.5.
    EXPECT_EQ(parsed(output, "-12 dB"), 0.5);
    EXPECT_EQ(parsed(output, " -12.0"), 0.5);
    EXPECT_EQ(parsed(output, "-12 DB "), 0.5);
    EXPECT_EQ(parsed(output, "-100 dB"), 0.0) << "limited to the range";
    // The result passes through float: 30 % gives the float nearest to 0.3, which as a double
    // differs from 0.3.
    EXPECT_EQ(parsed(ids::parameterId(kMix), "30%"), static_cast<double>(0.3f));
    EXPECT_EQ(parsed(ids::parameterId(kHighBand), "on"), 1.0);
    EXPECT_EQ(parsed(ids::parameterId(kHighBand), "Off"), 0.0);
    EXPECT_EQ(parsed(ids::kProgramParameterId, "church"), 5.0 / 15.0);
    // A bare number is the program's index counted from zero, so 7 gives 7/15.
    EXPECT_EQ(parsed(ids::kProgramParameterId, "7"), 7.0 / 15.0);
    // Another unit, words after the unit and text that only a lenient number reader would take,
    // such as nan, are refused.
    for (const char* wrong : {"", "dB", "-12 ms", "12 dB extra", "nan", "x1"})
        EXPECT_TRUE(std::isnan(parsed(output, wrong))) << '"' << wrong << '"';
    EXPECT_TRUE(std::isnan(parsed(ids::kProgramParameterId, "Nowhere")));
    EXPECT_TRUE(std::isnan(parsed(12345, "1")));

    // A host's text without its zero inside a String128 is refused, not read past.
    char16 unterminated[130];
    std::fill(std::begin(unterminated), std::end(unterminated), u'1');
    // The zero lies at index 129, past the 128 characters of a String128. A reader that ignored
    // the limit would stop there, still inside this array, so its mistake shows as a failed check
    // and not as a stray read.
    unterminated[129] = 0;
    double v = -1.0;
    EXPECT_NE(plugin->controller->getParamValueByString(output, unterminated, v), kResultOk);
    EXPECT_EQ(v, -1.0);
}

TEST_F(Vst3Controller, TheDoubleAHostSetReadsBack)
{
    using tessivane::kDecayTime;
    const ParamID id = ids::parameterId(kDecayTime);
    // This number has more digits than a float holds, so reading it back exactly shows that the
    // double itself was kept.
    ASSERT_EQ(plugin->controller->setParamNormalized(id, 0.123456789), kResultOk);
    EXPECT_EQ(plugin->controller->getParamNormalized(id), 0.123456789);
    // Once something else changed the value, the value it now has.
    plugin->controller->setParamNormalized(ids::kProgramParameterId, 1.0);
    // 1.0 selects program 15, whose decay time replaces the double kept above.
    EXPECT_EQ(plugin->controller->getParamNormalized(id),
              static_cast<double>(tessivane::kFactoryPrograms[15].values[kDecayTime]));
    EXPECT_EQ(plugin->controller->setParamNormalized(12345, 0.5), kInvalidArgument);
}

// ---- Programs ----------------------------------------------------------------------------

TEST_F(Vst3Controller, AProgramSwitchesEveryValueAtOnceAndIsToldWithoutARestartInTheCall)
{
    ASSERT_TRUE(plugin->activate());
    // Cleared so that the loop below sees only what the program change itself caused.
    plugin->handler.calls.clear();
    ASSERT_EQ(plugin->controller->setParamNormalized(ids::kProgramParameterId, 5.0 / 15.0), kResultOk);
    // At once: Qtractor reads every value straight after the call.
    EXPECT_EQ(plugin->controller->getParamNormalized(ids::kProgramParameterId), 5.0 / 15.0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(normalised(i), static_cast<double>(tessivane::kFactoryPrograms[5].values[i])) << i;
    // Ardour selects a preset holding its process lock, which restartComponent takes.
    for (const ComponentHandler::Call& call : plugin->handler.calls)
        EXPECT_NE(call.kind, ComponentHandler::Call::restart) << "restartComponent inside setParamNormalized";

    // The next process call tells the host every new value, once.
    std::vector<float> inL(64), inR(64), outL(64), outR(64);
    ParameterChanges told;
    ASSERT_EQ(plugin->process(inL.data(), inR.data(), outL.data(), outR.data(), 64, nullptr, &told), kResultOk);
    // Keyed by id, so the count of 17 means sixteen values and the program, each present.
    std::map<ParamID, double> reported;
    for (const auto& [id, value] : told.lastValues())
        reported[id] = value;
    ASSERT_EQ(reported.size(), 17u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(reported[ids::parameterId(i)], static_cast<double>(tessivane::kFactoryPrograms[5].values[i])) << i;
    EXPECT_EQ(reported[ids::kProgramParameterId], 5.0 / 15.0);
    // Nothing has changed since the last block, so a second report would be a repeat.
    ParameterChanges again;
    plugin->process(inL.data(), inR.data(), outL.data(), outR.data(), 64, nullptr, &again);
    EXPECT_TRUE(again.queues.empty());

    // The same program again changes nothing and tells nothing.
    plugin->controller->setParamNormalized(ids::kProgramParameterId, 5.0 / 15.0);
    plugin->process(inL.data(), inR.data(), outL.data(), outR.data(), 64, nullptr, &again);
    EXPECT_TRUE(again.queues.empty());
}

TEST_F(Vst3Controller, AProgramSentOnlyToTheProcessorIsSelectedByTheNextMainThreadCall)
{
    ASSERT_TRUE(plugin->activate());
    std::vector<float> inL(64), inR(64), outL(64), outR(64);
    ParameterChanges in;
    in.add(ids::kProgramParameterId, 10, 7.0 / 15.0);
    ASSERT_EQ(plugin->process(inL.data(), inR.data(), outL.data(), outR.data(), 64, &in), kResultOk);
    // The controller already shows the new program here, although its values are not applied yet.
    EXPECT_EQ(plugin->controller->getParamNormalized(ids::kProgramParameterId), 7.0 / 15.0);
    // The audio thread cannot select it; the next value set on the main thread does so first.
    plugin->controller->setParamNormalized(ids::parameterId(tessivane::kMix), 0.5);
    // Order matters: program 7 is applied first and the 0.5 after it. The other way round the
    // program's own mix would overwrite the value just set.
    EXPECT_EQ(normalised(tessivane::kMix), 0.5);
    EXPECT_EQ(normalised(tessivane::kDecayTime), static_cast<double>(tessivane::kFactoryPrograms[7].values[tessivane::kDecayTime]));
    ParameterChanges told;
    plugin->process(inL.data(), inR.data(), outL.data(), outR.data(), 64, nullptr, &told);
    // The program came from the host, yet its values did not, so all 17 are reported.
    EXPECT_EQ(told.lastValues().size(), 17u);

    // The host's own selection with the same value in the queue, as Ardour sends a preset.
    plugin->controller->setParamNormalized(ids::kProgramParameterId, 2.0 / 15.0);
    ParameterChanges echo;
    echo.add(ids::kProgramParameterId, 0, 2.0 / 15.0);
    plugin->process(inL.data(), inR.data(), outL.data(), outR.data(), 64, &echo);
    // The queue named the program that is already selected, so this call must leave program 2 in
    // place. A request for 7 left over from above would show in the decay time.
    plugin->controller->setParamNormalized(ids::parameterId(tessivane::kMix), 0.25);
    EXPECT_EQ(plugin->controller->getParamNormalized(ids::kProgramParameterId), 2.0 / 15.0);
    EXPECT_EQ(normalised(tessivane::kDecayTime), static_cast<double>(tessivane::kFactoryPrograms[2].values[tessivane::kDecayTime]));
}

TEST_F(Vst3Controller, ProgramsAreNamedInTheirList)
{
    for (int32 p = 0; p < 16; ++p) {
        String128 name;
        ASSERT_EQ(plugin->units->getProgramName(ids::kProgramListId, p, name), kResultTrue);
        EXPECT_EQ(ascii(name), tessivane::kFactoryPrograms[static_cast<std::size_t>(p)].name);
    }
}

// ---- The host's handler and the controller's own state -----------------------------------------

TEST_F(Vst3Controller, TheHandlersReferencesAreGivenBack)
{
    ComponentHandler other;
    EXPECT_EQ(plugin->controller->setComponentHandler(other.handler()), kResultOk);
    // One reference is the object's own, the second is the controller's.
    EXPECT_EQ(other.count(), 2);
    EXPECT_EQ(plugin->handler.count(), 1);
    EXPECT_EQ(plugin->controller->setComponentHandler(other.handler()), kResultOk);
    // Setting the same handler again must not add a reference: one is taken and one given back.
    EXPECT_EQ(other.count(), 2);
    plugin->component->terminate();
    EXPECT_EQ(other.count(), 1) << "terminate keeps the host's handler";
    // Set up again after terminate, so that the destruction of the instance is checked with a
    // handler still held.
    plugin->component->initialize(plugin->host.unknown());
    plugin->controller->setComponentHandler(other.handler());
    plugin.reset();
    EXPECT_EQ(other.count(), 1);
}

TEST_F(Vst3Controller, TheControllersOwnStateIsEmptyAndComponentStateAlwaysTaken)
{
    MemoryStream saved;
    EXPECT_EQ(plugin->controller->getState(saved.stream()), kResultOk);
    EXPECT_TRUE(saved.bytes.empty());
    // Five bytes that are no state at all. The calls must still succeed, and the values must stay
    // those of program 0, as the last check shows.
    MemoryStream garbage({1, 2, 3, 4, 5});
    EXPECT_EQ(plugin->controller->setState(garbage.stream()), kResultOk);
    EXPECT_EQ(plugin->controller->setComponentState(garbage.stream()), kResultOk);
    EXPECT_EQ(plugin->controller->setComponentState(nullptr), kResultOk);
    EXPECT_EQ(normalised(tessivane::kMix), static_cast<double>(tessivane::kFactoryPrograms[0].values[tessivane::kMix]));
}

TEST_F(Vst3Controller, KnobModesAreTheThreeOfTheHost)
{
    ASSERT_NE(plugin->controller2, nullptr);
    for (int32 mode : {kCircularMode, kRelativCircularMode, kLinearMode})
        EXPECT_EQ(plugin->controller2->setKnobMode(mode), kResultOk) << mode;
    // 3 is the first number past the three modes.
    EXPECT_EQ(plugin->controller2->setKnobMode(3), kInvalidArgument);
    // The argument 1 asks only whether there is such a window, and the answer is no.
    EXPECT_EQ(plugin->controller2->openHelp(1), kResultFalse);
    EXPECT_EQ(plugin->controller2->openAboutBox(1), kResultFalse);
}

} // namespace
