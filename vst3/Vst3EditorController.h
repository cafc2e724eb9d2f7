#pragma once

// The editor's controller as the VST 3 face provides it: values are the core's, texts and
// units the core's parameter model, and the user's edits reach the host through its component
// handler as beginEdit / performEdit / endEdit. The core takes an edit at once, the editor shows
// it, and only then does the host hear of it. A change outside a gesture (the wheel, a click that
// recalls the default) is bracketed as a gesture of its own, so that hosts record it like a drag.
// [main-thread]

#include "editor/EditorController.h"

#include <cstdint>

namespace tessivane {
class ReverbEditor;
}

namespace tessivane::vst3face {

class ReverbVst3Plugin;

class Vst3EditorController final : public EditorController {
public:
    /// `plugin` outlives the controller.
    explicit Vst3EditorController(ReverbVst3Plugin& plugin) noexcept : plugin(plugin) {}

    /// The editor that shows the values (null while there is none).
    void showOn(ReverbEditor* editor) noexcept { shownOn = editor; }

    float value(int index) const override;
    void valueText(int index, float normalised, char* text, std::size_t size) const override;
    float valueInUnits(int index, float normalised) const override;
    void beginEdit(int index) override;
    void setValue(int index, float normalised) override;
    void endEdit(int index) override;

private:
    ReverbVst3Plugin& plugin;
    ReverbEditor* shownOn = nullptr;
    std::uint32_t gestures = 0;  // bit i: a gesture on parameter i is open
};

} // namespace tessivane::vst3face
