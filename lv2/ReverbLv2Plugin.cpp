/*
 * Runs a ReverbCore behind the LV2 C interface: the entry points cast the host's handle back to
 * the instance and forward to it. The host connects the port buffers, and run() then passes
 * changed control values to the core before it processes audio. normalised mirrors what the core
 * holds, and lastPortValues lets an unchanged port cost one comparison. Instantiating, activating
 * and deactivating catch exceptions, while the other methods called are noexcept.
 */
#include "lv2/ReverbLv2Plugin.h"

#include "lv2/BundleUris.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace tessivane::lv2 {

namespace {

ReverbLv2Plugin* self(LV2_Handle handle) noexcept { return static_cast<ReverbLv2Plugin*>(handle); }

LV2_Handle instantiate(const LV2_Descriptor* /*descriptor*/, double sampleRate, const char* /*bundle*/,
                       const LV2_Feature* const* /*features*/)
{
    // Nothing may unwind into the host.
    try {
        return new ReverbLv2Plugin(sampleRate);
    } catch (...) {
        return nullptr;
    }
}

void connectPort(LV2_Handle handle, uint32_t port, void* data) { self(handle)->connectPort(port, data); }

void activate(LV2_Handle handle)
{
    try {
        self(handle)->activate();
    } catch (...) {
    }
}

void run(LV2_Handle handle, uint32_t frames) { self(handle)->run(frames); }

void deactivate(LV2_Handle handle)
{
    try {
        self(handle)->deactivate();
    } catch (...) {
    }
}

void cleanup(LV2_Handle handle) { delete self(handle); }

const void* extensionData(const char* /*uri*/) { return nullptr; }

// The initialisers are positional and follow the member order of LV2_Descriptor. activate and
// deactivate have the same type, so swapping them would still compile.
const LV2_Descriptor kDescriptor{kPluginUri, instantiate, connectPort, activate, run, deactivate, cleanup, extensionData};

} // namespace

ReverbLv2Plugin::ReverbLv2Plugin(double sampleRate) : core(std::make_unique<ReverbCore>(static_cast<float>(sampleRate)))
{
    // Starting from the core's own values means a port that already holds the matching shown value
    // causes no set on the first block.
    for (int p = 0; p < kNumParameters; ++p) {
        normalised[static_cast<std::size_t>(p)] = core->value(p);
        lastPortValues[static_cast<std::size_t>(p)] = toShown(p, normalised[static_cast<std::size_t>(p)]);
    }
}

ReverbLv2Plugin::~ReverbLv2Plugin() = default;

void ReverbLv2Plugin::connectPort(std::uint32_t port, void* data) noexcept
{
    switch (port) {
    case kAudioInLeft: inputs[0] = static_cast<const float*>(data); break;
    case kAudioInRight: inputs[1] = static_cast<const float*>(data); break;
    case kAudioOutLeft: outputs[0] = static_cast<float*>(data); break;
    case kAudioOutRight: outputs[1] = static_cast<float*>(data); break;
    default:
        if (const int p = parameterOfPort(port); p >= 0)
            controls[static_cast<std::size_t>(p)] = static_cast<const float*>(data);
        break;
    }
}

void ReverbLv2Plugin::activate()
{
    core->resume();
}

void ReverbLv2Plugin::deactivate()
{
    core->suspend();
}

void ReverbLv2Plugin::readControlPorts() noexcept
{
    for (const int p : kProgramOrder) {
        const auto i = static_cast<std::size_t>(p);
        if (!controls[i])
            continue;
        const float value = *controls[i];
        // Bitwise equal is unchanged; a NaN always looks changed and keeps the last value.
        if (value == lastPortValues[i])
            continue;
        lastPortValues[i] = value;
        const float v = fromShown(p, value, normalised[i]);
        // Different port values can give the same normalised value; the core is then left alone,
        // though lastPortValues has moved on.
        if (v != normalised[i]) {
            normalised[i] = v;
            core->setValue(p, v);
        }
    }
}

void ReverbLv2Plugin::run(std::uint32_t frames) noexcept
{
    readControlPorts();
    // Tested after the control ports are read, so a call with no frames still applies changed
    // settings.
    if (frames == 0 || !inputs[0] || !inputs[1] || !outputs[0] || !outputs[1])
        return;
    // The core counts frames in a signed 32-bit number.
    constexpr std::uint32_t kLongestCall = 1u << 30;
    // 3,000,000,000 frames become two calls of 1,073,741,824 and one of 852,516,352. Subtracting
    // before taking the minimum keeps done from passing frames or wrapping.
    for (std::uint32_t done = 0; done < frames;) {
        const std::uint32_t count = std::min(frames - done, kLongestCall);
        core->process(inputs[0] + done, inputs[1] + done, outputs[0] + done, outputs[1] + done,
                      static_cast<std::int32_t>(count), false);
        done += count;
    }
}

const LV2_Descriptor* reverbPluginDescriptor() noexcept
{
    return &kDescriptor;
}

} // namespace tessivane::lv2
