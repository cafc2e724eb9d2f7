#pragma once

// The effect as the entry creates it: ReverbEffect plus the editor it owns. Every parameter
// change, from the host, a program or the editor itself, reaches the editor after the effect.

#include "plugin/ReverbEffect.h"

namespace tessivane {

class EditedReverbEffect : public ReverbEffect {
public:
    // Creates the editor; when it cannot be had, the module's out-of-memory flag is raised and
    // the entry refuses the effect.
    explicit EditedReverbEffect(audioMasterCallback host);
    ~EditedReverbEffect() override;

    // [editor thread] our own request: the editor drawn into the caller's pixels.
    VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt) override;

protected:
    // [any thread] the effect's own notice, then the editor's.
    void valueChanged(VstInt32 index, float value) override;
};

} // namespace tessivane
