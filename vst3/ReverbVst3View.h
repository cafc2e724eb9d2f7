#pragma once

// The editor as a VST 3 host embeds it: an IPlugView for "X11EmbedWindowID", with the content
// scale (the host's factor for the editor, see ui/UiEditorBase.h) and a timer
// handler. The host's run loop (asked of the plug frame in attached()) drives
// the editor: every tick of our timer drains our X connection's events and runs the editor's
// idle, pushes the values that changed elsewhere (host automation, programs, a state) to the
// editor, and gives the face its share of the main thread. No file descriptor is registered:
// the timer reads the events (Qtractor's run loop never checks the highest descriptor it
// holds), so none can be registered twice either (Ardour refuses that).
//
// The view holds a reference on the plug-in. It opens no X connection before attached() (hosts
// make views only to probe them), and its size, in physical pixels at the factor the editor
// opens with, is known from the start. [main-thread]

#include "editor/ReverbEditor.h"
#include "vst3/Vst3EditorController.h"
#include "vst3/Vst3View.h"

#include "core/ParameterIndex.h"

#include <array>
#include <atomic>
#include <memory>

namespace tessivane::vst3face {

class ReverbVst3Plugin;
struct ViewTables;

class ReverbVst3View {
public:
    /// How often the editor runs, in milliseconds.
    static constexpr vst3::uint64 kTimerMs = 16;

    /// A new view (one reference, the caller's); throws std::bad_alloc.
    static vst3::IPlugView* create(ReverbVst3Plugin& plugin);

    ReverbVst3View(const ReverbVst3View&) = delete;
    ReverbVst3View& operator=(const ReverbVst3View&) = delete;

private:
    friend struct ViewTables;

    struct Face {
        const void* vtbl;
        ReverbVst3View* owner;
    };

    explicit ReverbVst3View(ReverbVst3Plugin& plugin);
    ~ReverbVst3View();

    vst3::tresult queryInterface(const vst3::TUID iid, void** object) noexcept;
    vst3::uint32 addRef() noexcept;
    vst3::uint32 release() noexcept;

    vst3::tresult attached(void* parent, vst3::FIDString type) noexcept;
    vst3::tresult removed() noexcept;
    vst3::tresult getSize(vst3::ViewRect* size) noexcept;
    vst3::tresult checkSizeConstraint(vst3::ViewRect* rect) noexcept;
    vst3::tresult setFrame(vst3::IPlugFrame* frame) noexcept;
    vst3::tresult setContentScaleFactor(float factor) noexcept;
    void onTimer() noexcept;

    // Closes the editor and lets go of the run loop.
    void detach() noexcept;
    // Hands the editor every value that differs from what it was last shown.
    void showChangedValues() noexcept;

    Face view{};
    Face scale{};
    Face timer{};
    std::atomic<vst3::uint32> references{1};
    ReverbVst3Plugin& plugin;
    Vst3EditorController controller;
    std::unique_ptr<ReverbEditor> editor;
    vst3::IPlugFrame* frame = nullptr;
    vst3::IRunLoop* runLoop = nullptr;
    bool timerRegistered = false;
    std::array<float, kNumParameters> shown{};
};

} // namespace tessivane::vst3face
