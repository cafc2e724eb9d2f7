#include "vst3/ReverbVst3Plugin.h"

#include "core/ParameterModel.h"
#include "core/StateFormat.h"
#include "vst3/EditorView.h"
#include "vst3/PluginIds.h"
#include "vst3/StateStream.h"
#include "vst3/Utf16Text.h"
#include "vst3/Vst3Parameters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace tessivane::vst3face {

using namespace vst3;
// The bus directions share their names with the Output parameter's index (tessivane::kOutput,
// found first here): always written vst3::kInput / vst3::kOutput.

namespace {

constexpr std::uint32_t kAllValues = (std::uint32_t{1} << kParameterSlots) - 1;

bool isMainAudioBus(int32 type, int32 dir, int32 index) noexcept
{
    return type == kAudio && (dir == vst3::kInput || dir == vst3::kOutput) && index == 0;
}

} // namespace

// ---- The tables: one-line trampolines from each interface slot to the object ----------------

struct PluginTables {
    template <class Interface>
    static ReverbVst3Plugin& self(Interface* face) noexcept
    {
        return *reinterpret_cast<ReverbVst3Plugin::Face*>(face)->owner;
    }

    // FUnknown and IPluginBase, shared by every face.
    static tresult queryInterface(FUnknown* f, const TUID iid, void** object) { return self(f).queryInterface(iid, object); }
    static uint32 addRef(FUnknown* f) { return self(f).addRef(); }
    static uint32 release(FUnknown* f) { return self(f).release(); }
    static tresult initialize(IPluginBase* f, FUnknown* context) { return self(f).initialize(context); }
    static tresult terminate(IPluginBase* f) { return self(f).terminate(); }
    static constexpr FUnknownVtbl kUnknown{queryInterface, addRef, release};
    static constexpr IPluginBaseVtbl kBase{kUnknown, initialize, terminate};

    // IComponent
    static tresult getControllerClassId(IComponent*, TUID)
    {
        // One object: hosts find the controller by asking this object for IEditController.
        return kNotImplemented;
    }
    static tresult setIoMode(IComponent*, int32) { return kNotImplemented; }
    static int32 getBusCount(IComponent* f, int32 type, int32 dir) { return self(f).getBusCount(type, dir); }
    static tresult getBusInfo(IComponent* f, int32 type, int32 dir, int32 index, BusInfo* bus)
    {
        return self(f).getBusInfo(type, dir, index, bus);
    }
    static tresult getRoutingInfo(IComponent*, RoutingInfo*, RoutingInfo*) { return kNotImplemented; }
    static tresult activateBus(IComponent* f, int32 type, int32 dir, int32 index, TBool state)
    {
        return self(f).activateBus(type, dir, index, state);
    }
    static tresult setActive(IComponent* f, TBool state) { return self(f).setActive(state); }
    static tresult componentSetState(IComponent* f, IBStream* s) { return self(f).componentSetState(s); }
    static tresult componentGetState(IComponent* f, IBStream* s) { return self(f).componentGetState(s); }
    static constexpr IComponentVtbl kComponent{kBase, getControllerClassId, setIoMode, getBusCount, getBusInfo,
                                               getRoutingInfo, activateBus, setActive, componentSetState,
                                               componentGetState};

    // IAudioProcessor
    static tresult setBusArrangements(IAudioProcessor* f, SpeakerArrangement* ins, int32 numIns,
                                      SpeakerArrangement* outs, int32 numOuts)
    {
        return self(f).setBusArrangements(ins, numIns, outs, numOuts);
    }
    static tresult getBusArrangement(IAudioProcessor* f, int32 dir, int32 index, SpeakerArrangement* arrangement)
    {
        return self(f).getBusArrangement(dir, index, arrangement);
    }
    static tresult canProcessSampleSize(IAudioProcessor*, int32 size)
    {
        return size == kSample32 ? kResultTrue : kResultFalse;
    }
    static uint32 getLatencySamples(IAudioProcessor*) { return 0; }
    static tresult setupProcessing(IAudioProcessor* f, ProcessSetup* setup) { return self(f).setupProcessing(setup); }
    static tresult setProcessing(IAudioProcessor*, TBool) { return kResultOk; }
    static tresult process(IAudioProcessor* f, ProcessData* data) { return self(f).process(data); }
    static uint32 getTailSamples(IAudioProcessor* f) { return self(f).getTailSamples(); }
    static constexpr IAudioProcessorVtbl kProcessor{kUnknown,          setBusArrangements, getBusArrangement,
                                                    canProcessSampleSize, getLatencySamples, setupProcessing,
                                                    setProcessing,     process,            getTailSamples};

    // IEditController
    static tresult setComponentState(IEditController* f, IBStream* s) { return self(f).setComponentState(s); }
    static tresult controllerSetState(IEditController*, IBStream*)
    {
        // Everything lives in the component's state; the controller has none of its own.
        return kResultOk;
    }
    static tresult controllerGetState(IEditController*, IBStream*) { return kResultOk; }
    static int32 getParameterCount(IEditController*) { return kParameterSlots; }
    static tresult getParameterInfo(IEditController* f, int32 index, ParameterInfo* info)
    {
        return self(f).getParameterInfo(index, info);
    }
    static tresult getParamStringByValue(IEditController* f, ParamID id, ParamValue value, char16* text)
    {
        return self(f).getParamStringByValue(id, value, text);
    }
    static tresult getParamValueByString(IEditController* f, ParamID id, char16* text, ParamValue* value)
    {
        return self(f).getParamValueByString(id, text, value);
    }
    static ParamValue normalizedParamToPlain(IEditController*, ParamID id, ParamValue value) { return toPlain(id, value); }
    static ParamValue plainParamToNormalized(IEditController*, ParamID id, ParamValue plain)
    {
        return toNormalised(id, plain);
    }
    static ParamValue getParamNormalized(IEditController* f, ParamID id) { return self(f).getParamNormalized(id); }
    static tresult setParamNormalized(IEditController* f, ParamID id, ParamValue value)
    {
        return self(f).setParamNormalized(id, value);
    }
    static tresult setComponentHandler(IEditController* f, IComponentHandler* h) { return self(f).setComponentHandler(h); }
    static IPlugView* createView(IEditController* f, FIDString name) { return self(f).createView(name); }
    static constexpr IEditControllerVtbl kController{kBase,
                                                     setComponentState,
                                                     controllerSetState,
                                                     controllerGetState,
                                                     getParameterCount,
                                                     getParameterInfo,
                                                     getParamStringByValue,
                                                     getParamValueByString,
                                                     normalizedParamToPlain,
                                                     plainParamToNormalized,
                                                     getParamNormalized,
                                                     setParamNormalized,
                                                     setComponentHandler,
                                                     createView};

    // IEditController2
    static tresult setKnobMode(IEditController2* f, int32 mode) { return self(f).setKnobMode(mode); }
    static tresult openHelp(IEditController2*, TBool) { return kResultFalse; }
    static tresult openAboutBox(IEditController2*, TBool) { return kResultFalse; }
    static constexpr IEditController2Vtbl kController2{kUnknown, setKnobMode, openHelp, openAboutBox};

    // IUnitInfo
    static int32 getUnitCount(IUnitInfo*) { return 1; }
    static tresult getUnitInfo(IUnitInfo* f, int32 index, UnitInfo* info) { return self(f).getUnitInfo(index, info); }
    static int32 getProgramListCount(IUnitInfo*) { return 1; }
    static tresult getProgramListInfo(IUnitInfo* f, int32 index, ProgramListInfo* info)
    {
        return self(f).getProgramListInfo(index, info);
    }
    static tresult getProgramName(IUnitInfo* f, ProgramListID list, int32 program, char16* name)
    {
        return self(f).getProgramName(list, program, name);
    }
    static tresult getProgramInfo(IUnitInfo*, ProgramListID, int32, FIDString, char16*) { return kResultFalse; }
    static tresult hasProgramPitchNames(IUnitInfo*, ProgramListID, int32) { return kResultFalse; }
    static tresult getProgramPitchName(IUnitInfo*, ProgramListID, int32, int16, char16*) { return kResultFalse; }
    static UnitID getSelectedUnit(IUnitInfo*) { return vst3ids::kUnitId; }
    static tresult selectUnit(IUnitInfo*, UnitID unit) { return unit == vst3ids::kUnitId ? kResultOk : kInvalidArgument; }
    static tresult getUnitByBus(IUnitInfo*, int32, int32, int32, int32, UnitID*) { return kResultFalse; }
    static tresult setUnitProgramData(IUnitInfo*, int32, int32, IBStream*) { return kNotImplemented; }
    static constexpr IUnitInfoVtbl kUnitInfo{kUnknown,          getUnitCount,        getUnitInfo,
                                             getProgramListCount, getProgramListInfo,  getProgramName,
                                             getProgramInfo,      hasProgramPitchNames, getProgramPitchName,
                                             getSelectedUnit,     selectUnit,          getUnitByBus,
                                             setUnitProgramData};

    // IProcessContextRequirements: the reverb needs no transport, tempo or time.
    static uint32 getProcessContextRequirements(IProcessContextRequirements*) { return 0; }
    static constexpr IProcessContextRequirementsVtbl kContextRequirements{kUnknown, getProcessContextRequirements};
};

// ---- Life -----------------------------------------------------------------------------------

ReverbVst3Plugin::ReverbVst3Plugin()
    : component{&PluginTables::kComponent, this},
      processor{&PluginTables::kProcessor, this},
      controller{&PluginTables::kController, this},
      controller2{&PluginTables::kController2, this},
      unitInfo{&PluginTables::kUnitInfo, this},
      contextRequirements{&PluginTables::kContextRequirements, this},
      core(std::make_unique<ReverbCore>(44100.0f))
{
    for (int p = 0; p < kNumParameters; ++p)
        hostValues[static_cast<std::size_t>(p)].store(core->value(p), std::memory_order_relaxed);
}

ReverbVst3Plugin::~ReverbVst3Plugin()
{
    if (handler)
        asUnknown(handler)->release();
}

tresult ReverbVst3Plugin::create(const TUID iid, void** object) noexcept
{
    if (!object)
        return kInvalidArgument;
    *object = nullptr;
    ReverbVst3Plugin* plugin = nullptr;
    // Nothing may unwind into the host: the engine's storage failing refuses the instance.
    try {
        plugin = new ReverbVst3Plugin();
    } catch (...) {
        return kOutOfMemory;
    }
    const tresult found = plugin->queryInterface(iid, object);
    plugin->release();
    return found;
}

tresult ReverbVst3Plugin::queryInterface(const TUID iid, void** object) noexcept
{
    if (!object)
        return kInvalidArgument;
    Face* face = nullptr;
    // FUnknown and IPluginBase always give the component, so that the same id gives the same
    // pointer every time. IConnectionPoint is not offered: one object needs no connection, and
    // a host would connect it to itself.
    if (kFUnknownIid.matches(iid) || kIPluginBaseIid.matches(iid) || kIComponentIid.matches(iid))
        face = &component;
    else if (kIAudioProcessorIid.matches(iid))
        face = &processor;
    else if (kIEditControllerIid.matches(iid))
        face = &controller;
    else if (kIEditController2Iid.matches(iid))
        face = &controller2;
    else if (kIUnitInfoIid.matches(iid))
        face = &unitInfo;
    else if (kIProcessContextRequirementsIid.matches(iid))
        face = &contextRequirements;
    if (!face) {
        *object = nullptr;
        return kNoInterface;
    }
    addRef();
    *object = face;
    return kResultOk;
}

uint32 ReverbVst3Plugin::addRef() noexcept
{
    return references.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32 ReverbVst3Plugin::release() noexcept
{
    // acq_rel: the last release sees every write made through the other references.
    const uint32 left = references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return left;
}

tresult ReverbVst3Plugin::initialize(FUnknown* /*context*/) noexcept
{
    // One object is both component and controller, so hosts initialize it twice (Ardour does so
    // every time); everything it needs was made with it, and each call answers the same.
    return kResultOk;
}

tresult ReverbVst3Plugin::terminate() noexcept
{
    // Called twice as well, and an initialize may follow (the validator does so mid-run): keep
    // the core, let go of the host's handler.
    if (handler) {
        asUnknown(handler)->release();
        handler = nullptr;
    }
    return kResultOk;
}

// ---- IComponent -----------------------------------------------------------------------------

int32 ReverbVst3Plugin::getBusCount(int32 type, int32 dir) noexcept
{
    return type == kAudio && (dir == vst3::kInput || dir == vst3::kOutput) ? 1 : 0;
}

tresult ReverbVst3Plugin::getBusInfo(int32 type, int32 dir, int32 index, BusInfo* bus) noexcept
{
    if (!bus || !isMainAudioBus(type, dir, index))
        return kInvalidArgument;
    // Hosts compare whole records between calls: every byte is set.
    std::memset(bus, 0, sizeof *bus);
    bus->mediaType = kAudio;
    bus->direction = dir;
    bus->channelCount = 2;
    copyToUtf16(dir == vst3::kInput ? "Stereo In" : "Stereo Out", bus->name, 128);
    bus->busType = kMain;
    bus->flags = BusInfo::kDefaultActive;
    return kResultTrue;
}

tresult ReverbVst3Plugin::activateBus(int32 type, int32 dir, int32 index, TBool /*state*/) noexcept
{
    return isMainAudioBus(type, dir, index) ? kResultOk : kInvalidArgument;
}

tresult ReverbVst3Plugin::setActive(TBool state) noexcept
{
    // Light on purpose: Ardour re-activates from its audio thread when the connections change.
    const bool on = state != 0;
    if (on != active.load(std::memory_order_relaxed)) {
        if (on)
            core->resume();
        else
            core->suspend();
        active.store(on, std::memory_order_relaxed);
    }
    return kResultOk;
}

tresult ReverbVst3Plugin::componentSetState(IBStream* stream) noexcept
{
    if (!stream)
        return kInvalidArgument;
    CoreState state;
    try {
        std::vector<std::uint8_t> bytes;
        // Short, empty, cut and foreign streams change nothing.
        if (!readState(stream, bytes) || !decodeState(bytes.data(), bytes.size(), state))
            return kResultFalse;
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    } catch (...) {
        return kInternalError;
    }
    pendingProgram.store(-1, std::memory_order_relaxed);
    core->restore(state);
    for (int i = 0; i < kNumParameters; ++i)
        hostValues[static_cast<std::size_t>(i)].store(state.values[static_cast<std::size_t>(i)], std::memory_order_relaxed);
    valuesChangedByUs();
    return kResultOk;
}

tresult ReverbVst3Plugin::componentGetState(IBStream* stream) noexcept
{
    if (!stream)
        return kInvalidArgument;
    applyPendingProgram();
    CoreState state;
    state.program = core->program();
    for (int i = 0; i < kNumParameters; ++i) {
        const double v = getParamNormalized(idOfSlot(i));
        // Only a host's error puts a value outside 0..1 here; it is saved at its end (a NaN
        // as the default), so that the state loads again.
        state.values[static_cast<std::size_t>(i)] = std::isnan(v) ? defaultValue(i) : std::clamp(v, 0.0, 1.0);
    }
    try {
        const std::vector<std::uint8_t> bytes = encodeState(state);
        // Written where the stream stands: Ardour's starts after a preset file's header.
        return writeAll(stream, bytes.data(), bytes.size()) ? kResultOk : kResultFalse;
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    } catch (...) {
        return kInternalError;
    }
}

// ---- IAudioProcessor ------------------------------------------------------------------------

tresult ReverbVst3Plugin::setBusArrangements(const SpeakerArrangement* inputs, int32 numIns,
                                             const SpeakerArrangement* outputs, int32 numOuts) noexcept
{
    // Stereo in, stereo out, or nothing: anything else is refused and the buses stay stereo.
    const bool stereo = numIns == 1 && numOuts == 1 && inputs && outputs && inputs[0] == kArrangementStereo &&
                        outputs[0] == kArrangementStereo;
    return stereo ? kResultTrue : kResultFalse;
}

tresult ReverbVst3Plugin::getBusArrangement(int32 dir, int32 index, SpeakerArrangement* arrangement) noexcept
{
    if (!arrangement || !isMainAudioBus(kAudio, dir, index))
        return kInvalidArgument;
    *arrangement = kArrangementStereo;
    return kResultTrue;
}

tresult ReverbVst3Plugin::setupProcessing(const ProcessSetup* setup) noexcept
{
    if (!setup || setup->symbolicSampleSize != kSample32)
        return kResultFalse;
    // The rate reallocates the engine's storage: never while processing may run.
    if (active.load(std::memory_order_relaxed))
        return kResultFalse;
    const double rate = setup->sampleRate;
    if (!(rate > 0.0) || rate > static_cast<double>(std::numeric_limits<float>::max()))
        return kInvalidArgument;
    try {
        core->setSampleRate(static_cast<float>(rate));
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    } catch (...) {
        return kInternalError;
    }
    return kResultOk;
}

void ReverbVst3Plugin::applyQueued(int slot, double value) noexcept
{
    if (slot == kProgramSlot) {
        // Selecting takes the bank's lock, which the audio thread never does. Hosts send a
        // program with the setParamNormalized that selected it already (both hosts do); another
        // one waits for the next call on the main thread.
        const int program = programOfValue(value);
        pendingProgram.store(program == core->program() ? -1 : program, std::memory_order_relaxed);
        return;
    }
    core->setValue(slot, static_cast<float>(value));
    hostValues[static_cast<std::size_t>(slot)].store(value, std::memory_order_relaxed);
}

void ReverbVst3Plugin::reportChanges(IParameterChanges* outputs) noexcept
{
    // Qtractor and the validator pass none; they read getParamNormalized instead.
    if (!outputs || unreported.load(std::memory_order_relaxed) == 0)
        return;
    // With an editor's timer running, the restart goes first: Ardour 7.3 takes reported values
    // into its own view only, and a restart after them finds nothing changed, so that the
    // controls it saves in the session would keep the old values.
    if (editorTimers.load(std::memory_order_relaxed) > 0 && restartRequested.load(std::memory_order_acquire))
        return;
    const std::uint32_t bits = unreported.exchange(0, std::memory_order_acquire);
    for (int slot = 0; slot < kParameterSlots; ++slot) {
        if (!(bits & (std::uint32_t{1} << slot)))
            continue;
        int32 queueIndex = 0;
        int32 pointIndex = 0;
        IParamValueQueue* queue = outputs->addParameterData(idOfSlot(slot), queueIndex);
        if (queue)
            queue->addPoint(0, getParamNormalized(idOfSlot(slot)), pointIndex);
    }
}

tresult ReverbVst3Plugin::process(ProcessData* data) noexcept
{
    if (!data)
        return kInvalidArgument;
    if (data->symbolicSampleSize != kSample32)
        return kResultFalse;
    const int32 frames = std::max(data->numSamples, int32{0});
    const auto apply = [this](int slot, double value) { applyQueued(slot, value); };
    queued.start(data->inputParameterChanges);

    // The buses: stereo out is needed for any audio; a missing input is silence.
    float* outL = nullptr;
    float* outR = nullptr;
    if (data->numOutputs >= 1 && data->outputs && data->outputs[0].numChannels >= 2 &&
        data->outputs[0].channelBuffers32) {
        outL = data->outputs[0].channelBuffers32[0];
        outR = data->outputs[0].channelBuffers32[1];
    }
    const float* inL = nullptr;
    const float* inR = nullptr;
    if (data->numInputs >= 1 && data->inputs && data->inputs[0].numChannels >= 1 && data->inputs[0].channelBuffers32) {
        inL = data->inputs[0].channelBuffers32[0];
        inR = data->inputs[0].numChannels >= 2 ? data->inputs[0].channelBuffers32[1] : inL;
    }

    if (frames == 0 || !outL || !outR) {
        // A flush: only the changes (no buffers, or zero frames).
        queued.applyAll(apply);
        reportChanges(data->outputParameterChanges);
        return kResultOk;
    }
    if (!inL || !inR) {
        std::fill(outL, outL + frames, 0.0f);
        std::fill(outR, outR + frames, 0.0f);
        inL = outL;
        inR = outR;
    }
    // The block in pieces, cut at every point's frame: a change lands on its frame.
    for (int32 frame = 0; frame < frames;) {
        queued.applyUpTo(frame, apply);
        const int32 next = queued.nextFrame(frame, frames);
        core->process(inL + frame, inR + frame, outL + frame, outR + frame, next - frame, false);
        frame = next;
    }
    queued.applyAll(apply);
    data->outputs[0].silenceFlags = 0;
    reportChanges(data->outputParameterChanges);
    return kResultOk;
}

uint32 ReverbVst3Plugin::getTailSamples() noexcept
{
    return static_cast<uint32>(std::max(core->tailFrames(), std::int32_t{0}));
}

// ---- IEditController ------------------------------------------------------------------------

tresult ReverbVst3Plugin::setComponentState(IBStream* /*stream*/) noexcept
{
    // The component's own setState loaded the values into the one model, and the editor shows
    // the model; whatever bytes the host hands (Qtractor hands the stream already read), there
    // is nothing to load here.
    return kResultOk;
}

tresult ReverbVst3Plugin::getParameterInfo(int32 index, ParameterInfo* info) noexcept
{
    return info && parameterInfo(index, *info) ? kResultOk : kInvalidArgument;
}

tresult ReverbVst3Plugin::getParamStringByValue(ParamID id, ParamValue value, char16* text) noexcept
{
    return text && formatValue(id, value, text) ? kResultOk : kInvalidArgument;
}

tresult ReverbVst3Plugin::getParamValueByString(ParamID id, const char16* text, ParamValue* value) noexcept
{
    if (!text || !value)
        return kInvalidArgument;
    return parseValue(id, text, *value) ? kResultOk : kResultFalse;
}

void ReverbVst3Plugin::applyPendingProgram() noexcept
{
    const int program = pendingProgram.exchange(-1, std::memory_order_relaxed);
    if (program >= 0)
        selectProgram(program);
}

ParamValue ReverbVst3Plugin::getParamNormalized(ParamID id) noexcept
{
    const int slot = slotOfId(id);
    if (slot == kProgramSlot) {
        const int pending = pendingProgram.load(std::memory_order_relaxed);
        return valueOfProgram(pending >= 0 ? pending : core->program());
    }
    if (slot < 0)
        return 0.0;
    // The host's double while the core still holds it; the core's float once anything else
    // (a program, a state, the queue's other value) has changed it.
    const double set = hostValues[static_cast<std::size_t>(slot)].load(std::memory_order_relaxed);
    const float held = core->value(slot);
    return static_cast<float>(set) == held ? set : static_cast<double>(held);
}

tresult ReverbVst3Plugin::setParamNormalized(ParamID id, ParamValue value) noexcept
{
    const int slot = slotOfId(id);
    if (slot < 0)
        return kInvalidArgument;
    if (slot == kProgramSlot) {
        // Switches the values at once: Qtractor reads every value straight after this call.
        pendingProgram.store(-1, std::memory_order_relaxed);
        selectProgram(programOfValue(value));
        return kResultOk;
    }
    applyPendingProgram();
    core->setValue(slot, static_cast<float>(value));
    hostValues[static_cast<std::size_t>(slot)].store(value, std::memory_order_relaxed);
    return kResultOk;
}

void ReverbVst3Plugin::selectProgram(int program) noexcept
{
    if (program == core->program())
        return;
    core->selectProgram(program);
    valuesChangedByUs();
}

void ReverbVst3Plugin::valuesChangedByUs() noexcept
{
    // No restartComponent from here: Ardour 7.3 selects a preset while it holds its process
    // lock, and restartComponent takes the same lock from this thread, a deadlock. The values
    // leave through the next process call's output changes; the editor's timer restarts later.
    unreported.fetch_or(kAllValues, std::memory_order_release);
    restartRequested.store(true, std::memory_order_release);
}

tresult ReverbVst3Plugin::setComponentHandler(IComponentHandler* newHandler) noexcept
{
    if (newHandler == handler)
        return kResultOk;
    if (newHandler)
        asUnknown(newHandler)->addRef();
    if (handler)
        asUnknown(handler)->release();
    handler = newHandler;
    return kResultOk;
}

IPlugView* ReverbVst3Plugin::createView(FIDString name) noexcept
{
    // Ardour asks for "editor", then for a null name; one view answers both.
    if (name && std::strcmp(name, "editor") != 0)
        return nullptr;
    return createEditorView(*this);
}

void ReverbVst3Plugin::beginEdit(int index) noexcept
{
    if (handler && isParameterIndex(index))
        handler->beginEdit(idOfSlot(index));
}

void ReverbVst3Plugin::storeEdit(int index, float normalised) noexcept
{
    if (!isParameterIndex(index))
        return;
    applyPendingProgram();
    core->setValue(index, normalised);
    hostValues[static_cast<std::size_t>(index)].store(normalised, std::memory_order_relaxed);
}

void ReverbVst3Plugin::performEdit(int index, float normalised) noexcept
{
    if (handler && isParameterIndex(index))
        handler->performEdit(idOfSlot(index), normalised);
}

void ReverbVst3Plugin::endEdit(int index) noexcept
{
    if (handler && isParameterIndex(index))
        handler->endEdit(idOfSlot(index));
}

void ReverbVst3Plugin::onEditorTimer() noexcept
{
    applyPendingProgram();
    if (restartRequested.exchange(false, std::memory_order_acq_rel) && handler)
        handler->restartComponent(kParamValuesChanged);
}

// ---- IEditController2 -----------------------------------------------------------------------

tresult ReverbVst3Plugin::setKnobMode(int32 mode) noexcept
{
    if (mode < kCircularMode || mode > kLinearMode)
        return kInvalidArgument;
    setEditorKnobMode(mode);
    return kResultOk;
}

// ---- IUnitInfo ------------------------------------------------------------------------------

tresult ReverbVst3Plugin::getUnitInfo(int32 index, UnitInfo* info) noexcept
{
    if (!info || index != 0)
        return kInvalidArgument;
    std::memset(info, 0, sizeof *info);
    info->id = vst3ids::kUnitId;
    info->parentUnitId = kNoParentUnitId;
    copyToUtf16("Tessivane", info->name, 128);
    info->programListId = vst3ids::kProgramListId;
    return kResultOk;
}

tresult ReverbVst3Plugin::getProgramListInfo(int32 index, ProgramListInfo* info) noexcept
{
    if (!info || index != 0)
        return kInvalidArgument;
    std::memset(info, 0, sizeof *info);
    info->id = vst3ids::kProgramListId;
    copyToUtf16("Programs", info->name, 128);
    info->programCount = ReverbCore::numPrograms();
    return kResultTrue;
}

tresult ReverbVst3Plugin::getProgramName(ProgramListID list, int32 program, char16* name) noexcept
{
    char text[kProgramNameSize] = {};
    if (!name || list != vst3ids::kProgramListId || !core->programName(program, text, sizeof text))
        return kInvalidArgument;
    copyToUtf16(text, name, 128);
    return kResultTrue;
}

} // namespace tessivane::vst3face
