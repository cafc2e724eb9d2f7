#pragma once

// The extended effect base: the dispatcher opcodes added after the first version of the
// interface (names, categories, pins, capabilities, tail, program listing, key and knob events
// of the editor) and the host callbacks that go with them.

#include "vst2/AudioEffect.h"

namespace tessivane {

class AudioEffectX : public AudioEffect {
public:
    using AudioEffect::AudioEffect;

    // Opcodes of this class; every other one goes to AudioEffect::dispatcher.
    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                         float opt) override;

    // ---- Answers to the host (defaults are what a host sees unless overridden) ------------

    virtual VstInt32 processEvents(void* /*events*/) { return 0; }
    virtual bool canParameterBeAutomated(VstInt32 /*index*/) { return true; }
    virtual bool string2parameter(VstInt32 /*index*/, char* /*text*/) { return false; }
    virtual VstInt32 getNumCategories() { return 1; }
    // Writes at most kProgramNameBytes bytes, zero included; false when there is no such program.
    virtual bool getProgramNameIndexed(VstInt32 /*category*/, VstInt32 /*index*/, char* /*text*/) { return false; }
    virtual bool copyProgram(VstInt32 /*destination*/) { return false; }
    // Fill only what they set of the host's record; false when there is no such pin.
    virtual bool getInputProperties(VstInt32 /*index*/, VstPinProperties* /*properties*/) { return false; }
    virtual bool getOutputProperties(VstInt32 /*index*/, VstPinProperties* /*properties*/) { return false; }
    virtual VstInt32 getPlugCategory() { return kPlugCategUnknown; }
    virtual bool setBypass(bool /*on*/) { return false; }
    // Write at most kEffectNameBytes / kVendorTextBytes bytes, zero included.
    virtual bool getEffectName(char* /*name*/) { return false; }
    virtual bool getVendorString(char* /*text*/) { return false; }
    virtual bool getProductString(char* /*text*/) { return false; }
    virtual VstInt32 getVendorVersion() { return 0; }
    virtual VstIntPtr vendorSpecific(VstInt32 /*index*/, VstIntPtr /*value*/, void* /*ptr*/, float /*opt*/) { return 0; }
    // 1 yes, 0 don't know, -1 no. `text` is the host's zero-terminated feature name.
    virtual VstInt32 canDo(const char* /*text*/) { return 0; }
    // Samples the output rings on after the input stops; 0 = not specified.
    virtual VstInt32 getGetTailSize() { return 0; }
    virtual bool getParameterProperties(VstInt32 /*index*/, VstParameterProperties* /*properties*/) { return false; }
    virtual VstInt32 getVstVersion() { return 2200; }
    virtual bool beginSetProgram() { return false; }
    virtual bool endSetProgram() { return false; }
    virtual VstInt32 startProcess() { return 0; }
    virtual VstInt32 stopProcess() { return 0; }
    virtual bool setProcessPrecision(VstInt32 /*precision*/) { return false; }

    // ---- Host callback wrappers ------------------------------------------------------------

    // Bracket a user's gesture on parameter `index` (audioMasterBeginEdit / EndEdit).
    virtual bool beginEdit(VstInt32 index);
    virtual bool endEdit(VstInt32 index);
    // Asks the host to resize the editor window (audioMasterSizeWindow).
    virtual bool sizeWindow(VstInt32 width, VstInt32 height);
    // Tells the host that names or values changed outside a parameter call.
    virtual bool updateDisplay();
    // The host's answer to audioMasterCanDo: 1 yes, 0 don't know, -1 no.
    virtual VstInt32 canHostDo(const char* text);

    // ---- Set-up of the AEffect record -------------------------------------------------------

    // noTail(true) tells the host the effect is silent without input (effFlagsNoSoundInStop).
    void noTail(bool state = true) noexcept { setFlag(effFlagsNoSoundInStop, state); }
    void isSynth(bool state = true) noexcept { setFlag(effFlagsIsSynth, state); }
};

} // namespace tessivane
