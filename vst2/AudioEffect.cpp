/*
 * Connects the C-style AEffect record to a C++ object. The constructor fills the record with free
 * functions and stores the object in it; a host call enters one of them, finds the effect again
 * and runs the virtual method, with opcodes going through dispatcher(). Calls the other way leave
 * through callHost(), which passes the same record. An editor attaches itself with setEditor() and
 * is deleted with the effect. The text helpers format values within a given buffer size.
 */
#include "vst2/AudioEffect.h"

#include "vst2/AEffEditor.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace tessivane {

namespace {

// The host calls these through the AEffect record; each recovers the effect from `object`.
AudioEffect* owner(AEffect* e) noexcept { return static_cast<AudioEffect*>(e->object); }

// The dispatcher is where set-up (and so allocation) happens: nothing may unwind into the host.
VstIntPtr dispatchCall(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                       float opt) noexcept
{
    try {
        return owner(e)->dispatcher(opcode, index, value, ptr, opt);
    } catch (...) {
        return 0;
    }
}

// Unlike dispatchCall these have no try, so an exception from an override ends the process: audio
// and parameter code must not throw.
void processCall(AEffect* e, float** in, float** out, VstInt32 n) noexcept { owner(e)->process(in, out, n); }
void processReplacingCall(AEffect* e, float** in, float** out, VstInt32 n) noexcept { owner(e)->processReplacing(in, out, n); }
void processDoubleReplacingCall(AEffect* e, double** in, double** out, VstInt32 n) noexcept { owner(e)->processDoubleReplacing(in, out, n); }
void setParameterCall(AEffect* e, VstInt32 index, float value) noexcept { owner(e)->setParameter(index, value); }
float getParameterCall(AEffect* e, VstInt32 index) noexcept { return owner(e)->getParameter(index); }

} // namespace

AudioEffect::AudioEffect(audioMasterCallback host, VstInt32 programs, VstInt32 params)
    : audioMaster(host), numPrograms(programs), numParams(params), aeffect{}
{
    aeffect.magic = kEffectMagic;
    aeffect.dispatcher = dispatchCall;
    // Two distinct functions: hosts treat process == processReplacing as a broken plug-in.
    aeffect.process = processCall;
    aeffect.processReplacing = processReplacingCall;
    aeffect.processDoubleReplacing = processDoubleReplacingCall;
    aeffect.setParameter = setParameterCall;
    aeffect.getParameter = getParameterCall;
    aeffect.numPrograms = programs;
    aeffect.numParams = params;
    aeffect.numInputs = 1;
    aeffect.numOutputs = 2;
    aeffect.ioRatio = 1.0f;
    // Stored as an AudioEffect pointer, the exact type owner() casts back to, even when the object
    // is of a derived class.
    aeffect.object = this;
    aeffect.version = 1;
}

AudioEffect::~AudioEffect()
{
    // The member is cleared before the delete, so ~AEffEditor no longer finds itself registered
    // and does not call setEditor() on an effect being destroyed.
    AEffEditor* const owned = editor;
    editor = nullptr;
    delete owned;
}

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                  float opt)
{
    char* const text = static_cast<char*>(ptr);
    switch (opcode) {
    case effOpen: open(); return 0;
    // No member may be touched after the delete, so the answer is a constant.
    case effClose: close(); delete this; return 1;
    // The range is checked before the cast, which could otherwise wrap a large value into a valid
    // program number.
    case effSetProgram: if (value >= 0 && value < numPrograms) setProgram(static_cast<VstInt32>(value)); return 0;
    case effGetProgram: return getProgram();
    case effSetProgramName: if (text) setProgramName(text); return 0;
    case effGetProgramName: if (text) getProgramName(text); return 0;
    case effGetParamLabel: if (text) getParameterLabel(index, text); return 0;
    case effGetParamDisplay: if (text) getParameterDisplay(index, text); return 0;
    case effGetParamName: if (text) getParameterName(index, text); return 0;
    case effSetSampleRate: setSampleRate(opt); return 0;
    case effSetBlockSize: setBlockSize(static_cast<VstInt32>(value)); return 0;
    case effMainsChanged: if (value) resume(); else suspend(); return 0;
    case effEditGetRect: return editor && ptr ? editor->getRect(static_cast<ERect**>(ptr)) : 0;
    case effEditOpen: return editor ? editor->open(ptr) : 0;
    case effEditClose: if (editor) editor->close(); return 0;
    case effEditIdle: if (editor) editor->idle(); return 0;
    case effGetChunk: return ptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
    case effSetChunk: return ptr ? setChunk(ptr, static_cast<VstInt32>(value), index != 0) : 0;
    default: return 0;
    }
}

void AudioEffect::setParameterAutomated(VstInt32 index, float value)
{
    // Set first, so that a host reading the parameter back from inside the callback gets the new
    // value.
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

VstInt32 AudioEffect::getMasterVersion()
{
    return static_cast<VstInt32>(callHost(audioMasterVersion));
}

VstInt32 AudioEffect::getCurrentUniqueId()
{
    return static_cast<VstInt32>(callHost(audioMasterCurrentId));
}

void AudioEffect::masterIdle()
{
    callHost(audioMasterIdle);
}

void AudioEffect::setEditor(AEffEditor* newEditor) noexcept
{
    editor = newEditor;
    setFlag(effFlagsHasEditor, newEditor != nullptr);
}

void AudioEffect::setFlag(VstInt32 flag, bool state) noexcept
{
    aeffect.flags = state ? (aeffect.flags | flag) : (aeffect.flags & ~flag);
}

VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                float opt)
{
    return audioMaster ? audioMaster(&aeffect, opcode, index, value, ptr, opt) : 0;
}

void AudioEffect::copyText(char* destination, const char* source, std::size_t size) noexcept
{
    // For 0, size - 1 would wrap to a huge bound. With size 24, at most 23 characters are copied.
    if (size == 0)
        return;
    const std::size_t length = strnlen(source, size - 1);
    std::memcpy(destination, source, length);
    destination[length] = 0;
}

void AudioEffect::long2string(long value, char* text, std::size_t size) noexcept
{
    std::snprintf(text, size, "%7ld", value);
}

void AudioEffect::float2string(float value, char* text, std::size_t size) noexcept
{
    constexpr int kWidth = 8;
    const double v = value;
    // Infinity divided by ten stays infinity, so the digit loop below would never end.
    if (!std::isfinite(v)) {
        std::snprintf(text, size, "%f", v);
        return;
    }
    // Digits before the point, then the sign and the point take their share of the eight.
    int integerDigits = 1;
    for (double magnitude = std::fabs(v); magnitude >= 10.0; magnitude /= 10.0)
        ++integerDigits;
    // -12.5 has two integer digits, so 8 - 2 - 1 - 1 leaves four decimals: "-12.5000". 12345678
    // gives -1, raised to 0.
    int decimals = kWidth - integerDigits - 1 - (std::signbit(v) ? 1 : 0);
    if (decimals < 0)
        decimals = 0;
    // The largest float has 39 integer digits and prints without decimals, so 64 bytes hold every
    // result before copyText cuts it to size.
    char buffer[64];
    int length = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    // Rounding may carry into a new integer digit (9.9999999 -> 10.000000): give up one decimal.
    if (length > kWidth && decimals > 0)
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals - 1, v);
    copyText(text, buffer, size);
}

} // namespace tessivane
