#include "plugin/ReverbEffect.h"

#include "engine/ReverbEngine.h"
#include "vst2/AEffEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace tessivane {

namespace {

constexpr const char* kEffectName = "Tessivane";
constexpr const char* kVendorName = "Brassmarrow";
constexpr const char* kProductName = "Tessivane";
constexpr VstInt32 kVendorVersion = 1;

constexpr std::array<const char*, 2> kInputLabels{"Left In", "Right In"};
constexpr std::array<const char*, 2> kOutputLabels{"Left Out", "Right Out"};

// The one program name the host sees numbered: "Init" in program 4 reads "Init 5".
constexpr const char* kInitName = "Init";

// Tail: predelay plus this many decay times.
constexpr double kTailDecayTimes = 1.4;
constexpr float kSecondsPerMs = 0.001f;

constexpr std::size_t slotOf(VstInt32 index) noexcept
{
    return static_cast<std::size_t>(kParameterTable[static_cast<std::size_t>(index)].slot);
}

bool fillPin(const std::array<const char*, 2>& labels, VstInt32 index, VstPinProperties* properties)
{
    if (index < 0 || index >= static_cast<VstInt32>(labels.size()))
        return false;
    AudioEffect::copyText(properties->label, labels[static_cast<std::size_t>(index)], sizeof properties->label);
    properties->flags = kVstPinIsActive | kVstPinIsStereo;
    return true;
}

// Relaxed atomic access to a program slot: the slot is written by setParameter on whichever
// thread the host uses and read by the program operations; each value travels whole.
float loadSlot(const float& slot) noexcept
{
    return std::atomic_ref<float>(const_cast<float&>(slot)).load(std::memory_order_relaxed);
}

void storeSlot(float& slot, float v) noexcept
{
    std::atomic_ref<float>(slot).store(v, std::memory_order_relaxed);
}

} // namespace

ReverbEffect::ReverbEffect(audioMasterCallback host)
    : AudioEffectX(host, kNumPrograms, kNumParameters)
{
    // The bank: every record starts as preset 0, then record i gets preset i.
    programs = std::make_unique<std::array<ReverbProgram, kNumPrograms>>();
    for (int i = 0; i < kNumPrograms; ++i)
        (*programs)[static_cast<std::size_t>(i)].loadFactoryPreset(i);

    engine = std::make_unique<ReverbEngine>();
    setProgram(0);

    setNumInputs(2);
    setNumOutputs(2);
    canMono();
    canProcessReplacing();
    setUniqueID(kTessivaneUniqueId);
    noTail(false);

    applyAllParameters();
    if (engine)
        engine->reset();
}

ReverbEffect::~ReverbEffect() = default;

ReverbProgram& ReverbEffect::currentProgram() noexcept
{
    return (*programs)[static_cast<std::size_t>(curProgram.load(std::memory_order_relaxed))];
}

float ReverbEffect::value(VstInt32 index) const noexcept
{
    return values[static_cast<std::size_t>(index)].load(std::memory_order_relaxed);
}

// ---- Parameters ------------------------------------------------------------------------------

void ReverbEffect::setParameter(VstInt32 index, float v)
{
    if (isParameterIndex(index)) {
        values[static_cast<std::size_t>(index)].store(v, std::memory_order_relaxed);
        storeSlot(currentProgram().values[slotOf(index)], v);
        changed.fetch_or(std::uint32_t{1} << index, std::memory_order_release);
    }
    if (editor)
        editor->postUpdate();
}

float ReverbEffect::getParameter(VstInt32 index)
{
    return isParameterIndex(index) ? value(index) : 0.0f;
}

void ReverbEffect::applyParameter(VstInt32 index) noexcept
{
    const float mapped = static_cast<float>(mapParameter(index, value(index)));
    switch (index) {
    case kOutput:
    case kMix: applyGains(); break;
    case kQuality: engine->setQuality(mapped); break;
    case kDensity: engine->setDensity(mapped); break;
    case kPredelay: engine->setPredelay(mapped); break;
    case kDecayTime: engine->setDecayTime(mapped); break;
    case kDecayLow: engine->setDecayLow(mapped); break;
    case kDecayHigh: engine->setDecayHigh(mapped); break;
    case kLowXOver: engine->setLowCrossover(mapped); break;
    case kHighXOver: engine->setHighCrossover(mapped); break;
    case kLowBand: {
        const bool on = isSwitchOn(value(kLowBand));
        lowBandOn.store(on, std::memory_order_relaxed);
        engine->setLowBand(on);
        break;
    }
    case kHighBand: {
        const bool on = isSwitchOn(value(kHighBand));
        highBandOn.store(on, std::memory_order_relaxed);
        engine->setHighBand(on);
        break;
    }
    case kLowFreq: engine->setLowFreq(mapped); break;
    case kLowGain: engine->setLowGain(mapped); break;
    case kHighFreq: engine->setHighFreq(mapped); break;
    case kHighGain: engine->setHighGain(mapped); break;
    default: break;
    }
}

void ReverbEffect::applyGains() noexcept
{
    const OutputGains gains = updateGains(value(kOutput), value(kMix));
    engine->setWetGain(gains.wet);
    engine->setDryGain(gains.dry);
}

namespace {

// The order in which the engine receives the parameters (Output and Mix go first, as gains).
constexpr std::array<VstInt32, 14> kEngineOrder{
    kDecayTime, kDecayLow, kDecayHigh, kPredelay, kQuality, kDensity, kLowXOver, kHighXOver,
    kLowFreq, kLowGain, kHighFreq, kHighGain, kLowBand, kHighBand,
};

constexpr std::uint32_t bit(VstInt32 index) noexcept
{
    return std::uint32_t{1} << index;
}

} // namespace

void ReverbEffect::applyChanges() noexcept
{
    const std::uint32_t bits = changed.exchange(0, std::memory_order_acquire);
    if (bits == 0)
        return;
    if (bits & (bit(kOutput) | bit(kMix)))
        applyGains();
    for (VstInt32 index : kEngineOrder)
        if (bits & bit(index))
            applyParameter(index);
}

void ReverbEffect::applyAllParameters()
{
    // Everything goes now, so nothing marked before is left for the next block.
    changed.exchange(0, std::memory_order_acquire);
    applyGains();
    engine->setSampleRate(getSampleRate());
    for (VstInt32 index : kEngineOrder)
        applyParameter(index);
}

void ReverbEffect::getParameterLabel(VstInt32 index, char* label)
{
    if (isParameterIndex(index))
        copyText(label, kParameterTable[static_cast<std::size_t>(index)].label, kParamTextBytes);
}

void ReverbEffect::getParameterDisplay(VstInt32 index, char* text)
{
    if (isParameterIndex(index))
        formatParameterDisplay(index, value(index), text, kParamTextBytes);
}

void ReverbEffect::getParameterName(VstInt32 index, char* text)
{
    if (isParameterIndex(index))
        copyText(text, kParameterTable[static_cast<std::size_t>(index)].name, kParamTextBytes);
}

// ---- Audio -----------------------------------------------------------------------------------

namespace {

using Kernel = void (ReverbEngine::*)(const float*, const float*, float*, float*, int32_t) noexcept;

// The kernel of each form, indexed [lowBandOn][highBandOn].
constexpr Kernel kAddingKernels[2][2] = {
    {&ReverbEngine::processOneBand, &ReverbEngine::processHighSplit},
    {&ReverbEngine::processLowSplit, &ReverbEngine::processThreeBands},
};
constexpr Kernel kReplacingKernels[2][2] = {
    {&ReverbEngine::processOneBandReplacing, &ReverbEngine::processHighSplitReplacing},
    {&ReverbEngine::processLowSplitReplacing, &ReverbEngine::processThreeBandsReplacing},
};

} // namespace

// The band flags are read once per block, so a switch takes effect at the next block.
void ReverbEffect::runKernel(const Kernel (&kernels)[2][2], float** inputs, float** outputs,
                             VstInt32 sampleFrames) noexcept
{
    // The one place where changes reach the engine while audio runs: before the block's first
    // sample, on the thread that runs the kernel.
    applyChanges();
    const bool low = lowBandOn.load(std::memory_order_relaxed);
    const bool high = highBandOn.load(std::memory_order_relaxed);
    (engine.get()->*kernels[low][high])(inputs[0], inputs[1], outputs[0], outputs[1], sampleFrames);
}

void ReverbEffect::process(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    runKernel(kAddingKernels, inputs, outputs, sampleFrames);
}

void ReverbEffect::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    runKernel(kReplacingKernels, inputs, outputs, sampleFrames);
}

void ReverbEffect::setSampleRate(float rate)
{
    const float old = getSampleRate();
    AudioEffectX::setSampleRate(rate);
    try {
        engine->setSampleRate(rate);
    } catch (...) {
        // The engine stayed at the old rate; so does the effect.
        AudioEffectX::setSampleRate(old);
        throw;
    }
}

void ReverbEffect::suspend()
{
    if (engine)
        engine->reset();
}

void ReverbEffect::resume()
{
    if (engine)
        engine->reset();
    applyAllParameters();
}

// ---- Programs --------------------------------------------------------------------------------

void ReverbEffect::setProgram(VstInt32 program)
{
    if (program < 0 || program >= kNumPrograms)
        return;
    curProgram.store(program, std::memory_order_relaxed);
    const ReverbProgram& p = (*programs)[static_cast<std::size_t>(program)];
    for (std::size_t slot = 0; slot < kSlotParameters.size(); ++slot)
        setParameter(kSlotParameters[slot], loadSlot(p.values[slot]));
}

void ReverbEffect::setProgramName(const char* name)
{
    ReverbProgram& p = currentProgram();
    copyText(p.name, name, sizeof p.name);
}

void ReverbEffect::getProgramName(char* name)
{
    const ReverbProgram& p = currentProgram();
    if (std::strcmp(p.name, kInitName) == 0) {
        char numbered[kProgramNameBytes + 16];
        std::snprintf(numbered, sizeof numbered, "%s %d", p.name, getProgram() + 1);
        copyText(name, numbered, kProgramNameBytes);
    } else {
        copyText(name, p.name, kProgramNameBytes);
    }
}

bool ReverbEffect::getProgramNameIndexed(VstInt32 /*category*/, VstInt32 index, char* text)
{
    if (index < 0 || index >= kNumPrograms)
        return false;
    copyText(text, (*programs)[static_cast<std::size_t>(index)].name, kProgramNameBytes);
    return true;
}

bool ReverbEffect::copyProgram(VstInt32 destination)
{
    if (destination < 0 || destination >= kNumPrograms)
        return false;
    const ReverbProgram& source = currentProgram();
    ReverbProgram& target = (*programs)[static_cast<std::size_t>(destination)];
    for (std::size_t slot = 0; slot < source.values.size(); ++slot)
        storeSlot(target.values[slot], loadSlot(source.values[slot]));
    if (&target != &source)
        std::memcpy(target.name, source.name, sizeof target.name);
    return true;
}

// ---- Host queries ----------------------------------------------------------------------------

bool ReverbEffect::getInputProperties(VstInt32 index, VstPinProperties* properties)
{
    return fillPin(kInputLabels, index, properties);
}

bool ReverbEffect::getOutputProperties(VstInt32 index, VstPinProperties* properties)
{
    return fillPin(kOutputLabels, index, properties);
}

VstInt32 ReverbEffect::getPlugCategory()
{
    return kPlugCategRoomFx;
}

bool ReverbEffect::getEffectName(char* name)
{
    copyText(name, kEffectName, kEffectNameBytes);
    return true;
}

bool ReverbEffect::getVendorString(char* text)
{
    copyText(text, kVendorName, kVendorTextBytes);
    return true;
}

bool ReverbEffect::getProductString(char* text)
{
    copyText(text, kProductName, kVendorTextBytes);
    return true;
}

VstInt32 ReverbEffect::getVendorVersion()
{
    return kVendorVersion;
}

VstInt32 ReverbEffect::canDo(const char* text)
{
    return std::strcmp(text, "plugAsChannelInsert") == 0 || std::strcmp(text, "plugAsSend") == 0 ? 1 : 0;
}

VstInt32 ReverbEffect::getGetTailSize()
{
    double decayMs = mapParameter(kDecayTime, value(kDecayTime));
    const double factor = std::max(mapParameter(kDecayLow, value(kDecayLow)),
                                   mapParameter(kDecayHigh, value(kDecayHigh)));
    if (factor > 1.0)
        decayMs *= factor;
    const double predelayMs = mapParameter(kPredelay, value(kPredelay));
    const double tail = std::ceil((predelayMs + kTailDecayTimes * decayMs) *
                                  (static_cast<double>(getSampleRate()) * static_cast<double>(kSecondsPerMs)));
    // Values outside 0..1 can make any number: answer within the record's integer range.
    if (!(tail > 0.0))
        return 0;
    if (tail >= static_cast<double>(std::numeric_limits<VstInt32>::max()))
        return std::numeric_limits<VstInt32>::max();
    return static_cast<VstInt32>(tail);
}

} // namespace tessivane
