/*
 * Forwards editor calls to the effect or the parameter model and stores no value itself. Texts and
 * unit readings are made from the normalised value passed in, so they can describe one the effect
 * does not hold.
 */
#include "plugin/Vst2EditorController.h"

#include "core/ParameterModel.h"

namespace tessivane {

float Vst2EditorController::value(int index) const { return effect.getParameter(index); }

void Vst2EditorController::valueText(int index, float normalised, char* text, std::size_t size) const
{
    formatWithUnit(index, normalised, text, size);
}

float Vst2EditorController::valueInUnits(int index, float normalised) const { return readingOf(index, normalised); }

void Vst2EditorController::beginEdit(int index) { effect.beginEdit(index); }

void Vst2EditorController::setValue(int index, float normalised) { effect.setParameterAutomated(index, normalised); }

void Vst2EditorController::endEdit(int index) { effect.endEdit(index); }

} // namespace tessivane
