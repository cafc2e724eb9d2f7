/*
 * Turns the host's numbered requests into calls on virtual methods that a plug-in overrides, and
 * wraps a few requests going the other way. A request enters through the dispatcher, which unpacks
 * index, value, ptr and opt for the chosen method and converts its answer to a VstIntPtr. Opcodes
 * without a case here fall through to the base class. Key events are first packed into a record
 * and handed to the editor, if there is one. The wrappers at the end go through callHost and
 * reduce the host's answer to a bool or a 32-bit number.
 */
#include "vst2/AudioEffectX.h"

#include "vst2/AEffEditor.h"

namespace tessivane {

namespace {

// The host's key opcodes carry the character in index, the key code in value, modifiers in opt.
VstKeyCode keyCode(VstInt32 index, VstIntPtr value, float opt) noexcept
{
    VstKeyCode key;
    key.character = index;
    // Keeps the low eight bits only: VKEY_LEFT (11) stays 11, while 256 would become 0.
    key.virt = static_cast<unsigned char>(value);
    // Modifier bits fit a byte; any other float (NaN, negative, huge) carries none we know, and
    // converting it would be undefined.
    key.modifier = opt >= 0.0f && opt < 256.0f ? static_cast<unsigned char>(opt) : 0;
    return key;
}

// An editor answers 1 for a key it used; anything else (e.g. -1, "not taken") is 0 for the host,
// which then handles the key itself.
VstIntPtr keyAnswer(VstInt32 editorAnswer) noexcept { return editorAnswer == 1 ? 1 : 0; }

} // namespace

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt)
{
    // The same pointer seen as characters, meaningful only in the cases that exchange strings.
    // Those test it first, so a null buffer answers 0 and the override is not called.
    char* const text = static_cast<char*>(ptr);
    switch (opcode) {
    case effProcessEvents: return processEvents(ptr);
    case effCanBeAutomated: return canParameterBeAutomated(index) ? 1 : 0;
    case effString2Parameter: return text && string2parameter(index, text) ? 1 : 0;
    case effGetNumProgramCategories: return getNumCategories();
    // The category travels in value and the program number in index, hence the swapped order.
    case effGetProgramNameIndexed: return text && getProgramNameIndexed(static_cast<VstInt32>(value), index, text) ? 1 : 0;
    case effCopyProgram: return copyProgram(index) ? 1 : 0;
    case effGetInputProperties: return ptr && getInputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetOutputProperties: return ptr && getOutputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetPlugCategory: return getPlugCategory();
    case effSetBypass: return setBypass(value != 0) ? 1 : 0;
    case effGetEffectName: return text && getEffectName(text) ? 1 : 0;
    case effGetVendorString: return text && getVendorString(text) ? 1 : 0;
    case effGetProductString: return text && getProductString(text) ? 1 : 0;
    case effGetVendorVersion: return getVendorVersion();
    // Everything is forwarded unchecked, null ptr included, so an override must validate index,
    // value and ptr before using them.
    case effVendorSpecific: return vendorSpecific(index, value, ptr, opt);
    // A negative answer keeps its sign when widened, so -1 still reads as "no"; a null name gives
    // 0, "don't know".
    case effCanDo: return text ? canDo(text) : 0;
    case effGetTailSize: return getGetTailSize();
    case effGetParameterProperties: return ptr && getParameterProperties(index, static_cast<VstParameterProperties*>(ptr)) ? 1 : 0;
    case effKeysRequired: return 0;
    case effGetVstVersion: return getVstVersion();
    // Without an editor the answer is 0, which leaves the key to the host.
    case effEditKeyDown: { VstKeyCode key = keyCode(index, value, opt); return editor ? keyAnswer(editor->onKeyDown(key)) : 0; }
    case effEditKeyUp: { VstKeyCode key = keyCode(index, value, opt); return editor ? keyAnswer(editor->onKeyUp(key)) : 0; }
    case effSetEditKnobMode: return editor && editor->setKnobMode(static_cast<VstInt32>(value)) ? 1 : 0;
    case effBeginSetProgram: return beginSetProgram() ? 1 : 0;
    case effEndSetProgram: return endSetProgram() ? 1 : 0;
    case effStartProcess: return startProcess();
    case effStopProcess: return stopProcess();
    case effSetProcessPrecision: return setProcessPrecision(static_cast<VstInt32>(value)) ? 1 : 0;
    default: return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

bool AudioEffectX::beginEdit(VstInt32 index)
{
    return callHost(audioMasterBeginEdit, index) != 0;
}

bool AudioEffectX::endEdit(VstInt32 index)
{
    return callHost(audioMasterEndEdit, index) != 0;
}

bool AudioEffectX::sizeWindow(VstInt32 width, VstInt32 height)
{
    // Width goes in the index slot and height in the value slot, as audioMasterSizeWindow expects.
    return callHost(audioMasterSizeWindow, width, height) != 0;
}

bool AudioEffectX::updateDisplay()
{
    return callHost(audioMasterUpdateDisplay) != 0;
}

VstInt32 AudioEffectX::canHostDo(const char* text)
{
    // The callback's pointer parameter is not const, hence the cast.
    return static_cast<VstInt32>(callHost(audioMasterCanDo, 0, 0, const_cast<char*>(text)));
}

} // namespace tessivane
