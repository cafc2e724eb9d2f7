#pragma once

// The LV2 plug-in instance: the core, fed from control ports. At the start of each block the
// run function reads the sixteen control ports, turns each changed port value (shown units)
// into the normalised value the core keeps and sets it, in program order as a program change
// does; then the core processes the block. No allocation, lock or wait happens in run.
//
// Threads: instantiate, activate, deactivate and cleanup come from the host's set-up thread
// while run is not running; connect_port and run from the audio thread.

#include "lv2/ControlPorts.h"

#include <lv2/core/lv2.h>

#include <array>
#include <memory>

#include "core/ReverbCore.h"

namespace tessivane::lv2 {

class ReverbLv2Plugin {
public:
    // Throws std::bad_alloc when the core cannot be had.
    explicit ReverbLv2Plugin(double sampleRate);
    ~ReverbLv2Plugin();

    ReverbLv2Plugin(const ReverbLv2Plugin&) = delete;
    ReverbLv2Plugin& operator=(const ReverbLv2Plugin&) = delete;

    // [audio thread] A port's buffer, valid until it is connected again.
    void connectPort(std::uint32_t port, void* data) noexcept;
    // [set-up thread] resume and suspend of the core: history cleared, settings pushed.
    void activate();
    void deactivate();
    // [audio thread] Ports first, then the block; never allocates, locks or waits.
    void run(std::uint32_t frames) noexcept;

    ReverbCore& reverb() noexcept { return *core; }

private:
    void readControlPorts() noexcept;

    std::unique_ptr<ReverbCore> core;
    std::array<const float*, kNumParameters> controls{};
    const float* inputs[2] = {};
    float* outputs[2] = {};
    // What each control port held when it was last read, and the normalised value it gave; a
    // port is converted again only when its value changes.
    std::array<float, kNumParameters> lastPortValues{};
    std::array<float, kNumParameters> normalised{};
};

// The descriptor of the plug-in: its URI and the C entry points over ReverbLv2Plugin.
const LV2_Descriptor* reverbPluginDescriptor() noexcept;

} // namespace tessivane::lv2
