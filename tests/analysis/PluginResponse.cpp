/*
 * Plays unit impulses through a hosted effect and collects its two outputs. Each entry point
 * creates its own instance and prepares it with start, so no effect state carries over between
 * calls. They differ in when the settings go in: capturePluginResponse has impulseOn apply them
 * after each resume, while captureLeftImpulse and reportedTail apply them before any resume.
 */
#include "tests/analysis/PluginResponse.h"

#include "host/HostedEffect.h"

#include <algorithm>
#include <stdexcept>

namespace tessivane::testing {

namespace {

constexpr std::size_t blockSize = 512;

void start(HostedEffect& effect, double rate)
{
    if (!effect.loaded())
        throw std::runtime_error("the plug-in gave no effect");
    effect.open();
    effect.setSampleRate(static_cast<float>(rate));
    effect.setBlockSize(static_cast<VstInt32>(blockSize));
}

void apply(HostedEffect& effect, const Settings& settings)
{
    // The program goes first because selecting it replaces the parameter values. The pairs then
    // apply in order, so the last value for a repeated index wins, which lets Settings::with
    // override by appending.
    if (settings.program)
        effect.selectProgram(*settings.program);
    for (const auto& [index, value] : settings.values)
        effect.setParameter(index, value);
}

// Both outputs for a unit impulse on input `channel`, after a resume (which clears the reverb).
// `whileRunning`, when given, is applied after the resume, as a host automates a running
// effect; a resume itself re-applies every value stored before it.
std::pair<Signal, Signal> impulseOn(HostedEffect& effect, int channel, std::size_t frames,
                                    const Settings* whileRunning = nullptr)
{
    std::vector<float> in[2] = {std::vector<float>(blockSize), std::vector<float>(blockSize)};
    std::vector<float> out[2] = {std::vector<float>(blockSize), std::vector<float>(blockSize)};
    float* inputs[2] = {in[0].data(), in[1].data()};
    float* outputs[2] = {out[0].data(), out[1].data()};
    std::pair<Signal, Signal> response;
    effect.mainsChanged(true);
    if (whileRunning)
        apply(effect, *whileRunning);
    for (std::size_t at = 0; at < frames; at += blockSize) {
        // The last block may be short: 1200 frames run as 512, 512 and 176.
        const std::size_t count = std::min(blockSize, frames - at);
        // Without clearing the inputs for each block, the impulse would repeat every 512 frames.
        std::fill(in[0].begin(), in[0].end(), 0.0f);
        std::fill(in[1].begin(), in[1].end(), 0.0f);
        if (at == 0)
            in[channel][0] = 1.0f;
        effect.processReplacing(inputs, outputs, static_cast<VstInt32>(count));
        response.first.insert(response.first.end(), out[0].begin(), out[0].begin() + static_cast<std::ptrdiff_t>(count));
        response.second.insert(response.second.end(), out[1].begin(), out[1].begin() + static_cast<std::ptrdiff_t>(count));
    }
    // Suspending here makes the next mainsChanged(true) a real resume, so a second impulse does
    // not pick up the first one's tail.
    effect.mainsChanged(false);
    return response;
}

} // namespace

PluginResponse capturePluginResponse(const PluginLibrary& library, const Settings& settings,
                                     double rate, std::size_t frames)
{
    HostedEffect effect(library);
    start(effect, rate);
    PluginResponse response;
    response.rate = rate;
    auto [leftFromLeft, rightFromLeft] = impulseOn(effect, 0, frames, &settings);
    // Both runs go through the same resume and settings, because the subtraction below needs the
    // same wet response in each.
    auto [leftFromRight, rightFromRight] = impulseOn(effect, 1, frames, &settings);
    response.tail = static_cast<std::ptrdiff_t>(effect.tailSize());
    response.wetLeft = leftFromRight;
    response.wetRight = rightFromLeft;
    response.dryLeft.resize(frames);
    response.dryRight.resize(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        // If the left output starts at 0.75 for its own input and 0.05 for the other, the dry part
        // is 0.70.
        response.dryLeft[i] = leftFromLeft[i] - leftFromRight[i];
        response.dryRight[i] = rightFromRight[i] - rightFromLeft[i];
    }
    return response;
}

std::pair<Signal, Signal> captureLeftImpulse(const PluginLibrary& library, const Settings& settings,
                                             double rate, std::size_t frames)
{
    HostedEffect effect(library);
    start(effect, rate);
    apply(effect, settings);
    return impulseOn(effect, 0, frames);
}

std::ptrdiff_t reportedTail(const PluginLibrary& library, const Settings& settings, double rate)
{
    HostedEffect effect(library);
    start(effect, rate);
    apply(effect, settings);
    // The effect is never resumed here; the tail is read straight after the settings.
    return static_cast<std::ptrdiff_t>(effect.tailSize());
}

} // namespace tessivane::testing
