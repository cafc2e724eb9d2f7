#pragma once

// The engine's fixed sizes in one place: how many taps, stages and FIR taps its parts hold, the
// run length of the block kernels, and the size of every array the kernels keep on the stack,
// each tied by a static_assert to what it must hold.

#include <cstdint>

namespace tessivane {

// ---- The parts

/// Taps of a decay tank: at quality 0 and at quality 1.
inline constexpr int32_t minTankTaps = 13;
inline constexpr int32_t maxTankTaps = 44;
/// Allpass stages of a diffuser.
inline constexpr int32_t diffuserStages = 6;
/// Longest FIR of the crossover filters: 257 taps, an order of 256. Also the direct filter's ring.
inline constexpr int32_t maxFirTaps = 257;
/// Largest block of the FFT low-pass: the smallest power of two not below the longest order.
inline constexpr int32_t maxConvolverBlock = 256;
static_assert(maxConvolverBlock >= maxFirTaps - 1 && maxConvolverBlock / 2 < maxFirTaps - 1,
              "the convolver's largest block is the one the longest low-pass needs");
/// Largest real FFT: of the convolver's largest block and its tail.
inline constexpr int32_t maxFftSize = 2 * maxConvolverBlock;

// ---- The block kernels

/// Longest run of engine samples a block kernel processes at once; its scratch lives on the stack.
inline constexpr int32_t chunkFrames = 256;
/// Widest vector of any kernel build, in doubles (AVX-512).
inline constexpr int32_t maxVectorDoubles = 8;
static_assert(chunkFrames % maxVectorDoubles == 0, "a run is whole vectors on every build");

/// Host frames of one half-rate run: whatever the pairing carried in from the block before, they
/// give at most one run of engine samples.
inline constexpr int32_t halfRateRunFrames = 2 * chunkFrames - 1;
static_assert((halfRateRunFrames + 1) / 2 <= chunkFrames, "a half-rate run fits the engine run");

/// A run's wet samples and the held one after them (half rate), plus a vector's slack.
inline constexpr int32_t wetRunFloats = chunkFrames + maxVectorDoubles;
static_assert(wetRunFloats >= chunkFrames + 1, "the held wet sample sits after the run");

/// The direct high-pass reads a run of inputs and the ring's older inputs as one sequence.
inline constexpr int32_t firSequenceFloats = chunkFrames + maxFirTaps;
static_assert(firSequenceFloats >= chunkFrames + maxFirTaps - 1, "a run and the ring's older inputs");

/// A diffuser's run touches one stretch of its ring where stage 1 stores and one per stage tap.
inline constexpr int32_t diffuserStretches = diffuserStages + 1;

/// A tank's run is cut where its write stretch or any tap's stretch wraps, and ends with the run.
inline constexpr int32_t tankCuts = maxTankTaps + 2;
static_assert(tankCuts >= 1 + maxTankTaps + 1, "one cut per stretch and the run's end");

/// The shelves run ahead of the rest of a run by this many samples.
inline constexpr int32_t shelfLeadSamples = 64;
static_assert(shelfLeadSamples <= chunkFrames && shelfLeadSamples >= 2, "the shelves lead within a run");

}  // namespace tessivane
