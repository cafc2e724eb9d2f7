#pragma once

#include "engine/BandLayout.h"

namespace tessivane {

/// Everything the engine is set to, in engineering units; ReverbEngine::configure takes it whole.
/// The defaults are the engine's state after construction.
struct EngineSettings {
    float hostRate = 44100.0f;      // Hz; above 87000 Hz the network runs at half of it
    float wetGain = 0.2f;           // linear gain of the reverberated signal
    float dryGain = 0.8f;           // linear gain of the input passed through
    float decayTime = 200.0f;       // ms, 60 dB decay of the mid band, 50..10000
    float decayLow = 1.0f;          // factor on the decay time for the low band, 0.1..2
    float decayHigh = 1.0f;         // factor for the high band, 0.1..2
    float predelay = 10.0f;         // ms, 0..160, the splitter's latency included
    float quality = 0.4f;           // 0..1: 13 to 44 taps per tank
    float density = 0.5f;           // 0..1: diffusion time constant density x 540 ms
    float lowCrossover = 2000.0f;   // Hz
    float highCrossover = 5000.0f;  // Hz
    float lowFreq = 400.0f;         // Hz, low shelf
    float lowGain = 0.0f;           // dB
    float highFreq = 10000.0f;      // Hz, high shelf
    float highGain = 0.0f;          // dB
    BandLayout bands = BandLayout::one;

    bool operator==(const EngineSettings&) const = default;
};

}  // namespace tessivane
