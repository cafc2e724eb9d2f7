#pragma once

// The LV2 X11 UI: the plug-in's editor, embedded in the host's parent window, with the UI as its
// controller. It talks to the DSP instance only through ports: it keeps the sixteen values the
// host's port events brought (normalised, as the editor reads them), the user's changes are
// written with the host's write function as port values (shown units), gestures are bracketed
// with the host's touch feature when it offers one. The host drives it through the idle
// interface, which it may ask for whether or not it names the feature. [main-thread] (the
// host's UI thread)

#include "editor/EditorController.h"
#include "core/ParameterIndex.h"

#include <lv2/ui/ui.h>

#include <array>
#include <cstdint>
#include <memory>

namespace tessivane {
class ReverbEditor;
}

namespace tessivane::lv2 {

class ReverbLv2Ui final : public EditorController {
public:
    // What the host offers, taken from its feature list.
    struct HostFeatures {
        void* parent = nullptr;               // ui:parent: the X11 window to embed in
        const LV2UI_Touch* touch = nullptr;   // ui:touch, optional
        const LV2UI_Resize* resize = nullptr; // ui:resize, optional: told the panel's size
        float scaleFactor = 0.0f;             // ui:scaleFactor through opts:options (with
                                              // urid:map), optional: 0 when none
    };
    static HostFeatures findFeatures(const LV2_Feature* const* features) noexcept;

    // Null, with the reason in `refusal`, when the host gives no parent window or the editor's
    // window cannot be made in it. Without a write function the UI shows, but tells nothing.
    static ReverbLv2Ui* create(LV2UI_Write_Function write, LV2UI_Controller controller,
                               const HostFeatures& features, const char*& refusal);
    ~ReverbLv2Ui() override;

    ReverbLv2Ui(const ReverbLv2Ui&) = delete;
    ReverbLv2Ui& operator=(const ReverbLv2Ui&) = delete;

    // The editor's own X11 window, the UI's widget.
    LV2UI_Widget widget() const noexcept;
    void portEvent(std::uint32_t port, std::uint32_t bufferSize, std::uint32_t format, const void* buffer);
    // 0 while the editor is shown, 1 once its window is gone.
    int idle();

    ReverbEditor& editor() noexcept { return *view; }

    // The editor's controller.
    float value(int index) const override;
    void valueText(int index, float normalised, char* text, std::size_t size) const override;
    float valueInUnits(int index, float normalised) const override;
    void beginEdit(int index) override;
    // Kept and shown, then written to the port.
    void setValue(int index, float normalised) override;
    void endEdit(int index) override;

private:
    ReverbLv2Ui(LV2UI_Write_Function write, LV2UI_Controller controller, const HostFeatures& features);
    void touch(int index, bool grabbed);

    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    const LV2UI_Touch* touchFeature;
    // Program 0's values until the host's port events say otherwise.
    std::array<float, kNumParameters> values{};
    std::unique_ptr<ReverbEditor> view;
};

// The descriptor of the UI: its URI, the C entry points and the idle interface.
const LV2UI_Descriptor* reverbUiDescriptor() noexcept;

} // namespace tessivane::lv2
