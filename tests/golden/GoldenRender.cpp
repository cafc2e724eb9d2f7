/*
 * Renders fixed reverb settings to interleaved stereo floats and turns a render into the text kept
 * as golden data. renderCase drives a new ReverbCore with two impulses. describe takes the
 * resulting vector, gets a digest from hashOf and the wet onset from listedFrom, and prints both
 * ahead of the listed frames. The functions share no mutable state, so one case can be rendered at
 * several kernel levels and compared.
 */
#include "tests/golden/GoldenRender.h"

#include "core/FactoryPrograms.h"
#include "core/ReverbCore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace tessivane::golden {

namespace {

constexpr int kBlock = 256;
// Serves both the render and the onset search: the impulse goes in at this frame, and the search
// starts one later, at frame 8. It must stay below kBlock, because the impulse is written into the
// first block.
constexpr int kRightImpulseFrame = 7;

} // namespace

std::vector<GoldenCase> goldenCases()
{
    std::vector<GoldenCase> cases;
    for (const float rate : {44100.0f, 96000.0f})
        for (int p = 0; p < kNumPrograms; ++p)
            cases.push_back({"program" + std::to_string(p) + "_" + std::to_string(static_cast<int>(rate)), p, rate,
                             false});
    cases.push_back({"heavy_192000", 0, 192000.0f, true});
    return cases;
}

std::vector<float> renderCase(const GoldenCase& c, SimdLevel level)
{
    auto effect = std::make_unique<ReverbCore>();
    // A refused kernel level gives an empty vector, which callers can tell from a render by its
    // size.
    if (!effect->setKernelLevel(level))
        return {};
    effect->setSampleRate(c.rate);
    effect->selectProgram(c.program);
    if (c.bothBandsHeavy) {
        effect->setValue(kQuality, 1.0f);
        effect->setValue(kLowBand, 1.0f);
        effect->setValue(kHighBand, 1.0f);
        effect->setValue(kHighXOver, 0.0f);
    }
    effect->resume();

    std::vector<float> out(2 * static_cast<std::size_t>(kRenderFrames));
    std::vector<float> inL(kBlock), inR(kBlock), outL(kBlock), outR(kBlock);
    for (int start = 0; start < kRenderFrames; start += kBlock) {
        // Clearing the inputs for each block keeps the impulses from sounding again every 256
        // frames.
        std::fill(inL.begin(), inL.end(), 0.0f);
        std::fill(inR.begin(), inR.end(), 0.0f);
        if (start == 0) {
            inL[0] = 1.0f;
            inR[kRightImpulseFrame] = -0.5f;
        }
        const int n = std::min(kBlock, kRenderFrames - start);
        effect->process(inL.data(), inR.data(), outL.data(), outR.data(), n, false);
        for (int i = 0; i < n; ++i) {
            out[2 * static_cast<std::size_t>(start + i)] = outL[static_cast<std::size_t>(i)];
            out[2 * static_cast<std::size_t>(start + i) + 1] = outR[static_cast<std::size_t>(i)];
        }
    }
    return out;
}

std::uint64_t hashOf(const std::vector<float>& interleaved)
{
    std::uint64_t h = 14695981039346656037ull;
    for (const float f : interleaved) {
        std::uint32_t bits;
        // Hashing the bit pattern is stricter than comparing floats: 0.0 and -0.0 compare equal
        // but hash differently. The shifts below take the low byte first on any machine.
        std::memcpy(&bits, &f, sizeof bits);
        for (int b = 0; b < 4; ++b) {
            h ^= (bits >> (8 * b)) & 0xffu;
            h *= 1099511628211ull;
        }
    }
    return h;
}

int listedFrom(const std::vector<float>& interleaved)
{
    const std::size_t frames = interleaved.size() / 2;
    for (std::size_t i = kRightImpulseFrame + 1; i < frames; ++i)
        if (interleaved[2 * i] != 0.0f || interleaved[2 * i + 1] != 0.0f)
            return static_cast<int>(i);
    return 0;
}

std::string describe(const std::vector<float>& interleaved)
{
    std::string text;
    char line[96];
    const auto from = static_cast<std::size_t>(listedFrom(interleaved));
    std::snprintf(line, sizeof line, "hash %016llx frames %d from %d\n",
                  static_cast<unsigned long long>(hashOf(interleaved)), static_cast<int>(interleaved.size() / 2),
                  static_cast<int>(from));
    text += line;
    // The second condition ends the list at the end of the render, when the onset comes late or
    // the render is empty. An empty render gives the header line alone, with 0 frames.
    for (std::size_t i = from; i < from + static_cast<std::size_t>(kListedFrames) && 2 * i + 1 < interleaved.size();
         ++i) {
        std::snprintf(line, sizeof line, "%.9g %.9g\n", static_cast<double>(interleaved[2 * i]),
                      static_cast<double>(interleaved[2 * i + 1]));
        text += line;
    }
    return text;
}

} // namespace tessivane::golden
