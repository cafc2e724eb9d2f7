#pragma once

// The editor's controller as the VST 2 face provides it: values are the effect's parameters,
// their texts and units the core's parameter model, and the user's edits reach the host as they
// always have: setValue is setParameterAutomated (the effect takes the value and the editor
// shows it, then the host hears audioMasterAutomate), a gesture is bracketed by
// audioMasterBeginEdit / audioMasterEndEdit. [main-thread]

#include "editor/EditorController.h"
#include "vst2/AudioEffectX.h"

namespace tessivane {

class Vst2EditorController final : public EditorController {
public:
    // `effect` outlives the controller.
    explicit Vst2EditorController(AudioEffectX& effect) noexcept : effect(effect) {}

    float value(int index) const override;
    void valueText(int index, float normalised, char* text, std::size_t size) const override;
    float valueInUnits(int index, float normalised) const override;
    void beginEdit(int index) override;
    void setValue(int index, float normalised) override;
    void endEdit(int index) override;

private:
    AudioEffectX& effect;
};

} // namespace tessivane
