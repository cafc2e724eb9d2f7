#pragma once

// The plug-in's editor as CLAP's gui: ReverbEditor embedded in the host's X11 window, with
// this object as its controller. The X window is made inside set_parent (some hosts show no
// window that did not exist when set_parent returned); its XEmbed info says it is mapped. Sizes
// are physical pixels: the panel at the editor's factor, which set_scale gives when the host
// names one (else the user's setting or the screen's; Qtractor 0.9.31 never calls it). The
// host's timer (timer-support) drives it: each tick reads the window's events, takes the values
// that changed elsewhere (host automation, a program, a state) and redraws. Knobs follow the
// mouse linearly (the knob mode of this module's editors; a VST 2 host's mode lives in the other
// module and never reaches here).
//
// The user's edits go to the plug-in instance, which stores them and sends them to the host as
// GESTURE_BEGIN, PARAM_VALUE and GESTURE_END in the next process or flush.
//
// Floating windows are not offered: the toolkit makes child windows only. [main-thread]

#include "clap/abi/ClapGui.h"
#include "editor/EditorController.h"

#include <cstdint>
#include <memory>

namespace tessivane {
class ReverbEditor;
}

namespace tessivane::clap {

class ReverbClapPlugin;

class ClapEditor final : public EditorController {
public:
    // The editor of `plugin`, with no window yet.
    explicit ClapEditor(ReverbClapPlugin& plugin);
    ~ClapEditor() override;
    ClapEditor(const ClapEditor&) = delete;
    ClapEditor& operator=(const ClapEditor&) = delete;

    /// The host's factor (2.0 is 200 %), from the next open on; false for one that means nothing.
    bool setScale(double factor) noexcept;
    /// The window's size in physical pixels, at the factor of this open.
    void size(std::uint32_t& width, std::uint32_t& height) const noexcept;
    /// Makes the editor's window in the host's window `parent` (another parent: moved there).
    bool setParent(unsigned long parent);
    /// The window back in the last parent, or gone; the host may show it again.
    bool show();
    bool hide();
    /// A tick of the host's timer.
    void onTimer(clap_id timer);
    bool isOpen() const noexcept;
    ReverbEditor& view() noexcept { return *editor; }

    // The controller.
    float value(int index) const override;
    void valueText(int index, float normalised, char* text, std::size_t size) const override;
    float valueInUnits(int index, float normalised) const override;
    void beginEdit(int index) override;
    void setValue(int index, float normalised) override;
    void endEdit(int index) override;

private:
    bool open();
    void close();
    void startTimer();
    void stopTimer();
    void showChanges();

    ReverbClapPlugin& plugin;
    std::unique_ptr<ReverbEditor> editor;
    unsigned long parentWindow = 0;
    clap_id timer = CLAP_INVALID_ID;
};

} // namespace tessivane::clap
