#pragma once

#include "engine/AllpassDiffuser.h"
#include "engine/DecayTank.h"
#include "engine/EngineProbe.h"
#include "engine/EngineView.h"

namespace tessivane {

/// The reverb of one band, a pair of wet samples: tank A feeds the left output, tank B the right.
struct WetPair {
    float left;
    float right;
};

/// One frequency band of the reverb: an allpass diffuser feeding two decay tanks, A (left) and
/// B (right), which differ in their tap spacing and jitter. setRate may allocate; the rest never
/// does. [one thread at a time]
class ReverbBand {
public:
    /// A failed allocation (std::bad_alloc) leaves the band at its old rate.
    void setRate(float rate)
    {
        diffuser.setRate(rate);
        tankA.setRate(rate);
        tankB.setRate(rate);
    }
    /// The diffuser's time constant and the tanks' decay time, ms.
    void setDecay(float timeConstant, float decayTime)
    {
        diffuser.setTimeConstant(timeConstant);
        tankA.setDecayTime(decayTime);
        tankB.setDecayTime(decayTime);
    }
    void setQuality(float quality)
    {
        tankA.setQuality(quality);
        tankB.setQuality(quality);
    }

    /// One sample: diffused, then into both tanks. [audio-thread]
    WetPair process(float x) noexcept
    {
        const float u = diffuser.process(x);
        const float a = tankA.process(u);
        const float b = tankB.process(u);
        return {a, b};
    }

    /// Erases the history.
    void clear() noexcept
    {
        diffuser.clear();
        tankA.clear();
        tankB.clear();
    }

    /// The block kernels' view, and the positions they leave. [audio-thread]
    BandView kernelView() noexcept { return {diffuser.kernelView(), tankA.kernelView(), tankB.kernelView()}; }
    void adopt(const BandView& v) noexcept
    {
        diffuser.adopt(v.diffuser);
        tankA.adopt(v.tankA);
        tankB.adopt(v.tankB);
    }

private:
    friend struct EngineProbe;

    AllpassDiffuser diffuser;
    DecayTank tankA {true};
    DecayTank tankB {false};
};

}  // namespace tessivane
