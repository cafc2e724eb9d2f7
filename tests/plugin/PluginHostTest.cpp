// The built tessivane.so, loaded and driven only through its entry and AEffect record, as a
// host does: what a host sees after the entry, parameter texts, programs, host queries, audio
// routing and the bounds on everything a host can pass in.

#include "host/HostedEffect.h"
#include "host/PluginLibrary.h"
#include "vst2/KernelNameQuery.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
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

// Each test loads the plug-in and plays host to it, comparing the answers and audio with fixed
// tables or with a second effect. The fixture opens the library once for its whole suite and gives
// each test a fresh effect, so edits in one test cannot reach the next. Because a reverb remembers
// its input, audio tests that compare two settings make further effects from the same library
// instead of reusing one. Buffers go through one block-splitting helper that can drive either
// audio call. The module tests stand outside the fixture and open the file themselves. Effects
// must be gone before the library that holds their code is unloaded.
constexpr VstInt32 kParams = 16;
constexpr VstInt32 kPrograms = 16;

// Parameter indices as the host numbers them.
enum : VstInt32 {
    // The order is the contract: each name's value is its position, from 0 up to 15 for pHighGain,
    // which is kParams - 1. The enum is unscoped so that a name can be passed directly as the
    // VstInt32 index of a host call.
    pOutput, pMix, pQuality, pDensity, pPredelay, pDecayTime, pDecayLow, pDecayHigh,
    pLowXOver, pHighXOver, pLowBand, pHighBand, pLowFreq, pLowGain, pHighFreq, pHighGain,
};

// The position is the program number, so an entry that moves makes the bank tests fail even if all
// the names are still there.
const std::array<const char*, kPrograms> kProgramNames{
    "Atomic Club", "Hall", "Long Vocal", "Ambience", "Small Room", "Church", "Medium Concert",
    "Drum Plate", "Stadium", "Large Concert", "NY Plate", "Cathedral", "Medium Room", "Studio A",
    "Dark Chamber", "Vocal Plate"};

// Preset 0 in parameter index order.
const std::array<float, kParams> kAtomicClub{1.0f, 0.3f, 0.25f, 1.0f, 0.2f, 0.2f, 0.3f, 0.3f,
                                             0.5f, 0.6f, 0.0f, 0.0f, 0.4f, 0.6f, 0.7f, 0.45f};

// Stereo buffers for one run through the effect.
struct Stereo {
    // The fill matters for output buffers: a known non-zero content shows whether a call added to
    // it or overwrote it.
    explicit Stereo(std::size_t frames, float fill = 0.0f) : left(frames, fill), right(frames, fill) {}
    std::vector<float> left;
    std::vector<float> right;
};

class Plugin : public ::testing::Test {
protected:
    // A failed open is not reported here. It leaves library null and the reason in loadError, and
    // SetUp then fails each test with that text.
    static void SetUpTestSuite() { library = PluginLibrary::open(TESSIVANE_PLUGIN_PATH, loadError); }
    static void TearDownTestSuite() { library.reset(); }

    void SetUp() override
    {
        // These must be ASSERTs: a fatal failure in SetUp makes gtest skip the test body, which
        // would otherwise use a null library or host.
        ASSERT_TRUE(library) << loadError;
        host = std::make_unique<HostedEffect>(*library);
        ASSERT_TRUE(host->loaded());
    }
    // The effect is released after each test, and so before TearDownTestSuite drops the library
    // whose code it runs.
    void TearDown() override { host.reset(); }

    // Runs `in` through the effect in blocks of `block` frames.
    static Stereo run(HostedEffect& effect, const Stereo& in, std::size_t block, bool replacing = true,
                      float outputFill = 0.0f)
    {
        // outputFill stands for whatever a host left in its buffer. processReplacing must leave no
        // trace of it, and process must add to it.
        Stereo out(in.left.size(), outputFill);
        for (std::size_t start = 0; start < in.left.size(); start += block) {
            // The last block is cut to what is left: 3000 frames in blocks of 256 make eleven full
            // blocks and one of 184.
            const auto frames = static_cast<VstInt32>(std::min(block, in.left.size() - start));
            // The audio calls take plain float pointers, hence the const_cast. Callers run the
            // same input through several effects, so the comparisons rely on the plug-in leaving
            // its input as it was.
            float* inputs[2] = {const_cast<float*>(in.left.data() + start), const_cast<float*>(in.right.data() + start)};
            float* outputs[2] = {out.left.data() + start, out.right.data() + start};
            if (replacing)
                effect.processReplacing(inputs, outputs, frames);
            else
                effect.process(inputs, outputs, frames);
        }
        return out;
    }

    static Stereo impulse(std::size_t frames)
    {
        Stereo in(frames);
        // Only the left channel gets the impulse, so any sound on the right has come through the
        // reverb. At least one frame is needed.
        in.left[0] = 1.0f;
        return in;
    }

    // Deterministic noise, so two effects given the same input can be compared sample by sample.
    static Stereo noise(std::size_t frames)
    {
        Stereo in(frames);
        unsigned state = 12345;
        for (std::size_t i = 0; i < frames; ++i) {
            // The unsigned state wraps by design. Dropping the low 8 bits leaves 24, which a float
            // holds exactly, and dividing by 2^24 and subtracting 0.5 puts samples in -0.5 up to
            // but not including 0.5: a shifted state of 8388608 gives 0. Left and right take
            // alternate draws, so the channels differ.
            state = state * 1664525u + 1013904223u;
            in.left[i] = static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
            state = state * 1664525u + 1013904223u;
            in.right[i] = static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
        }
        return in;
    }

    // These are static because the suite hooks run without a test object, and inline so that they
    // need no definition outside the class. The effect below belongs to one test only.
    static inline std::unique_ptr<PluginLibrary> library;
    static inline std::string loadError;
    std::unique_ptr<HostedEffect> host;
};

// ---- The module ------------------------------------------------------------------------------

TEST(PluginModule, ExportsExactlyMainAndVSTPluginMain)
{
    // nm lists only the dynamic symbols that the module itself defines, so its imports do not
    // count. The quotes keep a path with spaces in one piece for the shell.
    const std::string command = std::string("nm -D --defined-only '") + TESSIVANE_PLUGIN_PATH + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> symbols;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        // "<address> <type> <name>"
        char address[64], type[8], name[400];
        // Each width is one less than its buffer, leaving room for the terminator. Lines without
        // all three fields are passed over.
        if (std::sscanf(line, "%63s %7s %399s", address, type, name) == 3)
            symbols.insert(name);
    }
    // A non-zero status means that nm failed or could not be run. Checking it first keeps that
    // from looking like a module with the wrong exports.
    ASSERT_EQ(pclose(pipe), 0) << command;
    EXPECT_EQ(symbols, (std::set<std::string>{"VSTPluginMain", "main"}));
}

TEST(PluginModule, BothEntriesMakeIndependentEffects)
{
    // RTLD_LOCAL keeps the module's symbols out of the global scope, so the RTLD_DEFAULT lookup
    // below finds the program's own main. RTLD_NOW makes an unresolved symbol fail here and not at
    // some later call.
    void* handle = dlopen(TESSIVANE_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto* pluginMain = reinterpret_cast<VstPluginMainProc>(dlsym(handle, "VSTPluginMain"));
    auto* legacyMain = reinterpret_cast<VstPluginMainProc>(dlsym(handle, "main"));
    ASSERT_NE(pluginMain, nullptr);
    ASSERT_NE(legacyMain, nullptr);
    // This test program exports its own main (ENABLE_EXPORTS, as a host linked -rdynamic does):
    // the module's main must still be its own, and calling it must not reach the program's.
    EXPECT_NE(reinterpret_cast<void*>(legacyMain), dlsym(RTLD_DEFAULT, "main"));
    // dladdr names the loaded object that contains an address, which proves that this main lies in
    // the module and not merely that it differs from the program's.
    Dl_info where{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(legacyMain), &where), 0);
    EXPECT_STREQ(where.dli_fname, TESSIVANE_PLUGIN_PATH);
    // The lambda captures nothing, so it converts to the plain function pointer the entry takes.
    // It answers only the version query and gives 0 to everything else.
    auto versionHost = [](AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) -> VstIntPtr {
        return opcode == audioMasterVersion ? 2400 : 0;
    };
    AEffect* a = pluginMain(versionHost);
    AEffect* b = legacyMain(versionHost);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_NE(a->object, b->object);
    // An edit through one effect must not show in the other: b still reads 0.3, the Mix of Atomic
    // Club.
    a->setParameter(a, pMix, 0.9f);
    EXPECT_EQ(b->getParameter(b, pMix), 0.3f);
    // Both effects are closed while the module is still loaded, since the dispatcher is code
    // inside it. Neither pointer is used after its close.
    EXPECT_EQ(a->dispatcher(a, effClose, 0, 0, nullptr, 0.0f), 1);
    EXPECT_EQ(b->dispatcher(b, effClose, 0, 0, nullptr, 0.0f), 1);
    EXPECT_EQ(pluginMain(nullptr), nullptr); // no host callback at all
    dlclose(handle);
}

TEST(PluginModule, RefusesAHostThatAnswersZeroToTheVersion)
{
    std::string error;
    auto library = PluginLibrary::open(TESSIVANE_PLUGIN_PATH, error);
    ASSERT_TRUE(library) << error;
    HostSettings settings;
    // A version answer of 0 is the refusal case: the entry must give back no effect and ask the
    // host nothing more.
    settings.versionAnswer = 0;
    HostedEffect refused(*library, settings);
    EXPECT_EQ(refused.effect(), nullptr);
    const std::vector<HostCall> calls = refused.calls();
    ASSERT_EQ(calls.size(), 1u) << "the version query is the only call before refusing";
    EXPECT_EQ(calls[0].opcode, audioMasterVersion);
    EXPECT_FALSE(calls[0].withEffect);
}

// ---- What a host sees after the entry --------------------------------------------------------

TEST_F(Plugin, RecordAfterTheEntry)
{
    // The record is read directly, not through helper calls, because a host reads these fields
    // itself.
    const AEffect* e = host->effect();
    EXPECT_EQ(e->magic, kEffectMagic);
    EXPECT_EQ(e->numPrograms, 16);
    EXPECT_EQ(e->numParams, 16);
    EXPECT_EQ(e->numInputs, 2);
    EXPECT_EQ(e->numOutputs, 2);
#if TESSIVANE_PLUGIN_HAS_EDITOR
    // An editor, mono-capable and replacing; sound in stop (a reverb tail).
    EXPECT_EQ(e->flags, effFlagsHasEditor | effFlagsCanMono | effFlagsCanReplacing);
    // The literal pins the numeric value too: 0x01 + 0x08 + 0x10 = 0x19. A wrong flag constant in
    // the header would satisfy the line above but not this one.
    EXPECT_EQ(e->flags, 0x19);
#else
    // Built without the editor toolkit: the same, without an editor.
    EXPECT_EQ(e->flags, effFlagsCanMono | effFlagsCanReplacing);
    EXPECT_EQ(e->flags, 0x18);
#endif

    EXPECT_EQ(e->uniqueID, 0x5453564E); // 'TSVN', first character in the top byte
    EXPECT_EQ(e->version, 1);
    EXPECT_EQ(e->initialDelay, 0);
    EXPECT_EQ(e->realQualities, 0);
    EXPECT_EQ(e->offQualities, 0);
    EXPECT_EQ(e->ioRatio, 1.0f);
    EXPECT_NE(e->object, nullptr);
    EXPECT_EQ(e->user, nullptr);
    EXPECT_EQ(e->resvd1, 0);
    EXPECT_EQ(e->resvd2, 0);
    EXPECT_NE(e->dispatcher, nullptr);
    EXPECT_NE(e->setParameter, nullptr);
    EXPECT_NE(e->getParameter, nullptr);
    EXPECT_NE(e->process, nullptr);
    EXPECT_NE(e->processReplacing, nullptr);
    // The two audio calls do different things, adding and overwriting, so one function must not
    // serve both pointers.
    EXPECT_NE(e->process, e->processReplacing);
    for (char c : e->future)
        EXPECT_EQ(c, 0);
    // The entry asked for the version first and with no effect.
    const std::vector<HostCall> calls = host->calls();
    // An ASSERT, because the next lines read the first element.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].opcode, audioMasterVersion);
    EXPECT_FALSE(calls[0].withEffect);
}

TEST_F(Plugin, NamesCategoryAndVersions)
{
    EXPECT_EQ(host->effectName(), "Tessivane");
    EXPECT_EQ(host->vendorString(), "Brassmarrow");
    EXPECT_EQ(host->productString(), "Tessivane");
    EXPECT_EQ(host->vendorVersion(), 1);
    EXPECT_EQ(host->plugCategory(), kPlugCategRoomFx);
    EXPECT_EQ(host->vstVersion(), 2200);
    // Starting from null shows that the plug-in offers no chunk: it answers 0 and leaves the
    // pointer alone.
    void* chunk = nullptr;
    EXPECT_EQ(host->dispatch(effGetChunk, 0, 0, &chunk), 0);
    EXPECT_EQ(chunk, nullptr);
    EXPECT_EQ(host->dispatch(effSetBypass, 0, 1), 0);
    EXPECT_EQ(host->dispatch(effGetNumProgramCategories), 1);
    EXPECT_EQ(host->dispatch(effString2Parameter, 0, 0, const_cast<char*>("0.5")), 0);
    // Index 15 is the last parameter and 16 is already outside the table, so this pins that the
    // answer does not depend on the index.
    for (VstInt32 index : {0, 15, 16})
        EXPECT_TRUE(host->canBeAutomated(index)) << index;
}

// Our kernel-name query names the path that runs: the one TESSIVANE_SIMD names when every
// processor has it, else one of the block kernel paths. ctest runs this once more with the
// reference path named.
TEST_F(Plugin, KernelNameQueryNamesThePathThatRuns)
{
    char name[kKernelNameBytes];
    // With no zero byte in the buffer beforehand, a terminator found later must have been written
    // by the plug-in. The ASSERT on it also guards the string built from name, which would
    // otherwise read past the end.
    std::fill(std::begin(name), std::end(name), '\x7f');
    ASSERT_EQ(host->dispatch(effVendorSpecific, kKernelNameIndex, kKernelNameValue, name), 1);
    ASSERT_NE(std::find(std::begin(name), std::end(name), '\0'), std::end(name));
    const std::string answer = name;
    const char* named = std::getenv("TESSIVANE_SIMD");
    // Only these two names are demanded back. Another value may ask for a path this processor
    // lacks, so then, as when the variable is unset, any of the block path names will do.
    if (named && (std::string(named) == "reference" || std::string(named) == "generic")) {
        EXPECT_EQ(answer, named);
    } else {
        EXPECT_TRUE(answer == "generic" || answer == "avx2" || answer == "avx512") << answer;
    }
    // Another value, or no buffer, is not the query.
    EXPECT_EQ(host->dispatch(effVendorSpecific, kKernelNameIndex, kKernelNameValue + 1, name), 0);
    EXPECT_EQ(host->dispatch(effVendorSpecific, kKernelNameIndex, kKernelNameValue, nullptr), 0);
}

TEST_F(Plugin, CanDoAnswersOnlyTheTwoRoutingsAndNeverNo)
{
    struct Case { const char* text; VstIntPtr answer; };
    // The near misses check that the whole text is compared: "plugAs" is only a prefix of a known
    // text and "plugAsSendX" has one letter too many. In VST 2, 0 means "don't know", while a firm
    // no would be -1.
    for (const Case& c : {Case{"plugAsChannelInsert", 1}, Case{"plugAsSend", 1}, Case{"receiveVstEvents", 0},
                          Case{"bypass", 0}, Case{"", 0}, Case{"plugAsSendX", 0}, Case{"plugAs", 0},
                          Case{"hasCockosExtensions", 0}})
        EXPECT_EQ(host->canDo(c.text), c.answer) << c.text;
}

TEST_F(Plugin, PinPropertiesWriteOnlyLabelAndFlags)
{
    struct Case { bool input; VstInt32 index; const char* label; };
    for (const Case& c : {Case{true, 0, "Left In"}, Case{true, 1, "Right In"}, Case{false, 0, "Left Out"},
                          Case{false, 1, "Right Out"}}) {
        VstPinProperties pin;
        // The pattern makes untouched fields visible: an int never written still reads 0x5a5a5a5a.
        // It also shows that flags is assigned outright, since OR-ing bits into the pattern would
        // leave the rest of it behind.
        std::memset(&pin, 0x5a, sizeof pin);
        ASSERT_TRUE(c.input ? host->inputProperties(c.index, pin) : host->outputProperties(c.index, pin)) << c.label;
        EXPECT_STREQ(pin.label, c.label);
        EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
        EXPECT_EQ(pin.arrangementType, 0x5a5a5a5a) << c.label;
        for (char ch : pin.shortLabel)
            EXPECT_EQ(ch, 0x5a) << c.label;
    }
    // 2 is the first index past the stereo pair, and -1 catches a check that looks only at the
    // upper end. A refused query must leave the struct as it was.
    for (VstInt32 index : {2, -1, 1000}) {
        VstPinProperties pin;
        std::memset(&pin, 0x5a, sizeof pin);
        EXPECT_FALSE(host->inputProperties(index, pin)) << index;
        EXPECT_FALSE(host->outputProperties(index, pin)) << index;
        EXPECT_EQ(pin.label[0], 0x5a) << index;
        EXPECT_EQ(pin.flags, 0x5a5a5a5a) << index;
    }
}

// ---- Parameters ------------------------------------------------------------------------------

TEST_F(Plugin, ParameterNamesAndLabelsAreExact)
{
    // The spaces are part of the expected text, and the comparison does not trim them. Among the
    // labels, the two decay factors have an empty one while the band switches have a single space.
    const std::array<const char*, kParams> names{
        " Output ", "   Mix   ", "Quality", " Density ", " Predelay ", "Decay Time", "Decay Low", "Decay High",
        "Low XOver", "High XOver", " Low Band ", " High Band ", "Low Freq", "Low Gain", "High Freq", "High Gain"};
    const std::array<const char*, kParams> labels{
        "   dB   ", "  % Wet ", "   %   ", "   %   ", "   ms  ", "   ms  ", "", "",
        "   Hz   ", "   Hz   ", " ", " ", "   Hz   ", "   dB   ", "   Hz   ", "   dB   "};
    for (VstInt32 i = 0; i < kParams; ++i) {
        EXPECT_EQ(host->parameterName(i), names[static_cast<std::size_t>(i)]) << "parameter " << i;
        EXPECT_EQ(host->parameterLabel(i), labels[static_cast<std::size_t>(i)]) << "parameter " << i;
    }
}

TEST_F(Plugin, DisplayTexts)
{
    // Values 0, 0.29, 0.5, 1 and 1.5 (outside 0..1: stored and mapped without clamping).
    const std::array<float, 5> values{0.0f, 0.29f, 0.5f, 1.0f, 1.5f};
    // Columns follow the order of values. Some rows are linear, such as Output, -24 + 24v. The
    // times and frequencies fit low + (high - low) x (10^v - 1) / 9: Predelay at 0.5 gives 160 x
    // 2.16228 / 9 = 38.44049. Whole-number texts are cut, not rounded: Low XOver at 0.5 is 796.73
    // and shows 796, and 0.29 as a float lies just below 0.29, so Mix shows 28.
    const std::array<std::array<const char*, 5>, kParams> expected{{
        {"-24.0", "-17.0", "-12.0", "0.0", "12.0"},
        {"      0", "     28", "     50", "    100", "    150"},
        {"     50", "     78", "    100", "    150", "    200"},
        {"      0", "     28", "     50", "    100", "    150"},
        {"0.000000", "16.88613", "38.44049", "160.0000", "544.4049"},
        {"50.00000", "1100.106", "2440.518", "10000.00", "33905.18"},
        {"0.100000", "0.651000", "1.050000", "2.000000", "2.950000"},
        {"0.100000", "0.651000", "1.050000", "2.000000", "2.950000"},
        {"    100", "    406", "    796", "   2999", "   9967"},
        {"   1000", "   2477", "   4363", "  14999", "  48635"},
        {"Off", "Off", "Off", "On", "On"},
        {"Off", "Off", "Off", "On", "On"},
        {"     10", "    167", "    367", "   1499", "   5079"},
        {"-24.0", "-13.6", "-6.0", "12.0", "30.0"},
        {"   1000", "   3110", "   5805", "  20999", "  69050"},
        {"-24.0", "-13.6", "-6.0", "12.0", "30.0"},
    }};
    for (VstInt32 i = 0; i < kParams; ++i) {
        for (std::size_t k = 0; k < values.size(); ++k) {
            host->setParameter(i, values[k]);
            EXPECT_EQ(host->getParameter(i), values[k]) << "parameter " << i << " at " << values[k];
            EXPECT_EQ(host->parameterDisplay(i), expected[static_cast<std::size_t>(i)][k])
                << "parameter " << i << " at " << values[k];
        }
    }
    // Quality 0.25 shows 75; a switch just above 0.5 is on.
    host->setParameter(pQuality, 0.25f);
    EXPECT_EQ(host->parameterDisplay(pQuality), "     75");
    // The table above shows Off at exactly 0.5, so together they place the switch point: on means
    // strictly greater than one half.
    host->setParameter(pHighBand, 0.5000001f);
    EXPECT_EQ(host->parameterDisplay(pHighBand), "On");
}

TEST_F(Plugin, EveryTextIsBoundedAndTerminated)
{
    // Extreme values make the longest numbers; each text must end within its bound.
    for (float v : {3.0e38f, -3.0e38f, 1.0e7f, -1.0e7f, NAN, INFINITY}) {
        for (VstInt32 i = 0; i < kParams; ++i) {
            host->setParameter(i, v);
            for (VstInt32 opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay}) {
                const HostText t = host->dispatchText(opcode, i, 64);
                EXPECT_TRUE(t.terminated) << "opcode " << opcode << " parameter " << i << " at " << v;
                // Fewer than 24 characters means that text and terminator together fit in 24
                // bytes. The 64 passed above is larger, so a text that runs past its bound can be
                // seen.
                EXPECT_LT(t.text.size(), 24u) << "opcode " << opcode << " parameter " << i << " at " << v;
            }
        }
    }
    struct Case { VstInt32 opcode; std::size_t bound; };
    for (const Case& c : {Case{effGetProgramName, 24}, Case{effGetEffectName, 32}, Case{effGetVendorString, 64},
                          Case{effGetProductString, 64}}) {
        const HostText t = host->dispatchText(c.opcode, 0, 256);
        EXPECT_TRUE(t.terminated) << "opcode " << c.opcode;
        EXPECT_LT(t.text.size(), c.bound) << "opcode " << c.opcode;
    }
}

TEST_F(Plugin, IndexOutsideTheTableChangesNothing)
{
    // 16 is the first index past the table, -1 tests the lower end, and 1 << 30 is far enough out
    // to expose an index that is scaled before it is checked.
    for (VstInt32 index : {16, 17, -1, 1 << 30}) {
        host->setParameter(index, 0.9f);
        EXPECT_EQ(host->getParameter(index), 0.0f) << index;
        for (VstInt32 opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay}) {
            const HostText t = host->dispatchText(opcode, index, 64);
            EXPECT_FALSE(t.terminated) << "opcode " << opcode << " index " << index << " wrote \"" << t.text << "\"";
        }
    }
    for (VstInt32 i = 0; i < kParams; ++i)
        EXPECT_EQ(host->getParameter(i), kAtomicClub[static_cast<std::size_t>(i)]) << "parameter " << i;
}

// ---- Programs --------------------------------------------------------------------------------

TEST_F(Plugin, FreshEffectIsOnAtomicClubWithTheFactoryBank)
{
    EXPECT_EQ(host->program(), 0);
    EXPECT_EQ(host->programName(), "Atomic Club");
    for (VstInt32 i = 0; i < kParams; ++i)
        EXPECT_EQ(host->getParameter(i), kAtomicClub[static_cast<std::size_t>(i)]) << "parameter " << i;
    for (VstInt32 p = 0; p < kPrograms; ++p)
        EXPECT_EQ(host->programNameIndexed(p), std::optional<std::string>(kProgramNames[static_cast<std::size_t>(p)]))
            << "program " << p;
    // Preset 1 through the host's eyes: Output 0 dB, Mix 30, Decay Low/High 0.67, Low Gain -3.8,
    // High Gain -16.8, both splits off.
    host->selectProgram(1);
    EXPECT_EQ(host->programName(), "Hall");
    EXPECT_EQ(host->parameterDisplay(pOutput), "0.0");
    EXPECT_EQ(host->parameterDisplay(pMix), "     30");
    // With the range of 0.1 to 2.0 seen in DisplayTexts, a stored 0.3 shows as 0.1 + 1.9 x 0.3 =
    // 0.67.
    EXPECT_EQ(host->parameterDisplay(pDecayLow), "0.670000");
    EXPECT_EQ(host->parameterDisplay(pDecayHigh), "0.670000");
    EXPECT_EQ(host->parameterDisplay(pLowGain), "-3.8");
    EXPECT_EQ(host->parameterDisplay(pHighGain), "-16.8");
    EXPECT_EQ(host->parameterDisplay(pLowBand), "Off");
    EXPECT_EQ(host->parameterDisplay(pHighBand), "Off");
}

TEST_F(Plugin, EditsAreKeptAcrossProgramSwitches)
{
    host->setProgram(2);
    EXPECT_EQ(host->getParameter(pMix), 0.3f);
    host->setParameter(pMix, 0.5f);
    host->setProgram(5);
    EXPECT_EQ(host->getParameter(pMix), 0.3f);
    // Programs 2 and 5 have the same Mix, so Mix alone cannot prove that the switch loaded other
    // values. High Freq differs, 0.32 against 0.75, and does.
    EXPECT_EQ(host->getParameter(pHighFreq), 0.32f);
    host->setProgram(2);
    EXPECT_EQ(host->getParameter(pMix), 0.5f);
    EXPECT_EQ(host->getParameter(pHighFreq), 0.75f);
}

TEST_F(Plugin, InitNameIsNumberedOnlyForTheCurrentProgram)
{
    host->setProgram(7);
    host->setProgramName("Init");
    // The number is the program index plus one, so program 7 shows 8. It is added only when the
    // current name is read: the stored name, seen through the indexed query, stays "Init". "Init2"
    // shows that only the exact name is numbered.
    EXPECT_EQ(host->programName(), "Init 8");
    EXPECT_EQ(host->programNameIndexed(7), std::optional<std::string>("Init"));
    host->setProgramName("Init2");
    EXPECT_EQ(host->programName(), "Init2");
}

TEST_F(Plugin, LongProgramNamesKeepTheirFirst23Characters)
{
    const std::string longName = "A program name far longer than any host buffer of twenty-four";
    host->setProgram(3);
    host->setProgramName(longName);
    // 23 characters and the terminator fill the 24 bytes of a program name.
    EXPECT_EQ(host->programName(), longName.substr(0, 23));
    EXPECT_EQ(host->programNameIndexed(3), std::optional<std::string>(longName.substr(0, 23)));
    EXPECT_EQ(host->programNameIndexed(4), std::optional<std::string>("Small Room"));
    // Exactly 23 characters is the longest name that must survive whole.
    host->setProgramName(std::string(23, 'x'));
    EXPECT_EQ(host->programName(), std::string(23, 'x'));
}

TEST_F(Plugin, ProgramNumbersOutsideTheBankAreRefused)
{
    // Starting from program 4 separates a refusal from a fall back to 0. Numbers such as 16 and
    // -16 would land on program 0 if they were wrapped instead of refused.
    host->setProgram(4);
    for (VstInt32 program : {16, 17, -1, -16, 1 << 30}) {
        host->setProgram(program);
        EXPECT_EQ(host->program(), 4) << program;
        EXPECT_EQ(host->programNameIndexed(program), std::nullopt) << program;
        const HostText t = host->dispatchText(effGetProgramNameIndexed, program, 64);
        EXPECT_EQ(t.answer, 0) << program;
        EXPECT_FALSE(t.terminated) << program << " wrote \"" << t.text << "\"";
        EXPECT_EQ(host->copyProgram(program), 0) << program;
    }
    for (VstInt32 p = 0; p < kPrograms; ++p)
        EXPECT_EQ(host->programNameIndexed(p), std::optional<std::string>(kProgramNames[static_cast<std::size_t>(p)]));
}

TEST_F(Plugin, CopyProgram)
{
    host->setProgram(2);
    host->setParameter(pDecayTime, 0.9f);
    host->setProgramName("Edited");
    // Onto itself: unchanged, true.
    EXPECT_EQ(host->copyProgram(2), 1);
    EXPECT_EQ(host->programName(), "Edited");
    EXPECT_EQ(host->getParameter(pDecayTime), 0.9f);
    // Onto another program: values and name.
    EXPECT_EQ(host->copyProgram(9), 1);
    host->setProgram(9);
    EXPECT_EQ(host->programName(), "Edited");
    EXPECT_EQ(host->getParameter(pDecayTime), 0.9f);
    EXPECT_EQ(host->getParameter(pHighFreq), 0.75f); // Long Vocal's, not Large Concert's 0.65
    // Programs not named stay as they were.
    EXPECT_EQ(host->programNameIndexed(8), std::optional<std::string>("Stadium"));
}

// ---- Tail size -------------------------------------------------------------------------------

TEST_F(Plugin, TailSize)
{
    // Predelay at 0.2 is 10.398 ms and Decay Time at 0.2 is 696.632 ms. Both decay factors are
    // 0.67, below 1, and so do not count. 10.398 + 1.4 x 696.632 = 985.683 ms, times 44.1 frames
    // per ms is 43468.6, rounded up to 43469.
    EXPECT_EQ(host->tailSize(), 43469); // Atomic Club at 44100 Hz
    host->setParameter(pPredelay, 0.0f);
    host->setParameter(pDecayTime, 0.0f);
    EXPECT_EQ(host->tailSize(), 3088); // 1.4 x 50 ms; 0.001 as a float rounds up
    // 0.1 + 1.9 x 0.47368 = 0.999992, as close under 1 as makes a useful test of that limit.
    host->setParameter(pDecayLow, 0.47368f); // a factor just below 1 does not lengthen
    EXPECT_EQ(host->tailSize(), 3088);
    for (VstInt32 i : {pPredelay, pDecayTime, pDecayLow, pDecayHigh})
        host->setParameter(i, 1.0f);
    EXPECT_EQ(host->tailSize(), 1241857); // (160 + 1.4 x 10000 x 2) ms
    host->setParameter(pDecayLow, 0.0f);
    EXPECT_EQ(host->tailSize(), 1241857); // the larger factor counts
    // The new rate counts at once in the tail size, with no suspend and resume. Decay Low at 0 and
    // Decay High at 0.3 give factors of 0.1 and 0.67, so neither lengthens the tail.
    host->setSampleRate(48000.0f);
    host->setParameter(pDecayHigh, 0.3f);
    host->setParameter(pDecayTime, 0.0f);
    host->setParameter(pPredelay, 0.0f);
    EXPECT_EQ(host->tailSize(), 3361); // ceil(70 ms x 48.000002)
    host->setParameter(pDecayTime, 3.0e38f); // held at the largest answer, not converted out of range
    EXPECT_EQ(host->tailSize(), 2147483647);
    host->setParameter(pDecayTime, -1.0e30f);
    host->setParameter(pPredelay, -1.0e30f);
    // The lower end is held as well: values far below the range give 0, never a negative size.
    EXPECT_EQ(host->tailSize(), 0);
}

// ---- Audio -----------------------------------------------------------------------------------

TEST_F(Plugin, DryAndWetGainsOfOutputAndMix)
{
    constexpr std::size_t kFrames = 8192;
    const Stereo in = impulse(kFrames);
    // Mix 1: no dry signal, wet gain 0.5. Atomic Club's Mix 0.3: dry 0.7, wet 0.15.
    HostedEffect wetOnly(*library);
    wetOnly.setParameter(pMix, 1.0f);
    const Stereo wet = run(wetOnly, in, 512);
    const Stereo mixed = run(*host, in, 512);
    // At frame 0 the reverb has not sounded yet, so the left output is the dry gain alone, 1 -
    // 0.3, at an Output of 0 dB.
    EXPECT_FLOAT_EQ(mixed.left[0], 0.7f);
    EXPECT_EQ(mixed.right[0], 0.0f);
    double wetEnergy = 0.0;
    for (std::size_t i = 0; i < kFrames; ++i) {
        const float dryPart = 0.7f * in.left[i];
        // The wet-only run already carries the wet gain of 0.5, so scaling it to the 0.15 of Mix
        // 0.3 takes 0.15 / 0.5 = 0.3.
        EXPECT_NEAR(mixed.left[i] - dryPart, 0.3f * wet.left[i], 1e-6f) << "frame " << i;
        EXPECT_NEAR(mixed.right[i], 0.3f * wet.right[i], 1e-6f) << "frame " << i;
        wetEnergy += double(wet.left[i]) * wet.left[i] + double(wet.right[i]) * wet.right[i];
    }
    EXPECT_GT(wetEnergy, 1e-4) << "the impulse must ring in the reverb";
    EXPECT_EQ(wet.left[0], 0.0f) << "Mix 1 passes no dry signal";
    // Output 0 (-24 dB) scales dry and wet alike by 10^-1.2.
    HostedEffect quiet(*library);
    quiet.setParameter(pOutput, 0.0f);
    const Stereo soft = run(quiet, in, 512);
    const float g = static_cast<float>(std::pow(10.0, -1.2));
    for (std::size_t i = 0; i < kFrames; i += 7)
        EXPECT_NEAR(soft.left[i], g * mixed.left[i], 1e-6f) << "frame " << i;
}

TEST_F(Plugin, ProcessAddsAndProcessReplacingOverwrites)
{
    const Stereo in = noise(3000);
    HostedEffect accumulating(*library);
    // The fills differ on purpose. If processReplacing added to its buffer, the 5.0 would remain
    // in replaced and the sums below would be far off. A second effect is needed because this run
    // leaves a tail in the first.
    const Stereo replaced = run(*host, in, 256, true, 5.0f);
    const Stereo added = run(accumulating, in, 256, false, 0.25f);
    for (std::size_t i = 0; i < in.left.size(); ++i) {
        ASSERT_NEAR(added.left[i], 0.25f + replaced.left[i], 1e-5f) << "frame " << i;
        ASSERT_NEAR(added.right[i], 0.25f + replaced.right[i], 1e-5f) << "frame " << i;
    }
}

TEST_F(Plugin, BandSwitchChangesTheKernelFromTheNextBlock)
{
    constexpr std::size_t kBlock = 4096;
    struct Case { VstInt32 parameter; bool replacing; };
    for (const Case& c : {Case{pLowBand, true}, Case{pHighBand, true}, Case{pLowBand, false}, Case{pHighBand, false}}) {
        HostedEffect reference(*library);
        HostedEffect switched(*library);
        const Stereo in = noise(kBlock);
        const Stereo a1 = run(reference, in, kBlock, c.replacing);
        const Stereo b1 = run(switched, in, kBlock, c.replacing);
        // With equal settings the two effects must match exactly. Without this check, the
        // difference after the switch could come from something else.
        EXPECT_EQ(a1.left, b1.left);
        // The switch is set between two blocks with no suspend, so the next call alone must pick
        // it up. The cases try both bands through both audio calls.
        switched.setParameter(c.parameter, 1.0f);
        const Stereo a2 = run(reference, in, kBlock, c.replacing);
        const Stereo b2 = run(switched, in, kBlock, c.replacing);
        EXPECT_NE(a2.left, b2.left) << "parameter " << c.parameter << (c.replacing ? " replacing" : " accumulating");
        EXPECT_NE(a2.right, b2.right) << "parameter " << c.parameter << (c.replacing ? " replacing" : " accumulating");
    }
}

TEST_F(Plugin, BandValuesOfExactlyHalfUseTheOneBandKernel)
{
    HostedEffect halves(*library);
    halves.setParameter(pLowBand, 0.5f);
    halves.setParameter(pHighBand, 0.5f);
    const Stereo in = noise(6000);
    const Stereo off = run(*host, in, 1000);
    const Stereo half = run(halves, in, 1000);
    // Exact equality, with no tolerance: a value of one half must take the same path as 0, not
    // merely sound alike.
    EXPECT_EQ(off.left, half.left);
    EXPECT_EQ(off.right, half.right);
}

// First frame at which |x| exceeds a small threshold.
std::size_t onset(const std::vector<float>& x)
{
    for (std::size_t i = 0; i < x.size(); ++i)
        if (std::fabs(x[i]) > 1e-6f)
            return i;
    // The length stands for "never sounded". The caller's check that the onset lies below kFrames
    // rejects it.
    return x.size();
}

TEST_F(Plugin, ResumeAfterSampleRateRunsTheEngineAtTheNewRate)
{
    // Mix 1 leaves only the wet signal; its first sound comes after the predelay (160 ms here)
    // and the diffusion, all set in milliseconds, so the onset in frames scales with the rate.
    constexpr std::size_t kFrames = 20000;
    auto firstWet = [this](float rate) {
        HostedEffect effect(*library);
        // At 44100 nothing is set, so that run also depends on a new effect starting at this rate.
        // For another rate, the change is made while suspended and the resume puts it into use.
        if (rate != 44100.0f) {
            effect.mainsChanged(false);
            effect.setSampleRate(rate);
            effect.mainsChanged(true);
        }
        effect.setParameter(pMix, 1.0f);
        effect.setParameter(pPredelay, 1.0f);
        return onset(run(effect, impulse(kFrames), 512).left);
    };
    const std::size_t at44 = firstWet(44100.0f);
    const std::size_t at48 = firstWet(48000.0f);
    // 160 ms at 44100 Hz is 7056 frames, so an earlier onset would mean that the predelay was not
    // applied.
    ASSERT_GT(at44, 7056u) << "wet signal before the predelay";
    ASSERT_LT(at48, kFrames);
    EXPECT_NEAR(double(at48) / double(at44), 48000.0 / 44100.0, 0.002) << at44 << " vs " << at48;
}

TEST_F(Plugin, SuspendAndResumeClearTheHistory)
{
    // The output is dropped: this run only fills the reverb with sound that the suspend and resume
    // must clear.
    run(*host, noise(5000), 500);
    host->mainsChanged(false);
    host->mainsChanged(true);
    const Stereo after = run(*host, Stereo(20000), 500);
    // The input is silent, so whatever is heard here is left-over history. A largest and a
    // smallest sample of exactly 0 together mean that every left sample is 0.
    EXPECT_EQ(*std::max_element(after.left.begin(), after.left.end()), 0.0f);
    EXPECT_EQ(*std::min_element(after.left.begin(), after.left.end()), 0.0f);
    EXPECT_EQ(*std::max_element(after.right.begin(), after.right.end()), 0.0f);
}

TEST_F(Plugin, EveryPresetRingsAndStaysFinite)
{
    for (VstInt32 p = 0; p < kPrograms; ++p) {
        // A new effect for each program keeps one preset's tail out of the next one's energy.
        HostedEffect effect(*library);
        effect.selectProgram(p);
        // With no dry signal, the energy summed below can come only from the reverb, not from the
        // impulse passing through.
        effect.setParameter(pMix, 1.0f);
        const Stereo out = run(effect, impulse(22050), 1024);
        double early = 0.0;
        for (std::size_t i = 0; i < out.left.size(); ++i) {
            ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i])) << "program " << p << " frame " << i;
            early += double(out.left[i]) * out.left[i];
        }
        EXPECT_GT(early, 1e-6) << "program " << p;
    }
}

TEST_F(Plugin, ValuesOutsideTheRangeNeverCrash)
{
    const Stereo in = noise(1024);
    // NaN is not in this list: it never equals itself, so the read-back check below would fail
    // even for a value stored correctly.
    for (float v : {-1.0f, 1.5f, 3.0f, -100.0f, 1.0e30f}) {
        for (VstInt32 i = 0; i < kParams; ++i) {
            HostedEffect effect(*library);
            effect.setParameter(i, v);
            EXPECT_EQ(effect.getParameter(i), v) << "parameter " << i;
            run(effect, in, 256);
            run(effect, in, 256, false);
            // The cycle makes the engine start again with the extreme value already stored, a
            // different path from setting it on a running effect.
            effect.mainsChanged(false);
            effect.mainsChanged(true);
            run(effect, in, 256);
            EXPECT_FALSE(effect.parameterDisplay(i).empty()) << "parameter " << i << " at " << v;
            EXPECT_GE(effect.tailSize(), 0) << "parameter " << i << " at " << v;
        }
    }
}

} // namespace
