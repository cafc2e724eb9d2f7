#pragma once

// What the editor takes for its effect inside the LV2 UI: sixteen normalised values and
// nothing else. An LV2 UI shares no memory with the DSP instance, so the editor's changes leave
// through the host callback (automate, begin and end of a gesture) to the owner, which writes
// them to the control ports; the host's port events come back in through setParameter.
// [UI thread]

#include "core/ParameterModel.h"
#include "vst2/AudioEffectX.h"

#include <array>
#include <atomic>

class ReverbEditor;

namespace tessivane::lv2 {

class UiStandInEffect : public AudioEffectX {
public:
    // Where the editor's requests go.
    class Owner {
    public:
        // The user set parameter `parameter` to the normalised `value`.
        virtual void automate(VstInt32 parameter, float value) = 0;
        // The user grabbed (true) or let go of (false) the control of `parameter`.
        virtual void touch(VstInt32 parameter, bool grabbed) = 0;

    protected:
        ~Owner() = default;
    };

    // Starts with program 0's values.
    explicit UiStandInEffect(Owner& owner);

    // Stores the value and shows it on the editor, if there is one; tells the owner nothing.
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;

    ReverbEditor* reverbEditor() const noexcept;

private:
    static VstIntPtr hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                  void* ptr, float opt);

    Owner& owner;
    // Read by the editor, which may also be asked from other threads.
    std::array<std::atomic<float>, kNumParameters> values{};
};

} // namespace tessivane::lv2
