// A tiny VST 2 plug-in for the host library's tests, written straight against the ABI header so
// that the host is tested without our own plug-in layer. Two inputs, two outputs, two
// parameters (gain and offset: out = in * gain + offset), three programs.
//
// Built twice: with VSTPluginMain (the default) and, with FAKE_ENTRY_MAIN_ONLY, with `main` only.
// Hooks for the tests: initialDelay holds the host's sample-rate answer during the entry;
// setParameter echoes audioMasterAutomate; effEditIdle asks audioMasterIdle; the label of
// parameter 1 is eight bytes without a terminator.
#include "vst2/VstInterface.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

struct FakeEffect {
    AEffect effect{};
    audioMasterCallback host = nullptr;
    float params[2] = {1.0f, 0.0f};
    VstInt32 program = 0;
    char programNames[3][24] = {"First", "Second", "Third"};
};

FakeEffect* fakeOf(AEffect* effect) { return static_cast<FakeEffect*>(effect->object); }

void copyText(void* ptr, const char* text, std::size_t size)
{
    std::snprintf(static_cast<char*>(ptr), size, "%s", text);
}

VstIntPtr dispatcher(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                     float opt)
{
    FakeEffect* fake = fakeOf(effect);
    switch (opcode) {
    case effClose:
        delete fake;
        return 1;
    case effSetProgram:
        if (value >= 0 && value < 3)
            fake->program = static_cast<VstInt32>(value);
        return 0;
    case effGetProgram:
        return fake->program;
    case effSetProgramName:
        copyText(fake->programNames[fake->program], static_cast<const char*>(ptr), 24);
        return 0;
    case effGetProgramName:
        copyText(ptr, fake->programNames[fake->program], 24);
        return 0;
    case effGetProgramNameIndexed:
        if (index < 0 || index >= 3)
            return 0;
        copyText(ptr, fake->programNames[index], 24);
        return 1;
    case effGetParamName:
        if (index == 0 || index == 1)
            copyText(ptr, index == 0 ? "Gain" : "Offset", 24);
        return 0;
    case effGetParamLabel:
        if (index == 0)
            copyText(ptr, "x", 24);
        else if (index == 1)
            std::memcpy(ptr, "UNTERMIN", 8);
        return 0;
    case effGetParamDisplay:
        if (index == 0 || index == 1)
            std::snprintf(static_cast<char*>(ptr), 24, "%.2f", fake->params[index]);
        return 0;
    case effSetSampleRate:
        // Echoed so that a test sees the rate arrive in `opt`.
        fake->host(effect, audioMasterGetSampleRate, 0, 0, nullptr, opt);
        return 0;
    case effSetBlockSize:
        fake->host(effect, audioMasterGetBlockSize, 0, value, nullptr, 0.0f);
        return 0;
    case effGetEffectName:
        copyText(ptr, "Fake Effect", 32);
        return 1;
    case effGetVendorString:
        copyText(ptr, "Tessivane Tests", 64);
        return 1;
    case effGetProductString:
        copyText(ptr, "Fake", 64);
        return 1;
    case effGetVendorVersion:
        return 3;
    case effGetPlugCategory:
        return kPlugCategEffect;
    case effGetVstVersion:
        return 2400;
    case effCanDo:
        return std::strcmp(static_cast<const char*>(ptr), "fakeFeature") == 0 ? 1 : 0;
    case effGetTailSize:
        return 1234;
    case effGetInputProperties:
    case effGetOutputProperties: {
        if (index < 0 || index > 1)
            return 0;
        auto* pin = static_cast<VstPinProperties*>(ptr);
        std::snprintf(pin->label, sizeof pin->label, "Fake %s %d",
                      opcode == effGetInputProperties ? "In" : "Out", index);
        pin->flags = kVstPinIsActive;
        return 1;
    }
    case effEditIdle:
        fake->host(effect, audioMasterIdle, 0, 0, nullptr, 0.0f);
        return 0;
    default:
        return 0;
    }
}

void setParameter(AEffect* effect, VstInt32 index, float value)
{
    FakeEffect* fake = fakeOf(effect);
    if (index < 0 || index > 1)
        return;
    fake->params[index] = value;
    fake->host(effect, audioMasterAutomate, index, 0, nullptr, value);
}

float getParameter(AEffect* effect, VstInt32 index)
{
    return index == 0 || index == 1 ? fakeOf(effect)->params[index] : 0.0f;
}

void process(AEffect* effect, float** inputs, float** outputs, VstInt32 frames)
{
    const FakeEffect* fake = fakeOf(effect);
    for (int c = 0; c < 2; ++c)
        for (VstInt32 i = 0; i < frames; ++i)
            outputs[c][i] += inputs[c][i] * fake->params[0] + fake->params[1];
}

void processReplacing(AEffect* effect, float** inputs, float** outputs, VstInt32 frames)
{
    const FakeEffect* fake = fakeOf(effect);
    for (int c = 0; c < 2; ++c)
        for (VstInt32 i = 0; i < frames; ++i)
            outputs[c][i] = inputs[c][i] * fake->params[0] + fake->params[1];
}

AEffect* createFake(audioMasterCallback host)
{
    if (host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    auto* fake = new (std::nothrow) FakeEffect;
    if (!fake)
        return nullptr;
    fake->host = host;
    AEffect& e = fake->effect;
    e.magic = kEffectMagic;
    e.dispatcher = dispatcher;
    e.process = process;
    e.setParameter = setParameter;
    e.getParameter = getParameter;
    e.numPrograms = 3;
    e.numParams = 2;
    e.numInputs = 2;
    e.numOutputs = 2;
    e.flags = effFlagsCanReplacing;
    e.ioRatio = 1.0f;
    e.object = fake;
    e.uniqueID = VST_FOURCC('F', 'A', 'K', 'E');
    e.version = 7;
    e.processReplacing = processReplacing;
    // A call with the effect before the host has it back from the entry.
    e.initialDelay = static_cast<VstInt32>(host(&e, audioMasterGetSampleRate, 0, 0, nullptr, 0.0f));
    return &e;
}

} // namespace

#ifdef FAKE_ENTRY_MAIN_ONLY
// C++ will not name a function main; the assembler label gives the symbol its name.
extern "C" __attribute__((visibility("default"))) AEffect* fakeMain(audioMasterCallback host)
    __asm__("main");
extern "C" AEffect* fakeMain(audioMasterCallback host) { return createFake(host); }
#else
extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host)
{
    return createFake(host);
}
#endif
