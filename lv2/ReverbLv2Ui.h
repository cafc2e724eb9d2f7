#pragma once

// The LV2 X11 UI: the plug-in's editor, embedded in the host's parent window. It talks to the
// DSP instance only through ports: the user's changes are written with the host's write
// function as port values (engineering units), gestures are bracketed with the host's touch
// feature when it offers one, and the host's port events move the controls. The host drives
// it through the idle interface. [UI thread]

#include "lv2/UiStandInEffect.h"

#include <lv2/ui/ui.h>

namespace tessivane::lv2 {

class ReverbLv2Ui final : private UiStandInEffect::Owner {
public:
    // What the host offers, taken from its feature list.
    struct HostFeatures {
        void* parent = nullptr;             // ui:parent: the X11 window to embed in
        bool idle = false;                  // ui:idleInterface: the host calls idle
        const LV2UI_Touch* touch = nullptr; // ui:touch, optional
        const LV2UI_Resize* resize = nullptr; // ui:resize, optional: told the panel's size
    };
    static HostFeatures findFeatures(const LV2_Feature* const* features) noexcept;

    // Null, with the reason in `refusal`, when the host lacks the parent or the idle feature or
    // the editor's window cannot be made.
    static ReverbLv2Ui* create(LV2UI_Write_Function write, LV2UI_Controller controller,
                               const HostFeatures& features, const char*& refusal);
    ~ReverbLv2Ui();

    ReverbLv2Ui(const ReverbLv2Ui&) = delete;
    ReverbLv2Ui& operator=(const ReverbLv2Ui&) = delete;

    // The editor's own X11 window, the UI's widget.
    LV2UI_Widget widget() const noexcept;
    void portEvent(std::uint32_t port, std::uint32_t bufferSize, std::uint32_t format, const void* buffer);
    // 0 while the editor is shown, 1 once its window is gone.
    int idle();

    UiStandInEffect& effect() noexcept { return *standIn; }

private:
    ReverbLv2Ui(LV2UI_Write_Function write, LV2UI_Controller controller, const HostFeatures& features);

    void automate(VstInt32 parameter, float value) override;
    void touch(VstInt32 parameter, bool grabbed) override;

    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    const LV2UI_Touch* touchFeature;
    // Owns the editor.
    UiStandInEffect* standIn = nullptr;
};

// The descriptor of the UI: its URI, the C entry points and the idle interface.
const LV2UI_Descriptor* reverbUiDescriptor() noexcept;

} // namespace tessivane::lv2
