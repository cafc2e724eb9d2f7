/*
 * Feeds a two-channel effect from a source in fixed-size blocks and hands each processed block to
 * a callback. Samples go from the source's interleaving to one buffer per channel, through the
 * effect, and back to interleaved stereo. The silent tail runs through the same loop as the
 * source, so only the last block can be shorter than the rest.
 */
#include "tools/Renderer.h"

#include "host/HostedEffect.h"
#include "tools/AudioSource.h"
#include "tools/ToolError.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tessivane {

std::int64_t reportedTail(HostedEffect& effect, int sampleRate)
{
    const VstIntPtr tail = effect.tailSize();
    // Negative answers end here as well. At 48000 Hz the cap below is 28,800,000 frames.
    if (tail <= 1)
        return 0;
    // A runaway answer must not make the tool render for hours: ten minutes at most.
    return std::min<std::int64_t>(tail, std::int64_t{600} * sampleRate);
}

std::int64_t Renderer::run(HostedEffect& effect, AudioSource& source, std::int64_t tailFrames,
                           const Sink& sink, const Progress& progress)
{
    if (effect.numInputs() != 2 || effect.numOutputs() != 2)
        throw ToolError("the plug-in has " + std::to_string(effect.numInputs()) + " inputs and " +
                        std::to_string(effect.numOutputs()) + " outputs; the tool needs 2 and 2");
    const int channels = source.channels();
    std::vector<float> fileBlock(static_cast<std::size_t>(blockSize * channels));
    std::array<std::vector<float>, 2> in{std::vector<float>(blockSize), std::vector<float>(blockSize)};
    std::array<std::vector<float>, 2> out{std::vector<float>(blockSize), std::vector<float>(blockSize)};
    std::vector<float> interleaved(2 * blockSize);
    float* inputs[2] = {in[0].data(), in[1].data()};
    float* outputs[2] = {out[0].data(), out[1].data()};

    effect.mainsChanged(true);
    std::int64_t written = 0;
    std::int64_t tailLeft = tailFrames;
    bool sourceDone = false;
    // With 700 source frames and a tail of 1000, the blocks are 512, 512, 512 and 164: the second
    // joins 188 source frames to 324 of silence, and `written` ends at 1700.
    while (true) {
        std::int64_t frames = 0;
        if (!sourceDone) {
            frames = source.read(fileBlock.data(), blockSize);
            // A short read counts as the end, so a source of exactly 512 frames takes a second
            // read, giving 0, before the tail starts.
            sourceDone = frames < blockSize;
            for (std::int64_t i = 0; i < frames; ++i) {
                const auto at = static_cast<std::size_t>(i * channels);
                in[0][static_cast<std::size_t>(i)] = fileBlock[at];
                in[1][static_cast<std::size_t>(i)] = fileBlock[at + (channels == 2 ? 1 : 0)];
            }
        }
        // Fill the rest of the block (all of it once the source ended) from the tail.
        const std::int64_t fromTail = std::min<std::int64_t>(blockSize - frames, tailLeft);
        // The input buffers still hold the previous block, so silence has to be written
        // explicitly.
        for (std::int64_t i = frames; i < frames + fromTail; ++i)
            in[0][static_cast<std::size_t>(i)] = in[1][static_cast<std::size_t>(i)] = 0.0f;
        tailLeft -= fromTail;
        frames += fromTail;
        if (frames == 0)
            break;

        effect.processReplacing(inputs, outputs, static_cast<VstInt32>(frames));
        for (std::int64_t i = 0; i < frames; ++i) {
            interleaved[static_cast<std::size_t>(2 * i)] = out[0][static_cast<std::size_t>(i)];
            interleaved[static_cast<std::size_t>(2 * i + 1)] = out[1][static_cast<std::size_t>(i)];
        }
        // `interleaved` is overwritten by the next block, so a sink that keeps the samples must
        // copy them.
        sink(interleaved.data(), frames);
        written += frames;
        progress(written);
    }
    effect.mainsChanged(false);
    return written;
}

} // namespace tessivane
