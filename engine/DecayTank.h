#pragma once

#include "engine/DelayBuffer.h"
#include "engine/DelayCursor.h"
#include "engine/Denormal.h"
#include "engine/EngineLimits.h"
#include "engine/EngineProbe.h"
#include "engine/EngineView.h"

#include <array>
#include <cstdint>

namespace tessivane {

/// A recirculating delay line with up to 44 output taps on one exponential envelope. setRate
/// may allocate; setDecayTime, setQuality, process and clear never do. [one thread at a time]
class DecayTank {
public:
    /// Tap spacings of tank A (left) and tank B (right), ms, as single-precision values.
    static constexpr float spacingA = 22.4f;
    static constexpr float spacingB = 22.5f;
    /// The longest recirculation, 22.5 ms x 45: the buffer's length.
    static constexpr double longestLoopMs = 1012.5;

    /// Jitter of each tap within its spacing, [0, 1).
    static constexpr std::array<float, maxTankTaps> jitterA {
        0.43546f, 0.6234f, 0.7818f, 0.24829f, 0.957f, 0.124678f, 0.1256f, 0.35876f, 0.1247f,
        0.1237f, 0.1258f, 0.89745f, 0.893456f, 0.5491f, 0.423987f, 0.9254f, 0.541249f, 0.3764f,
        0.76978f, 0.8236f, 0.8565f, 0.126965f, 0.837f, 0.128f, 0.6276f, 0.95671f, 0.37f, 0.8562f,
        0.56285f, 0.8975f, 0.3512f, 0.231841f, 0.48926f, 0.34764f, 0.932475f, 0.128765f,
        0.12486f, 0.58365f, 0.35f, 0.616f, 0.346f, 0.9183f, 0.91356f, 0.63267f};
    static constexpr std::array<float, maxTankTaps> jitterB {
        0.5568f, 0.7812f, 0.22762f, 0.3581f, 0.278f, 0.1238f, 0.45757f, 0.62341f, 0.789f,
        0.005f, 0.9845f, 0.88756f, 0.50589f, 0.0868f, 0.9758f, 0.9675f, 0.1089f, 0.4745f,
        0.101634f, 0.762f, 0.3502f, 0.468f, 0.4844f, 0.43756f, 0.0623f, 0.7762f, 0.836f, 0.401f,
        0.92138f, 0.97651f, 0.29478905f, 0.0128f, 0.78f, 0.923f, 0.56391f, 0.2786f, 0.646f,
        0.4641f, 0.808f, 0.78123f, 0.987f, 0.12356f, 0.1938f, 0.4891f};

    /// Tank A (left: spacing A, jitter A) or tank B (right), at 44100 Hz.
    explicit DecayTank(bool channelA);

    /// A failed allocation (std::bad_alloc) leaves the tank at its old rate.
    void setRate(float rate);
    /// 60 dB decay time, ms.
    void setDecayTime(float T);
    /// 0..1: 13 to 44 taps.
    void setQuality(float q);

    /// One sample: recirculate, then sum the taps in use. [audio-thread]
    float process(float x) noexcept
    {
        const double e = end.read();
        const float f = guardDenormal(x + static_cast<double>(loopGain) * e);
        write.write(f);
        // Every cursor steps once per sample, so each tap stays at its distance after `write`:
        // the taps are read there, and only `write` and `end` step.
        const float* const data = buffer.data;
        const int32_t at = static_cast<int32_t>(write.position - data);
        double y = f;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t p = at + distances[i];
            y += static_cast<double>(gains[i]) * data[p >= buffer.size ? p - buffer.size : p];
        }
        end.step();
        write.step();
        return static_cast<float>(y);
    }

    float rate() const noexcept { return currentRate; }
    float decayTime() const noexcept { return decay; }
    bool isChannelA() const noexcept { return channelA; }
    int32_t tapCount() const noexcept { return count; }
    /// Distance of tap i (0..tapCount - 1) from the write position, samples, and its gain.
    int32_t tapDistance(int32_t i) const noexcept { return distances[static_cast<std::size_t>(i)]; }
    float tapGain(int32_t i) const noexcept { return gains[static_cast<std::size_t>(i)]; }
    /// Distance of the recirculation from the write position, samples, and its gain.
    int32_t loopDistance() const noexcept { return loop; }
    float loopGainValue() const noexcept { return loopGain; }

    /// Erases the history.
    void clear() noexcept { buffer.clearIfWritten(); }

    /// The block kernels' view, and the positions they leave. The kernels store without the
    /// cursors: the buffer counts as written from the view on. [audio-thread]
    TankView kernelView() noexcept
    {
        buffer.markWritten();
        TankView v {{buffer.data, buffer.size}, write.position, loop, distances.data(), count, loopGain,
                    gains.data(), longestRun, 0, {}};
        for (int32_t i = 0; i < count; ++i)
            v.offsets[i] = static_cast<std::int64_t>(distances[static_cast<std::size_t>(i)]) - buffer.size;
        return v;
    }
    void adopt(const TankView& v) noexcept
    {
        write.position = v.write;
        end.placeAfter(write, loop);
    }

private:
    friend struct EngineProbe;

    void computeTaps() noexcept;
    int32_t clampDelay(int32_t d) const noexcept
    {
        return d < 0 ? 0 : (d > buffer.size - 1 ? buffer.size - 1 : d);
    }

    DelayBuffer buffer;
    DelayCursor write;
    DelayCursor end;
    int32_t count = 0;
    float currentRate = 0.0f;
    float decay = 100.0f;
    float loopGain = 0.0f;
    float quality = 0.4f;
    bool channelA;
    std::array<int32_t, maxTankTaps> distances {};
    std::array<float, maxTankTaps> gains {};
    int32_t loop = 0;
    // Longest run a block kernel may take in one go: within it the recirculation reads only
    // what was stored before the run, and no store overwrites what a later read of the run needs.
    int32_t longestRun = 1;
};

}  // namespace tessivane
