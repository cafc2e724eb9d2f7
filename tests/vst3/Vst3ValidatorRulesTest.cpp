// The rules Steinberg's validator checks, as a table run against the built bundle through its
// entry points: factory and class info, buses and arrangements, parameter info and
// conversions, units and programs, state transitions, process with 0 frames, odd and large
// blocks, in place, null parameter lists and context, state, initialize and terminate twice.
// Each rule names what fails it.

#include "tests/vst3/Vst3TestHost.h"

#include "vst3/PluginIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>

namespace {

using namespace vst3test;
namespace ids = tessivane::vst3ids;

// Collects what a rule found wrong.
class Findings {
public:
    // Every part is streamed in turn, so a message is pieced together from text and numbers:
    // `fail("a", ": process(", 64, ") answered ", 1)` adds the line "a: process(64) answered 1".
    template <class... Parts>
    void fail(const Parts&... parts)
    {
        std::ostringstream line;
        (line << ... << parts);
        // The line break is added even to an empty message, so `text` is empty exactly when
        // nothing has failed.
        text += line.str() + "\n";
    }
    // The parts are evaluated before the call, whether or not `ok` holds; only their formatting
    // waits for a failure. So an argument that calls the plug-in runs on a passing rule too. A
    // failed check does not end the rule: code after it has to guard its own pointers.
    template <class... Parts>
    void check(bool ok, const Parts&... parts)
    {
        if (!ok)
            fail(parts...);
    }
    std::string text;
};

// Loads the module once for the whole suite and shares it and its factory among the rules. Rules
// that need a plug-in object make their own PluginInstance as a local, so it is gone before the
// module is closed.
class Vst3Rules : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // A failed load is only noted here: the pointer stays null and the reason stays in
        // `loadError`, for SetUp to report in each test.
        module = Vst3Module::open(TESSIVANE_VST3_MODULE, loadError);
    }
    // Closes the module at the end of the suite instead of leaving it to static destruction. No
    // factory pointer or instance may be used after this.
    static void TearDownTestSuite() { module.reset(); }
    // A fatal failure in SetUp makes GoogleTest skip the test body, so `factory()` is not reached
    // with a null module.
    void SetUp() override { ASSERT_TRUE(module) << loadError; }

    static IPluginFactory* factory() { return module->factory(); }

    static inline std::unique_ptr<Vst3Module> module;
    static inline std::string loadError;
};

using Rule = std::function<void(IPluginFactory*, Findings&)>;

// One row of the table. A rule reports through Findings rather than GoogleTest macros, so a single
// run lists everything it found.
struct RuleCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    Rule check;
};

// Processes `blocks` blocks of `frames` noise through `p`; false at the first refusal.
bool processNoise(PluginInstance& p, int32 frames, int blocks, Findings& f, const char* what)
{
    // At least one sample is allocated, so a call with 0 frames still passes pointers to real
    // storage; `frames` itself goes to the plug-in unchanged.
    std::vector<float> inL = noise(static_cast<std::size_t>(std::max(frames, 1)), 1);
    // Another seed gives the right channel noise of its own.
    std::vector<float> inR = noise(static_cast<std::size_t>(std::max(frames, 1)), 2);
    std::vector<float> outL(inL.size()), outR(inR.size());
    // The same noise goes in for each block, but the plug-in's own state runs on from one block to
    // the next, so a later block can fail where the first did not.
    for (int b = 0; b < blocks; ++b) {
        const tresult r = p.process(inL.data(), inR.data(), outL.data(), outR.data(), frames);
        if (r != kResultOk) {
            // The finding is recorded here, which is why the rules can ignore the return value.
            f.fail(what, ": process(", frames, ") answered ", r);
            return false;
        }
        // Only the frames asked for are looked at; with 0 frames the loop is empty and the result
        // code alone decides.
        for (int32 i = 0; i < frames; ++i)
            if (!std::isfinite(outL[static_cast<std::size_t>(i)]) || !std::isfinite(outR[static_cast<std::size_t>(i)])) {
                f.fail(what, ": output not finite at ", i);
                return false;
            }
    }
    return true;
}

const RuleCase kRules[] = {
    {"FactoryInfo",
     [](IPluginFactory* factory, Findings& f) {
         PFactoryInfo info;
         // A recognisable fill instead of zeros: a vendor field the factory never wrote would show
         // up as a run of the letter U, not as an empty string.
         std::memset(&info, 0x55, sizeof info);
         f.check(factory->getFactoryInfo(&info) == kResultOk, "getFactoryInfo failed");
         f.check(std::string(info.vendor) == "Brassmarrow", "vendor is ", info.vendor);
         f.check(info.flags & PFactoryInfo::kUnicode, "the factory does not say Unicode");
         // A successful query hands over a reference, so each pointer that is not null is released
         // once below.
         auto* f2 = queryAs<IPluginFactory2>(factory, kIPluginFactory2Iid);
         auto* f3 = queryAs<IPluginFactory3>(factory, kIPluginFactory3Iid);
         f.check(f2 && f3, "IPluginFactory2 or 3 missing");
         if (f2)
             asUnknown(f2)->release();
         if (f3) {
             // A null context has to be accepted as well as a real one.
             f.check(f3->setHostContext(nullptr) == kResultOk, "setHostContext refused");
             asUnknown(f3)->release();
         }
     }},
    {"ClassInfo",
     [](IPluginFactory* factory, Findings& f) {
         f.check(factory->countClasses() == 1, "classes: ", factory->countClasses());
         // Zeroed, so that after a failed call the comparisons below see empty strings and report
         // them instead of reading leftover bytes.
         PClassInfo info{};
         f.check(factory->getClassInfo(0, &info) == kResultOk, "getClassInfo(0) failed");
         f.check(ids::kClassId.matches(info.cid), "class id differs");
         f.check(std::string(info.category) == "Audio Module Class", "category ", info.category);
         f.check(std::string(info.name) == "Tessivane", "name ", info.name);
         f.check(info.cardinality == kManyInstances, "cardinality ", info.cardinality);
         // With one class, index 1 is the first one past the end. `info` is not read again after
         // this call.
         f.check(factory->getClassInfo(1, &info) != kResultOk, "a second class answered");
         auto* f2 = queryAs<IPluginFactory2>(factory, kIPluginFactory2Iid);
         PClassInfo2 info2{};
         // The `&&` keeps a missing interface from being called. `info2` then stays zeroed and the
         // checks after it fail with empty text.
         f.check(f2 && f2->getClassInfo2(0, &info2) == kResultOk, "getClassInfo2 failed");
         f.check(std::string(info2.subCategories) == "Fx|Reverb", "subcategories ", info2.subCategories);
         f.check(std::string(info2.vendor) == "Brassmarrow", "class vendor ", info2.vendor);
         f.check(std::string(info2.version) == "1.0.0", "version ", info2.version);
         // `rfind` with position 0 is a test for a prefix: it gives 0 only when the string begins
         // with "VST 3.7", so any patch number after it passes.
         f.check(std::string(info2.sdkVersion).rfind("VST 3.7", 0) == 0, "sdk version ", info2.sdkVersion);
         f.check(ids::kClassId.matches(info2.cid), "class id (2) differs");
         if (f2)
             asUnknown(f2)->release();
         auto* f3 = queryAs<IPluginFactory3>(factory, kIPluginFactory3Iid);
         PClassInfoW infoW{};
         f.check(f3 && f3->getClassInfoUnicode(0, &infoW) == kResultOk, "getClassInfoUnicode failed");
         // The limit of 64 matches the length of these fields; the default of 128 would read on
         // into the next field if a terminator were missing.
         f.check(ascii(infoW.name, 64) == "Tessivane" && ascii(infoW.vendor, 64) == "Brassmarrow",
                 "unicode names ", ascii(infoW.name, 64), " / ", ascii(infoW.vendor, 64));
         f.check(std::string(infoW.subCategories) == "Fx|Reverb", "unicode subcategories");
         if (f3)
             asUnknown(f3)->release();
     }},
    {"CreateInstance",
     [](IPluginFactory* factory, Findings& f) {
         // The pointer starts as a dummy that is not null and is never dereferenced, so finding
         // null afterwards proves that the call wrote it.
         void* object = reinterpret_cast<void*>(1);
         // An interface id stands in the place of the class id, so no class can match.
         f.check(factory->createInstance(kIComponentIid, kIComponentIid, &object) != kResultOk && object == nullptr,
                 "an unknown class id made an instance");
         object = reinterpret_cast<void*>(1);
         // Here the class exists and only the interface is wrong, hence the exact code
         // kNoInterface where the call before accepts any failure.
         f.check(factory->createInstance(ids::kClassId, kIPlugViewIid, &object) == kNoInterface && object == nullptr,
                 "an interface the class lacks was not refused with kNoInterface and a null");
         // The validator's check of the process-context requirements: an sdkVersion of 3.7
         // or later needs the interface.
         PluginInstance p(factory);
         f.check(p.ok(), "the instance lacks an interface");
         // `ok()` does not cover this interface, so its absence needs a check of its own.
         f.check(p.requirements != nullptr, "IProcessContextRequirements missing with sdkVersion 3.7");
         if (p.requirements)
             f.check(p.requirements->getProcessContextRequirements() == 0, "asks for a process context");
     }},
    {"EditorClasses",
     [](IPluginFactory* factory, Findings& f) {
         PluginInstance p(factory);
         f.check(p.controller != nullptr, "the component is not its own controller");
         void* unknown1 = nullptr;
         void* unknown2 = nullptr;
         // COM's identity rule: asking any face of an object for FUnknown gives the same pointer,
         // which is how a host finds out that two interfaces belong to one object. The controller
         // and units faces are both asked, and the answer must be the component pointer.
         asUnknown(p.controller)->queryInterface(kFUnknownIid.bytes, &unknown1);
         asUnknown(p.units)->queryInterface(kFUnknownIid.bytes, &unknown2);
         f.check(unknown1 && unknown1 == unknown2 && unknown1 == p.component, "FUnknown differs between faces");
         // Both queries took a reference, even though they should have given the same pointer, so
         // both are given back.
         for (void* u : {unknown1, unknown2})
             if (u)
                 static_cast<FUnknown*>(u)->release();
         void* point = reinterpret_cast<void*>(1);
         f.check(asUnknown(p.component)->queryInterface(kIConnectionPointIid.bytes, &point) == kNoInterface &&
                     point == nullptr,
                 "IConnectionPoint offered: a host would connect the object to itself");
     }},
    {"TerminateInitialize",
     [](IPluginFactory* factory, Findings& f) {
         // The constructor has already initialized the object twice, once as component and once as
         // controller. Each round undoes both and does both again, so the counts balance and the
         // destructor's two terminate calls still have a partner.
         PluginInstance p(factory);
         for (int round = 0; round < 2; ++round) {
             f.check(p.component->terminate() == kResultOk, "terminate ", round);
             f.check(p.controller->terminate() == kResultOk, "second terminate ", round);
             f.check(p.component->initialize(p.host.unknown()) == kResultOk, "initialize ", round);
             f.check(p.controller->initialize(p.host.unknown()) == kResultOk, "second initialize ", round);
         }
         // Set again after the last initialize, so that activation starts from the arrangement the
         // constructor makes.
         p.controller->setComponentHandler(p.handler.handler());
         f.check(p.activate(), "no activation after terminate and initialize");
         processNoise(p, 64, 3, f, "after terminate and initialize");
     }},
    {"ScanBusses",
     [](IPluginFactory* factory, Findings& f) {
         PluginInstance p(factory);
         for (int32 dir : {vst3::kInput, vst3::kOutput}) {
             // One audio bus and no event bus each way. The other bus rules build on this: index 0
             // is the only valid one.
             f.check(p.component->getBusCount(kAudio, dir) == 1, "audio buses in direction ", dir);
             f.check(p.component->getBusCount(kEvent, dir) == 0, "event buses in direction ", dir);
             BusInfo bus{};
             f.check(p.component->getBusInfo(kAudio, dir, 0, bus) == kResultTrue, "getBusInfo ", dir);
             f.check(bus.mediaType == kAudio && bus.direction == dir, "bus kind ", dir);
             f.check(bus.channelCount == 2, "channels ", bus.channelCount);
             f.check(bus.busType == kMain, "not a main bus");
             // A host may never call activateBus and rely on this flag alone.
             f.check(bus.flags & BusInfo::kDefaultActive, "not active by default (a host activates none)");
             f.check(!ascii(bus.name).empty(), "empty bus name");
             f.check(p.component->getBusInfo(kAudio, dir, 1, bus) != kResultTrue, "a second bus ", dir);
         }
     }},
    {"BusConsistency",
     [](IPluginFactory* factory, Findings& f) {
         PluginInstance p(factory);
         for (int32 dir : {vst3::kInput, vst3::kOutput}) {
             // The two structs start with different bytes, 0x00 and 0xA5. Whatever getBusInfo
             // writes is equal in both; whatever it skips, such as the rest of the name after its
             // terminator or padding, stays different and memcmp finds it. So the call has to fill
             // the whole struct.
             BusInfo a, b;
             std::memset(&a, 0x00, sizeof a);
             std::memset(&b, 0xA5, sizeof b);
             p.component->getBusInfo(kAudio, dir, 0, a);
             p.component->getBusInfo(kAudio, dir, 0, b);
             f.check(std::memcmp(&a, &b, sizeof a) == 0, "getBusInfo leaves bytes unset, direction ", dir);
         }
     }},
    {"BusActivation",
     [](IPluginFactory* factory, Findings& f) {
         PluginInstance p(factory);
         // On, off and on again in each direction, so that switching back on is covered as well as
         // the first change.
         for (int32 dir : {vst3::kInput, vst3::kOutput})
             for (TBool state : {TBool{1}, TBool{0}, TBool{1}})
                 f.check(p.component->activateBus(kAudio, dir, 0, state) == kResultOk, "activateBus ", dir, " ", int{state});
         f.check(p.component->activateBus(kAudio, vst3::kInput, 3, 1) != kResultOk, "activated a bus that is not there");
     }},
    {"SpeakerArrangement",
     [](IPluginFactory* factory, Findings& f) {
         PluginInstance p(factory);
         // Two entries serve two purposes: one each for input and output in the accepted case, and
         // two real inputs in the case that must be refused for its count.
         SpeakerArrangement stereo[2] = {kArrangementStereo, kArrangementStereo};
         SpeakerArrangement mono[1] = {kArrangementMono};
         SpeakerArrangement monoOut[1] = {kArrangementMono};
         f.check(p.processor->setBusArrangements(stereo, 1, stereo + 1, 1) == kResultTrue, "stereo refused");
         // A refusal has to be kResultFalse, the answer "not this arrangement", and not some error
         // code.
         f.check(p.processor->setBusArrangements(mono, 1, monoOut, 1) == kResultFalse, "mono accepted");
         f.check(p.processor->setBusArrangements(stereo, 2, stereo, 1) == kResultFalse, "two inputs accepted");
         f.check(p.processor->setBusArrangements(stereo, 1, monoOut, 1) == kResultFalse, "stereo to mono accepted");
         for (int32 dir : {vst3::kInput, vst3::kOutput}) {
             // Zero is no stereo arrangement, so a call that reports success without writing is
             // caught below.
             SpeakerArrangement a = 0;
             BusInfo bus{};
             p.component->getBusInfo(kAudio, dir, 0, bus);
             f.check(p.processor->getBusArrangement(dir, 0, a) == kResultTrue, "getBusArrangement ", dir);
             // Three refused requests came after the accepted one; none of them may have changed
             // what the bus reports.
             f.check(a == kArrangementStereo, "no longer stereo after a refusal: ", a);
             // An arrangement has one bit for each speaker, so the bits set are the channels:
             // stereo has two, to match a channelCount of 2.
             f.check(__builtin_popcountll(a) == bus.channelCount, "arrangement and bus channel count differ");
         }
     }},
    {"ScanParameters",
     [](IPluginFactory* factory, Findings& f) {
         PluginInstance p(factory);
         const int32 count = p.controller->getParameterCount();
         // Sixteen ordinary parameters and the one that selects programs.
         f.check(count == 17, "parameters: ", count);
         std::set<ParamID> seen;
         int programChanges = 0;
         for (int32 i = 0; i < count; ++i) {
             ParameterInfo info;
             // Read twice over different fills, as in BusConsistency, to find bytes that
             // getParameterInfo leaves unset.
             std::memset(&info, 0xA5, sizeof info);
             if (p.controller->getParameterInfo(i, info) != kResultOk) {
                 f.fail("getParameterInfo(", i, ") failed");
                 // After a failure `info` holds only the fill, and checking it would bury the real
                 // finding under false ones.
                 continue;
             }
             ParameterInfo again;
             std::memset(&again, 0x00, sizeof again);
             p.controller->getParameterInfo(i, again);
             f.check(std::memcmp(&info, &again, sizeof info) == 0, "parameter ", i, ": bytes left unset");
             // ParamID is unsigned, but a host may carry it as a signed number; ids from
             // 0x80000000 up would turn negative there.
             f.check(static_cast<int32>(info.id) >= 0, "parameter ", i, ": id negative as int32");
             // `insert` returns false in `second` when the id is already in the set.
             f.check(seen.insert(info.id).second, "parameter ", i, ": duplicate id ", info.id);
             f.check(info.stepCount >= 0, "parameter ", i, ": step count ", info.stepCount);
             f.check(!ascii(info.title).empty(), "parameter ", i, ": empty title");
             f.check(info.defaultNormalizedValue >= 0.0 && info.defaultNormalizedValue <= 1.0, "parameter ", i,
                     ": default ", info.defaultNormalizedValue);
             f.check(info.unitId == ids::kUnitId, "parameter ", i, ": unit ", info.unitId);
             const int32 flags = info.flags;
             // A host cannot write a read-only parameter, so that flag contradicts both automation
             // and program selection.
             f.check(!((flags & ParameterInfo::kCanAutomate) && (flags & ParameterInfo::kIsReadOnly)), "parameter ", i,
                     ": automatable and read-only");
             f.check(!((flags & ParameterInfo::kIsProgramChange) && (flags & ParameterInfo::kIsReadOnly)), "parameter ",
                     i, ": program change read-only");
             // Hosts bypass by themselves: no bypass parameter.
             f.check(!(flags & ParameterInfo::kIsBypass), "parameter ", i, ": a bypass");
             if (flags & ParameterInfo::kIsProgramChange) {
                 ++programChanges;
                 f.check(flags & ParameterInfo::kIsList, "program change is no list");
                 // Steps are counted between values: 15 steps give 16 programs, with program i at
                 // i / 15. This has to agree with the programCount that ProgramInfo checks.
                 f.check(info.stepCount == 15, "program change steps ", info.stepCount);
             }
         }
         f.check(programChanges == 1, "program-change parameters: ", programChanges);
         ParameterInfo info{};
         // Valid indices run from 0 to count - 1; the first one on either side must be refused.
         f.check(p.controller->getParameterInfo(count, info) != kResultOk, "a parameter past the count");
         f.check(p.controller->getParameterInfo(-1, info) != kResultOk, "a parameter at -1");
     }},
    {"UnitInfo",
     [](IPluginFactory* factory, Findings& f) {
         PluginInstance p(factory);
         f.check(p.units->getUnitCount() == 1, "units: ", p.units->getUnitCount());
         UnitInfo unit;
         // The root unit's id is 0, so in a zeroed struct an id that was never written would look
         // right.
         std::memset(&unit, 0xA5, sizeof unit);
         f.check(p.units->getUnitInfo(0, unit) == kResultOk, "getUnitInfo(0)");
         f.check(unit.id == kRootUnitId && unit.parentUnitId == kNoParentUnitId, "root unit ", unit.id, " parent ",
                 unit.parentUnitId);
         f.check(!ascii(unit.name).empty(), "empty unit name");
         // The unit points to its programs by this id; ProgramInfo checks that the list itself
         // carries the same one.
         f.check(unit.programListId == ids::kProgramListId, "unit's list ", unit.programListId);
         f.check(p.units->getUnitInfo(1, unit) != kResultOk, "a second unit");
     }},
    {"ProgramInfo",
     [](IPluginFactory* factory, Findings& f) {
         PluginInstance p(factory);
         f.check(p.units->getProgramListCount() == 1, "lists: ", p.units->getProgramListCount());
         ProgramListInfo list{};
         f.check(p.units->getProgramListInfo(0, list) == kResultTrue, "getProgramListInfo(0)");
         f.check(list.id == ids::kProgramListId && list.id >= 0, "list id ", list.id);
         f.check(!ascii(list.name).empty(), "empty list name");
         f.check(list.programCount == 16, "programs: ", list.programCount);
         // A set keeps equal names once, so fewer than 16 entries at the end means that two
         // programs share a name.
         std::set<std::string> names;
         for (int32 i = 0; i < list.programCount; ++i) {
             String128 name;
             f.check(p.units->getProgramName(list.id, i, name) == kResultTrue, "getProgramName ", i);
             f.check(!ascii(name).empty(), "program ", i, " has no name");
             names.insert(ascii(name));
         }
         f.check(names.size() == 16, "program names repeat");
         String128 name;
         f.check(p.units->getProgramName(list.id, 16, name) != kResultTrue, "a 17th program");
         // Only one list exists, so the next id up must find nothing, even with a program index
         // that is valid.
         f.check(p.units->getProgramName(list.id + 1, 0, name) != kResultTrue, "a second list");
     }},
    {"ParameterConversions",
     [](IPluginFactory* factory, Findings& f) {
         PluginInstance p(factory);
         for (int32 i = 0; i < p.controller->getParameterCount(); ++i) {
             ParameterInfo info{};
             p.controller->getParameterInfo(i, info);
             const ParamID id = info.id;
             // Both ends and some values between. For the program parameter with its 15 steps,
             // 0.25 becomes round(3.75) / 15 = 4 / 15. A continuous value is first rounded to
             // float, so the exact comparison below asks for no more than float precision.
             for (double v : {0.0, 0.1, 0.25, 0.5, 0.7, 1.0}) {
                 // A stepped parameter lands on its steps.
                 const double value = info.stepCount > 0 ? std::round(v * info.stepCount) / info.stepCount
                                                         : static_cast<double>(static_cast<float>(v));
                 const double plain = p.controller->normalizedParamToPlain(id, value);
                 const double back = p.controller->plainParamToNormalized(id, plain);
                 // Compared without a tolerance: a value sent to plain and back must not drift at
                 // all.
                 f.check(back == value, "parameter ", i, ": ", value, " -> plain ", plain, " -> ", back);
                 String128 text;
                 if (p.controller->getParamStringByValue(id, value, text) != kResultOk) {
                     f.fail("parameter ", i, ": no text for ", value);
                     continue;
                 }
                 // Outside the normalized range, so it cannot pass for a parsed value.
                 double parsed = -1.0;
                 if (p.controller->getParamValueByString(id, text, parsed) != kResultOk) {
                     f.fail("parameter ", i, ": its own text \"", ascii(text), "\" is refused");
                     continue;
                 }
                 String128 again;
                 p.controller->getParamStringByValue(id, parsed, again);
                 // The texts are compared, not the values: a text shows only so many digits, so
                 // the parsed number may differ slightly from the one it came from, but it must
                 // print the same.
                 f.check(ascii(again) == ascii(text), "parameter ", i, ": \"", ascii(text), "\" reads back as \"",
                         ascii(again), "\"");
             }
             // A string of our own, because the call takes a pointer to characters that are not
             // const.
             std::u16string garbage = u"loud";
             // The refusal must also leave the output alone. 0.125 is exact in binary, so it can
             // be compared with ==.
             double untouched = 0.125;
             f.check(p.controller->getParamValueByString(id, garbage.data(), untouched) != kResultOk && untouched == 0.125,
                     "parameter ", i, ": \"loud\" was taken");
         }
         String128 text;
         f.check(p.controller->getParamStringByValue(12345, 0.5, text) != kResultOk, "text of an unknown id");
     }},
    {"ValidStateTransition",
     [](IPluginFactory* factory, Findings& f) {
         PluginInstance p(factory);
         // A new instance is not active; switching it off anyway must still succeed.
         f.check(p.component->setActive(0) == kResultOk, "setActive(0) while inactive");
         for (int round = 0; round < 4; ++round) {
             // The order is the one the standard lays down: set up while inactive, activate,
             // deactivate, and only then change buses or terminate.
             ProcessSetup setup{kRealtime, kSample32, 1024, 44100.0};
             f.check(p.processor->setupProcessing(setup) == kResultOk, "setupProcessing ", round);
             f.check(p.component->setActive(1) == kResultOk, "setActive(1) ", round);
             f.check(p.component->setActive(0) == kResultOk, "setActive(0) ", round);
             f.check(p.component->activateBus(kAudio, vst3::kInput, 0, 0) == kResultOk, "activateBus(false) ", round);
             // Only the component's side is terminated and initialized here, once in each round,
             // while the controller's initialize from the constructor stays in force.
             // TerminateInitialize covers the case where both are undone.
             f.check(p.component->terminate() == kResultOk, "terminate ", round);
             f.check(p.component->initialize(p.host.unknown()) == kResultOk, "initialize ", round);
         }
     }},
    {"SuspendResume",
     [](IPluginFactory* factory, Findings& f) {
         PluginInstance p(factory);
         for (int round = 0; round < 3; ++round) {
             f.check(p.processor->canProcessSampleSize(kSample32) == kResultTrue, "32-bit ", round);
             ProcessSetup setup{kRealtime, kSample32, 512, 48000.0};
             f.check(p.processor->setupProcessing(setup) == kResultOk, "setupProcessing ", round);
             f.check(p.component->setActive(1) == kResultOk, "setActive(1) ", round);
             // This rule makes no setProcessing call of its own: after each setActive(1) the
             // blocks come straight away.
             processNoise(p, 512, 2, f, "resumed");
             f.check(p.component->setActive(0) == kResultOk, "setActive(0) ", round);
         }
         f.check(p.processor->canProcessSampleSize(kSample64) == kResultFalse, "claims 64-bit");
         // The instance is inactive again by now, so the 64-bit sample size is the only reason
         // left to refuse this set-up.
         ProcessSetup wide{kRealtime, kSample64, 512, 48000.0};
         f.check(p.processor->setupProcessing(wide) != kResultOk, "took a 64-bit set-up");
         f.check(p.processor->getLatencySamples() == 0, "latency ", p.processor->getLatencySamples());
     }},
    {"Process",
     [](IPluginFactory* factory, Findings& f) {
         PluginInstance p(factory);
         f.check(p.activate(44100.0, 8192), "activation");
         processNoise(p, 64, 3, f, "blocks of 64");
         processNoise(p, 8192, 2, f, "the longest block");
         // Longer than promised: hosts send such blocks anyway.
         processNoise(p, 20000, 1, f, "a block longer than the set-up's");
         // More than 4410 samples, a tenth of a second at this rate. A tail of 0 could make a host
         // stop calling while the reverb still sounds.
         f.check(p.processor->getTailSamples() > 44100u / 10, "tail ", p.processor->getTailSamples());
     }},
    {"VariableBlockSize",
     [](IPluginFactory* factory, Findings& f) {
         PluginInstance p(factory);
         f.check(p.activate(44100.0, 8192), "activation");
         // One activation serves all the sizes, so each block continues from the one before. 0
         // frames comes first, and 8191 is one short of the promised maximum.
         for (int32 frames : {0, 1, 2, 3, 7, 31, 127, 509, 1000, 4093, 8191})
             processNoise(p, frames, 1, f, "odd blocks");
     }},
    {"ProcessFormat",
     [](IPluginFactory* factory, Findings& f) {
         PluginInstance p(factory);
         // Common rates, then very high ones and one that is no whole number.
         for (double rate : {22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 384000.0, 1234567.8}) {
             ProcessSetup setup{kRealtime, kSample32, 512, rate};
             if (p.processor->setupProcessing(setup) != kResultOk)
                 continue;  // refusing a rate is allowed; taking one and failing is not
             f.check(p.component->setActive(1) == kResultOk, "setActive at ", rate);
             processNoise(p, 512, 2, f, "at another rate");
             // Deactivated before the next round, because setupProcessing belongs to the inactive
             // state.
             p.component->setActive(0);
         }
     }},
    {"InPlace",
     [](IPluginFactory* factory, Findings& f) {
         // Two new instances, because the output depends on what was processed before: a second
         // run through the same one would carry the first run's tail and could not be compared.
         PluginInstance a(factory), b(factory);
         f.check(a.activate() && b.activate(), "activation");
         std::vector<float> inL = noise(1024, 3), inR = noise(1024, 4);
         std::vector<float> outL(1024), outR(1024);
         // Copies of the input, since processing in place overwrites them.
         std::vector<float> bufL = inL, bufR = inR;
         a.process(inL.data(), inR.data(), outL.data(), outR.data(), 1024);
         f.check(b.process(bufL.data(), bufR.data(), bufL.data(), bufR.data(), 1024) == kResultOk, "in place");
         // The samples must be equal exactly. Writing one output before both inputs of a frame are
         // read would show up here.
         f.check(bufL == outL && bufR == outR, "in place differs from separate buffers");
     }},
    {"NullListsAndContext",
     [](IPluginFactory* factory, Findings& f) {
         PluginInstance p(factory);
         f.check(p.activate(), "activation");
         std::vector<float> inL = noise(256, 5), inR = noise(256, 6), outL(256), outR(256);
         f.check(p.process(inL.data(), inR.data(), outL.data(), outR.data(), 256, nullptr, nullptr, nullptr) == kResultOk,
                 "null changes and context");
         // Apart from rate and tempo all is zero, including the flags that say which fields are
         // valid.
         ProcessContext context{};
         context.sampleRate = 44100.0;
         context.tempo = 120.0;
         ParameterChanges empty;
         f.check(p.process(inL.data(), inR.data(), outL.data(), outR.data(), 256, &empty, &empty, &context) == kResultOk,
                 "empty changes with a context");
         // No buses at all, and no input.
         ProcessData data{};
         // Built by hand, because PluginInstance::process passes stereo buses. Value
         // initialization leaves the bus counts at 0 and the pointers null, while 256 frames are
         // still asked for.
         data.symbolicSampleSize = kSample32;
         data.numSamples = 256;
         f.check(p.processor->process(data) == kResultOk, "no buses");
         float* outputs[2] = {outL.data(), outR.data()};
         AudioBusBuffers outBus{};
         outBus.numChannels = 2;
         outBus.channelBuffers32 = outputs;
         // Filled with 1.0 so that an output the plug-in never wrote fails the check for less than
         // 1.0 below.
         std::fill(outL.begin(), outL.end(), 1.0f);
         data.numOutputs = 1;
         data.outputs = &outBus;
         f.check(p.processor->process(data) == kResultOk, "no input bus");
         // Not compared with 0: the noise of the earlier calls may still ring out, so only a
         // finite value below full scale is asked for.
         f.check(std::isfinite(outL[100]) && std::abs(outL[100]) < 1.0f, "no input did not read as silence");
     }},
    {"FlushParameters",
     [](IPluginFactory* factory, Findings& f) {
         PluginInstance p(factory);
         f.check(p.activate(), "activation");
         ParameterChanges changes;
         changes.add(ids::parameterId(5), 0, 0.9);
         ProcessData data{};
         data.symbolicSampleSize = kSample32;
         // No frames and no buses: the call serves only to hand over the parameter changes, as a
         // host does when no audio is running.
         data.numSamples = 0;
         data.inputParameterChanges = changes.changes();
         f.check(p.processor->process(data) == kResultOk, "flush without buffers");
         // The change went in through the processor and is read through the controller, two faces
         // of one object. The cast to float allows for a value stored in single precision, where
         // 0.9 as a double would not compare equal.
         f.check(static_cast<float>(p.controller->getParamNormalized(ids::parameterId(5))) == 0.9f,
                 "the flush's change was not taken");
         // Now the buses exist but have no channels and null channel pointers. Input and output
         // share the one struct, and the change list from before is still attached.
         AudioBusBuffers none[1] = {};
         data.numInputs = data.numOutputs = 1;
         data.inputs = data.outputs = none;
         f.check(p.processor->process(data) == kResultOk, "flush with zero-channel buses");
     }},
    {"StateRoundTrip",
     [](IPluginFactory* factory, Findings& f) {
         PluginInstance a(factory), b(factory);
         // The program is selected first because it sets the other parameters too; the single
         // value set after it then makes the state differ from the plain program.
         a.controller->setParamNormalized(ids::kProgramParameterId, 9.0 / 15.0);
         a.controller->setParamNormalized(ids::parameterId(3), 0.3);
         MemoryStream saved;
         f.check(a.component->getState(saved.stream()) == kResultOk, "getState");
         f.check(!saved.bytes.empty(), "an empty state");
         // A new stream over a copy of the bytes starts reading at the beginning, wherever the
         // writing left the first one.
         MemoryStream load(saved.bytes);
         f.check(b.component->setState(load.stream()) == kResultOk, "setState of a saved state");
         MemoryStream again;
         b.component->getState(again.stream());
         // Saving what was just loaded must give the same bytes, so nothing in the state may
         // depend on the instance or the moment of saving.
         f.check(again.bytes == saved.bytes, "the reloaded instance saves other bytes");
         for (int32 i = 0; i < 17; ++i) {
             ParameterInfo info{};
             a.controller->getParameterInfo(i, info);
             // All 17 are compared, the program selector included, and without a tolerance.
             f.check(a.controller->getParamNormalized(info.id) == b.controller->getParamNormalized(info.id),
                     "parameter ", i, " differs after the round trip");
         }
     }},
    {"StateGarbage",
     [](IPluginFactory* factory, Findings& f) {
         PluginInstance p(factory);
         const double before = p.controller->getParamNormalized(ids::parameterId(5));
         // Nothing at all, two bytes only, and 300 bytes of one value: an empty, a short and a
         // longer stream that is no state.
         for (const std::vector<std::uint8_t>& bytes :
              {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{'T', 'S'}, std::vector<std::uint8_t>(300, 0x5A)}) {
             MemoryStream s(bytes);
             f.check(p.component->setState(s.stream()) != kResultOk, "took ", bytes.size(), " bytes of garbage");
         }
         // Checked after all three attempts: a refused state must not have been applied in part.
         f.check(p.controller->getParamNormalized(ids::parameterId(5)) == before, "garbage changed a value");
     }},
    {"Automation",
     [](IPluginFactory* factory, Findings& f) {
         PluginInstance p(factory);
         f.check(p.activate(), "activation");
         // The points fall at 0, 100, ... 500 and then at 1, 101, ... 501: six for each parameter,
         // first with a change right at the start of the block and then one sample into it.
         for (int32 first : {0, 1}) {
             ParameterChanges changes;
             for (int slot = 0; slot < 17; ++slot) {
                 ParameterInfo info{};
                 p.controller->getParameterInfo(slot, info);
                 // Offsets rise within each queue, as the standard asks. The value follows from
                 // slot and offset: slot 2 at offset 100 gets 0.13 * 102 = 13.26, so 0.26.
                 for (int32 at = first; at < 512; at += 100)
                     changes.add(info.id, at, std::fmod(0.13 * (slot + at), 1.0));
             }
             std::vector<float> inL = noise(512, 7), inR = noise(512, 8), outL(512), outR(512);
             f.check(p.process(inL.data(), inR.data(), outL.data(), outR.data(), 512, &changes) == kResultOk,
                     "automation from ", first);
         }
     }},
};

// Joins the shared module of Vst3Rules to one row of the table for each test.
class Vst3Rule : public Vst3Rules, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(Vst3Rule, Holds)
{
    Findings findings;
    GetParam().check(factory(), findings);
    // Fails once, with all the lines the rule collected, instead of stopping at the first.
    EXPECT_TRUE(findings.text.empty()) << GetParam().name << ":\n" << findings.text;
}

// The generator names each test after its row, such as Validator/Vst3Rule.Holds/FactoryInfo, so
// one rule can be run alone with a filter.
INSTANTIATE_TEST_SUITE_P(Validator, Vst3Rule, ::testing::ValuesIn(kRules),
                         [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

} // namespace
