#pragma once

// Base class of an effect's editor: the host's editor opcodes arrive here through the effect's
// dispatcher. Construction registers the editor with its effect (which raises
// effFlagsHasEditor); the effect owns and deletes it.

#include "vst2/VstInterface.h"

#include <atomic>

namespace tessivane {

class AudioEffect;

// One key event of effEditKeyDown / effEditKeyUp: the ASCII character (index), the virtual
// key code (value, VKEY_*) and the modifier bits (opt, MODIFIER_*).
struct VstKeyCode {
    VstInt32 character = 0;
    unsigned char virt = 0;
    unsigned char modifier = 0;
};

class AEffEditor {
public:
    explicit AEffEditor(AudioEffect* effect) noexcept;
    virtual ~AEffEditor(); // unregisters from the effect if still registered

    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;

    // [editor thread] the host's editor opcodes.
    // Stores the address of the editor's own rectangle; true when there is one.
    virtual bool getRect(ERect** rect) { *rect = nullptr; return false; }
    // `parent` is the host's X11 window id, cast to a pointer.
    virtual bool open(void* /*parent*/) { return false; }
    virtual void close() {}
    virtual void idle() {}
    virtual void update() {}
    // [parameter thread] the effect calls this after every parameter change.
    virtual void postUpdate() {}
    // Answer 1 when the key was used.
    virtual VstInt32 onKeyDown(VstKeyCode& /*key*/) { return 0; }
    virtual VstInt32 onKeyUp(VstKeyCode& /*key*/) { return 0; }
    // Stores the host's knob mode (kKnobMode*), one value for the whole process.
    virtual bool setKnobMode(VstInt32 mode) noexcept;
    virtual bool onWheel(float /*distance*/) { return false; }

    static VstInt32 getKnobMode() noexcept;
    AudioEffect* getEffect() const noexcept { return effect; }

protected:
    AudioEffect* effect;

private:
    // Shared by every editor in the process; only the whole value is ever read or written,
    // so relaxed order is enough.
    static std::atomic<VstInt32> knobMode;
};

} // namespace tessivane
