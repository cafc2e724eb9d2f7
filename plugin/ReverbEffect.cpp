/*
 * Answers a VST 2 host's calls from a ReverbCore, which holds the values, the programs and the
 * engine. The effect itself adds the fixed texts, the pin descriptions and the copying into the
 * host's buffers. Changes made through setParameter and setProgram go to the core first and are
 * then announced through valueChanged, which a derived class can extend to pass the value on.
 */
#include "plugin/ReverbEffect.h"

#include "plugin/Vst2ParameterTexts.h"
#include "vst2/AEffEditor.h"
#include "vst2/KernelNameQuery.h"

#include <array>
#include <cstdio>
#include <cstring>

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

// Shared by the input and output queries. An index other than 0 or 1 answers false and leaves the
// properties untouched.
bool fillPin(const std::array<const char*, 2>& labels, VstInt32 index, VstPinProperties* properties)
{
    if (index < 0 || index >= static_cast<VstInt32>(labels.size()))
        return false;
    AudioEffect::copyText(properties->label, labels[static_cast<std::size_t>(index)], sizeof properties->label);
    properties->flags = kVstPinIsActive | kVstPinIsStereo;
    return true;
}

} // namespace

// The base class is constructed before the core member, so getSampleRate() can already be asked
// here. If the core's allocation throws, the exception leaves the constructor and the entry
// refuses the effect.
ReverbEffect::ReverbEffect(audioMasterCallback host)
    : AudioEffectX(host, ReverbCore::numPrograms(), kNumParameters), core(std::make_unique<ReverbCore>(getSampleRate()))
{
    setNumInputs(2);
    setNumOutputs(2);
    canMono();
    canProcessReplacing();
    setUniqueID(kTessivaneUniqueId);
    // A double negative: the effect does have a tail, and getGetTailSize reports its length.
    noTail(false);
}

ReverbEffect::~ReverbEffect() = default;

// ---- Parameters ------------------------------------------------------------------------------

void ReverbEffect::setParameter(VstInt32 index, float v)
{
    // Store before announcing, so that a listener that reads the parameter back finds the new
    // value.
    core->setValue(index, v);
    valueChanged(index, v);
}

// The base version only asks an attached editor to refresh and ignores which value changed;
// EditedReverbEffect calls it and then hands index and value to its editor.
void ReverbEffect::valueChanged(VstInt32 /*index*/, float /*value*/)
{
    if (editor)
        editor->postUpdate();
}

float ReverbEffect::getParameter(VstInt32 index)
{
    return core->value(index);
}

void ReverbEffect::getParameterLabel(VstInt32 index, char* label)
{
    // For an index outside 0..15 the host's buffer stays as it was; the display and name queries
    // do the same.
    if (isParameterIndex(index))
        copyText(label, kVst2ParameterTexts[static_cast<std::size_t>(index)].label, kParamTextBytes);
}

void ReverbEffect::getParameterDisplay(VstInt32 index, char* text)
{
    if (isParameterIndex(index))
        formatParameterDisplay(index, core->value(index), text, kParamTextBytes);
}

void ReverbEffect::getParameterName(VstInt32 index, char* text)
{
    if (isParameterIndex(index))
        copyText(text, kVst2ParameterTexts[static_cast<std::size_t>(index)].name, kParamTextBytes);
}

// ---- Audio -----------------------------------------------------------------------------------

void ReverbEffect::process(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    // VST 2's process adds to what the output buffers already hold, while processReplacing
    // overwrites them; the last argument is the only difference between the two. Both rely on the
    // host supplying the two inputs and two outputs declared in the constructor.
    core->process(inputs[0], inputs[1], outputs[0], outputs[1], sampleFrames, true);
}

void ReverbEffect::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    core->process(inputs[0], inputs[1], outputs[0], outputs[1], sampleFrames, false);
}

void ReverbEffect::setSampleRate(float rate)
{
    // The core keeps its old rate when the new one's storage cannot be had; so does the effect.
    core->setSampleRate(rate);
    // Has to come second: when the core throws, this line is skipped and both keep the same old
    // rate.
    AudioEffectX::setSampleRate(rate);
}

void ReverbEffect::suspend()
{
    core->suspend();
}

void ReverbEffect::resume()
{
    core->resume();
}

// ---- Programs --------------------------------------------------------------------------------

void ReverbEffect::setProgram(VstInt32 program)
{
    // A program number out of range is ignored: the current program stays and no change is
    // announced.
    if (program < 0 || program >= ReverbCore::numPrograms())
        return;
    core->selectProgram(program);
    // The values are read back from the core after the switch, so the editor is told what the core
    // now holds.
    for (const int index : kProgramOrder)
        valueChanged(index, core->value(index));
}

VstInt32 ReverbEffect::getProgram()
{
    return core->program();
}

void ReverbEffect::setProgramName(const char* name)
{
    core->setProgramName(name);
}

void ReverbEffect::getProgramName(char* name)
{
    char stored[kProgramNameSize];
    // Read once, so that the name and the number added to it belong to the same program even if
    // another thread switches programs in between.
    const int program = core->program();
    core->programName(program, stored, sizeof stored);
    // Only the whole name counts, so "Init A" is passed on as stored. The number is the index plus
    // one, as programs are counted from 0.
    if (std::strcmp(stored, kInitName) == 0) {
        char numbered[kProgramNameBytes + 16];
        std::snprintf(numbered, sizeof numbered, "%s %d", stored, program + 1);
        copyText(name, numbered, kProgramNameBytes);
    } else {
        copyText(name, stored, kProgramNameBytes);
    }
}

// Gives the name as stored, so "Init" carries no number here. An index the core refuses answers
// false and leaves the text alone.
bool ReverbEffect::getProgramNameIndexed(VstInt32 /*category*/, VstInt32 index, char* text)
{
    char stored[kProgramNameSize];
    if (!core->programName(index, stored, sizeof stored))
        return false;
    copyText(text, stored, kProgramNameBytes);
    return true;
}

bool ReverbEffect::copyProgram(VstInt32 destination)
{
    return core->copyProgram(destination);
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
    // The || binds tighter than the ?:, so either text gives 1. Any other gives 0, which in VST 2
    // means "don't know" rather than "no".
    return std::strcmp(text, "plugAsChannelInsert") == 0 || std::strcmp(text, "plugAsSend") == 0 ? 1 : 0;
}

VstInt32 ReverbEffect::getGetTailSize()
{
    return core->tailFrames();
}

VstIntPtr ReverbEffect::vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float /*opt*/)
{
    // Index and value must both match. The caller's buffer has to hold kKernelNameBytes.
    if (index != kKernelNameIndex || value != kKernelNameValue || !ptr)
        return 0;
    copyText(static_cast<char*>(ptr), core->kernelName(), kKernelNameBytes);
    return 1;
}

} // namespace tessivane
