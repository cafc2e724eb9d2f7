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

    // [editor thread] The host's scale factor ('PreS' 'AeCs', the factor in `opt`), for the
    // editor's next open; and our own request: the editor drawn into the caller's pixels, at
    // the factor in `opt` (0 or none: 1x). A request with no pixels asks for the size: the
    // plug-in fills width and height and answers 1.
    VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt) override;
    // "supportsViewDpiScaling" is 1: hosts then send their factor; the rest as the effect says.
    VstInt32 canDo(const char* text) override;

protected:
    // [any thread] the effect's own notice, then the editor's.
    void valueChanged(VstInt32 index, float value) override;
};

} // namespace tessivane
