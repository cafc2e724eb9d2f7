/*
 * Carries the editor's reads to the core and the parameter model, and its edits to the plug-in.
 * The `gestures` bits link the three edit calls: setValue opens and closes a gesture itself only
 * when the parameter's bit is clear.
 */
#include "vst3/Vst3EditorController.h"

#include "core/ParameterModel.h"
#include "editor/ReverbEditor.h"
#include "vst3/ReverbVst3Plugin.h"

namespace tessivane::vst3face {

float Vst3EditorController::value(int index) const
{
    return plugin.reverb().value(index);
}

void Vst3EditorController::valueText(int index, float normalised, char* text, std::size_t size) const
{
    formatWithUnit(index, normalised, text, size);
}

float Vst3EditorController::valueInUnits(int index, float normalised) const
{
    return readingOf(index, normalised);
}

void Vst3EditorController::beginEdit(int index)
{
    if (!isParameterIndex(index))
        return;
    // One bit per parameter in a 32-bit word, so an index must stay below 32.
    gestures |= std::uint32_t{1} << index;
    plugin.beginEdit(index);
}

void Vst3EditorController::setValue(int index, float normalised)
{
    if (!isParameterIndex(index))
        return;
    const bool alone = !(gestures & (std::uint32_t{1} << index));
    if (alone)
        plugin.beginEdit(index);
    // Stored before the host is told, so a host that reads the value back during performEdit meets
    // the new one.
    plugin.storeEdit(index, normalised);
    if (shownOn)
        shownOn->setParameter(index, normalised);
    plugin.performEdit(index, normalised);
    if (alone)
        plugin.endEdit(index);
}

void Vst3EditorController::endEdit(int index)
{
    if (!isParameterIndex(index))
        return;
    gestures &= ~(std::uint32_t{1} << index);
    plugin.endEdit(index);
}

} // namespace tessivane::vst3face
