/*
 * Makes one effect by calling a plug-in's entry, answers the calls the plug-in makes back into the
 * host, and drives it through the dispatcher and process pointers. The static callback has no
 * context of its own, so it looks up the instance by AEffect in a process-wide table, or falls
 * back to the instance whose entry is running on the thread. Each call that reaches an instance is
 * recorded before it is answered. Requests to the plug-in pass through `dispatch` for the most
 * part, which answers 0 once `close` has cleared the pointer.
 */
#include "host/HostedEffect.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tessivane {

namespace {

// Instances by AEffect, for the callback. A handful of entries at most, so a vector will do.
std::mutex registryMutex;
// Guarded by `registryMutex`; an entry is added after the entry point returns and removed after
// effClose.
std::vector<std::pair<const AEffect*, HostedEffect*>> registry;

// The instance whose entry is running on this thread: it receives the calls that come before
// its AEffect is registered.
thread_local HostedEffect* instanceInEntry = nullptr;

// A registered AEffect wins over the thread's own instance, so a plug-in already running is still
// found while another one is being created on the same thread. A null or unregistered AEffect
// falls through to `instanceInEntry`, which is null outside an entry call.
HostedEffect* findInstance(const AEffect* effect)
{
    if (effect) {
        std::lock_guard lock(registryMutex);
        for (const auto& [known, instance] : registry)
            if (known == effect)
                return instance;
    }
    return instanceInEntry;
}

// Copies at most size - 1 characters and then a zero: with size 4, "Tessivane" becomes "Tes". A
// null destination or a size of 0 writes nothing, which also keeps size - 1 from wrapping round.
void copyBounded(void* destination, std::size_t size, const char* text)
{
    if (!destination || size == 0)
        return;
    auto* out = static_cast<char*>(destination);
    std::size_t length = std::min(std::strlen(text), size - 1);
    std::memcpy(out, text, length);
    out[length] = '\0';
}

} // namespace

// The answers are set before the entry runs, because the plug-in may ask for version, rate or
// block size from inside it.
HostedEffect::HostedEffect(const PluginLibrary& library, HostSettings settings)
    : versionAnswer_(settings.versionAnswer),
      sampleRate_(settings.sampleRate),
      blockSize_(settings.blockSize)
{
    // The previous value is put back afterwards rather than null, so an entry that leads to the
    // creation of another instance on this thread gets its own calls again.
    HostedEffect* outer = std::exchange(instanceInEntry, this);
    AEffect* effect = library.entry()(&HostedEffect::hostCallback);
    instanceInEntry = outer;
    if (effect && effect->magic != kEffectMagic)
        effect = nullptr; // not an effect we can talk to; nothing safe to call on it
    if (effect) {
        std::lock_guard lock(registryMutex);
        registry.emplace_back(effect, this);
    }
    effect_ = effect;
}

HostedEffect::~HostedEffect()
{
    close();
}

VstIntPtr HostedEffect::hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                     VstIntPtr value, void* ptr, float opt)
{
    if (HostedEffect* instance = findInstance(effect))
        return instance->answer(effect, opcode, index, value, ptr, opt);
    // A call we cannot place (an unknown AEffect on another thread): answer as a plain host.
    return opcode == audioMasterVersion ? 2400 : 0;
}

VstIntPtr HostedEffect::answer(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                               void* ptr, float opt)
{
    // Recorded ahead of the switch, so opcodes that this host answers with 0 are kept too.
    HostCall call{opcode, index, value, opt, effect != nullptr, {}};
    // The text is copied because the record outlives the call; reading stops at 256 bytes if no
    // zero comes first.
    if (opcode == audioMasterCanDo && ptr)
        call.text.assign(static_cast<const char*>(ptr), strnlen(static_cast<const char*>(ptr), 256));
    {
        std::lock_guard lock(callsMutex_);
        calls_.push_back(std::move(call));
    }
    switch (opcode) {
    case audioMasterVersion:
        return versionAnswer_;
    case audioMasterCurrentId:
        return effect ? effect->uniqueID : 0;
    case audioMasterIdle:
    case audioMasterAutomate:
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
    case audioMasterUpdateDisplay:
        return 1;
    case audioMasterGetSampleRate:
        // The cast drops any fraction: 44100.5 is answered as 44100.
        return static_cast<VstIntPtr>(sampleRate());
    case audioMasterGetBlockSize:
        return blockSize();
    case audioMasterGetVendorString:
        copyBounded(ptr, kVstMaxVendorStrLen, "Tessivane");
        return 1;
    case audioMasterGetProductString:
        copyBounded(ptr, kVstMaxProductStrLen, "tessivane host");
        return 1;
    case audioMasterGetVendorVersion:
        return 1;
    default:
        // canDo included: this host offers no optional feature (0 = "don't know").
        return 0;
    }
}

// Returns a copy made under the lock, so the caller can walk it while the plug-in goes on calling.
std::vector<HostCall> HostedEffect::calls() const
{
    std::lock_guard lock(callsMutex_);
    return calls_;
}

std::size_t HostedEffect::countCalls(VstInt32 opcode) const
{
    std::lock_guard lock(callsMutex_);
    return static_cast<std::size_t>(std::count_if(
        calls_.begin(), calls_.end(), [opcode](const HostCall& c) { return c.opcode == opcode; }));
}

void HostedEffect::clearCalls()
{
    std::lock_guard lock(callsMutex_);
    calls_.clear();
}

VstIntPtr HostedEffect::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                 float opt)
{
    return effect_ ? effect_->dispatcher(effect_, opcode, index, value, ptr, opt) : 0;
}

// With 8 bytes filled with 0x7f, a plug-in that writes "Hall" and a zero gives length 4 and
// `terminated` true. If no zero is written, the length is 8, equal to the buffer size, and
// `terminated` is false.
HostText HostedEffect::dispatchText(VstInt32 opcode, VstInt32 index, std::size_t bufferSize,
                                    char fill)
{
    HostText result;
    if (!effect_ || bufferSize == 0)
        return result;
    std::vector<char> buffer(bufferSize, fill);
    result.answer = dispatch(opcode, index, 0, buffer.data());
    std::size_t length = strnlen(buffer.data(), bufferSize);
    result.terminated = length < bufferSize;
    result.text.assign(buffer.data(), length);
    return result;
}

std::string HostedEffect::text(VstInt32 opcode, VstInt32 index)
{
    return dispatchText(opcode, index, 256, '\0').text;
}

void HostedEffect::open() { dispatch(effOpen); }

void HostedEffect::close()
{
    if (!effect_)
        return;
    // Cleared before effClose goes out, so a repeated `close`, such as the destructor's after an
    // explicit one, does nothing.
    AEffect* effect = std::exchange(effect_, nullptr);
    // The effect is still registered here, so calls it makes while closing reach this instance.
    // The lock is taken only afterwards: `findInstance` locks the same non-recursive mutex and
    // would deadlock.
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    std::lock_guard lock(registryMutex);
    std::erase_if(registry, [effect](const auto& entry) { return entry.first == effect; });
}

void HostedEffect::setSampleRate(float rate)
{
    // Stored before the dispatch, so a plug-in that asks for the rate while handling the opcode
    // gets the new one. The rate travels in `opt`, whereas `setBlockSize` sends its number in
    // `value`.
    sampleRate_.store(rate, std::memory_order_relaxed);
    dispatch(effSetSampleRate, 0, 0, nullptr, rate);
}

void HostedEffect::setBlockSize(VstInt32 frames)
{
    blockSize_.store(frames, std::memory_order_relaxed);
    dispatch(effSetBlockSize, 0, frames);
}

void HostedEffect::mainsChanged(bool on) { dispatch(effMainsChanged, 0, on ? 1 : 0); }

std::string HostedEffect::effectName() { return text(effGetEffectName); }
std::string HostedEffect::vendorString() { return text(effGetVendorString); }
std::string HostedEffect::productString() { return text(effGetProductString); }
VstIntPtr HostedEffect::vendorVersion() { return dispatch(effGetVendorVersion); }
VstIntPtr HostedEffect::plugCategory() { return dispatch(effGetPlugCategory); }
VstIntPtr HostedEffect::vstVersion() { return dispatch(effGetVstVersion); }

VstIntPtr HostedEffect::canDo(const std::string& query)
{
    // The dispatcher takes an untyped mutable pointer for all opcodes, hence the cast; the text is
    // meant as input.
    return dispatch(effCanDo, 0, 0, const_cast<char*>(query.c_str()));
}

VstIntPtr HostedEffect::tailSize() { return dispatch(effGetTailSize); }

bool HostedEffect::inputProperties(VstInt32 index, VstPinProperties& properties)
{
    return dispatch(effGetInputProperties, index, 0, &properties) != 0;
}

bool HostedEffect::outputProperties(VstInt32 index, VstPinProperties& properties)
{
    return dispatch(effGetOutputProperties, index, 0, &properties) != 0;
}

std::string HostedEffect::parameterName(VstInt32 index) { return text(effGetParamName, index); }
std::string HostedEffect::parameterLabel(VstInt32 index) { return text(effGetParamLabel, index); }
std::string HostedEffect::parameterDisplay(VstInt32 index) { return text(effGetParamDisplay, index); }

float HostedEffect::getParameter(VstInt32 index)
{
    return effect_ ? effect_->getParameter(effect_, index) : 0.0f;
}

void HostedEffect::setParameter(VstInt32 index, float value)
{
    if (effect_)
        effect_->setParameter(effect_, index, value);
}

bool HostedEffect::canBeAutomated(VstInt32 index) { return dispatch(effCanBeAutomated, index) != 0; }

VstIntPtr HostedEffect::program() { return dispatch(effGetProgram); }
void HostedEffect::setProgram(VstInt32 number) { dispatch(effSetProgram, 0, number); }

// The begin and end opcodes must enclose the change, in this order; `setProgram` sends the middle
// one alone.
void HostedEffect::selectProgram(VstInt32 number)
{
    dispatch(effBeginSetProgram);
    dispatch(effSetProgram, 0, number);
    dispatch(effEndSetProgram);
}

std::string HostedEffect::programName() { return text(effGetProgramName); }

void HostedEffect::setProgramName(const std::string& name)
{
    dispatch(effSetProgramName, 0, 0, const_cast<char*>(name.c_str()));
}

std::optional<std::string> HostedEffect::programNameIndexed(VstInt32 number)
{
    if (!effect_)
        return std::nullopt;
    std::vector<char> buffer(256, '\0');
    // Category -1: any category, as hosts ask.
    if (dispatch(effGetProgramNameIndexed, number, -1, buffer.data()) == 0)
        return std::nullopt;
    // The length is bounded by the buffer, so a name without a terminator yields 256 characters at
    // most.
    return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

VstIntPtr HostedEffect::copyProgram(VstInt32 destination)
{
    return dispatch(effCopyProgram, destination);
}

// Does nothing when the effect is closed or leaves this pointer null; the output buffers then keep
// what they held.
void HostedEffect::process(float** inputs, float** outputs, VstInt32 frames)
{
    if (effect_ && effect_->process)
        effect_->process(effect_, inputs, outputs, frames);
}

void HostedEffect::processReplacing(float** inputs, float** outputs, VstInt32 frames)
{
    if (effect_ && effect_->processReplacing)
        effect_->processReplacing(effect_, inputs, outputs, frames);
}

} // namespace tessivane
