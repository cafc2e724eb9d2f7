#pragma once

// The toolkit's editor where the VST 2 layer wants an AEffEditor: the host's editor opcodes
// (rectangle, open, close, idle, keys, knob mode, wheel) go to a UiEditorBase, which knows no
// plug-in format. The adapter owns that editor and the controller it talks through, and belongs
// to its effect like any AEffEditor (the effect deletes it). [main-thread]

#include "editor/EditorController.h"
#include "ui/UiEditorBase.h"
#include "vst2/AEffEditor.h"

#include <memory>

namespace tessivane {

class Vst2EditorAdapter final : public AEffEditor {
public:
    // Becomes `effect`'s editor (which raises effFlagsHasEditor). `editor` talks through
    // `controller`; the editor goes first when the adapter does.
    Vst2EditorAdapter(AudioEffect* effect, std::unique_ptr<EditorController> controller,
                      std::unique_ptr<UiEditorBase> editor);
    ~Vst2EditorAdapter() override;

    // The editor's size, answered before any open.
    bool getRect(ERect** rect) override;
    bool open(void* parent) override;
    void close() override;
    void idle() override;
    void update() override;
    // [thread-safe]
    void postUpdate() override;
    // The editor takes no keys: -1, which the host reads as 0 (not taken).
    VstInt32 onKeyDown(VstKeyCode& key) override;
    VstInt32 onKeyUp(VstKeyCode& key) override;
    // The host's knob mode reaches the toolkit's knobs too (one value for the process).
    bool setKnobMode(VstInt32 mode) noexcept override;
    bool onWheel(float distance) override;

    UiEditorBase& editor() noexcept { return *view; }

private:
    std::unique_ptr<EditorController> controller;
    std::unique_ptr<UiEditorBase> view;
    ERect rect{};
};

} // namespace tessivane
