#pragma once

// Sits between the host's editor opcodes and the frame: the idle and redraw policy, and the
// idle pump that keeps the host served while a control follows a drag. A derived editor calls
// open() first and then builds its frame. [editor thread]

#include "vst2/AEffEditor.h"

#include <atomic>
#include <cstdint>

class UiFrame;

class UiEditorBase : public AEffEditor {
public:
    // While a drag runs, a pump that comes this soon after the last host idle request only
    // sleeps; after kPumpHostMs it asks the host again; below kPumpSleepBelowMs it sleeps first.
    static constexpr std::uint32_t kPumpHostMs = 50;
    static constexpr std::uint32_t kPumpSleepBelowMs = 100;
    static constexpr std::uint32_t kPumpSleepMs = 10;

    // Becomes `effect`'s editor (which raises effFlagsHasEditor).
    explicit UiEditorBase(AudioEffect* effect);
    // Releases a frame that the host never closed.
    ~UiEditorBase() override;

    // Works before open: the derived editor fills `rect` in its constructor.
    bool getRect(ERect** rect) override;
    // Records the host's window; the derived editor builds its frame after calling this.
    bool open(void* window) override;
    void close() override;
    // Runs the pending update, then the frame's idle; nothing while the host is being asked for
    // idle time from inside idlePump (hosts that answer by calling idle again).
    void idle() override;
    void update() override;
    // [parameter thread or editor thread] only raises the update flag.
    void postUpdate() override;
    VstInt32 onKeyDown(VstKeyCode& key) override;
    VstInt32 onKeyUp(VstKeyCode& key) override;
    bool setKnobMode(VstInt32 mode) noexcept override;
    bool onWheel(float distance) override;

    virtual void setParameter(VstInt32 index, float value);
    // Draws the whole frame at once; the rectangle is not used.
    virtual void redrawAll(const ERect* rect);
    // Called by controls while they follow a drag: the frame's redraws, paint messages and the
    // host's idle, at a pace that leaves the host time to breathe.
    virtual void idlePump();

    UiFrame* getFrame() const noexcept { return frame; }
    // Whether an update was posted that no idle has taken yet.
    bool hasPendingUpdate() const noexcept { return updateFlag.load(std::memory_order_relaxed) != 0; }
    void* getSystemWindow() const noexcept { return systemWindow; }
    // True while idlePump runs: the frame then takes no input, only paints.
    bool isTracking() const noexcept { return inTracking; }

    // Host callbacks on behalf of the frame's controls, with the control's tag as parameter
    // index; a derived editor whose tags are not all parameter indices maps them.
    virtual void beginEdit(int tag);
    virtual void endEdit(int tag);

protected:
    void* systemWindow = nullptr;
    std::atomic<int> updateFlag{0};  // raised from any thread, taken by idle: relaxed suffices for a flag
    ERect rect{};
    UiFrame* frame = nullptr;
    std::uint32_t lastIdleTick;
    bool inIdlePump = false;
    bool inTracking = false;
};
