#pragma once

// The effect without a format: the parameter values, the program bank, the settings owner that
// feeds the engine, and one stereo process. Every format adapter (VST 2, LV2, CLAP, VST 3) is a
// thin translation onto this class; none fakes another format.
//
// Values are normalised floats (the knob's position, see core/ParameterModel.h). A value is
// stored whole and reads back exactly as it was set.
//
// Threads:
// - setValue / value: [thread-safe] any thread, the audio thread included; never waits.
// - program operations: [thread-safe] they serialise among themselves only, never against
//   setValue or process.
// - setSampleRate, suspend, resume: [main-thread] set-up.
// - process: [audio-thread] never allocates, locks or waits.

#include "core/ParameterIndex.h"
#include "core/ProgramBank.h"
#include "core/SettingsOwner.h"
#include "core/StateFormat.h"
#include "engine/SimdLevel.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tessivane {

class ReverbCore {
public:
    /// Program 0 selected, everything applied to the engine at `sampleRate`, history silent.
    /// Throws std::bad_alloc when the engine's storage cannot be had.
    explicit ReverbCore(float sampleRate = 44100.0f);
    ~ReverbCore();
    ReverbCore(const ReverbCore&) = delete;
    ReverbCore& operator=(const ReverbCore&) = delete;

    // ---- Values --------------------------------------------------------------------------
    /// Stores the value in the current program and marks it for the engine's next block.
    /// Indices outside 0..15 are ignored. [thread-safe]
    void setValue(int index, float normalised) noexcept;
    /// Exactly the float last set (0 outside 0..15). [thread-safe]
    float value(int index) const noexcept;

    // ---- Programs ------------------------------------------------------------------------
    static constexpr int numPrograms() noexcept { return kNumPrograms; }
    /// The current program number. [thread-safe]
    int program() const noexcept { return bank.current(); }
    /// Selects `program` (0..15; others ignored): the current values become its slots.
    void selectProgram(int program) noexcept { bank.select(program, values); }
    /// The value of one slot of `program` (the live value for the current one).
    float programValue(int program, int index) const noexcept { return bank.slot(program, index, values); }
    /// The name of `program`, at most `size` bytes with the zero; false outside 0..15.
    bool programName(int program, char* text, std::size_t size) const noexcept;
    /// Renames the current program (at most 23 characters are kept).
    void setProgramName(const char* name) noexcept { bank.rename(name); }
    /// Copies the current program (values and name) into `destination`; false outside 0..15.
    bool copyProgram(int destination) noexcept { return bank.copyCurrentTo(destination, values); }

    /// A saved state back: its program selected, then its values (normalised doubles, taken as
    /// the floats the core keeps) set over it. [main-thread]
    void restore(const CoreState& state) noexcept;

    // ---- Set-up --------------------------------------------------------------------------
    /// Host rate in Hz. A rate whose storage cannot be had throws std::bad_alloc and leaves
    /// the core at the old rate. [main-thread]
    void setSampleRate(float rate);
    float sampleRate() const noexcept { return rate.load(std::memory_order_relaxed); }
    /// [main-thread] History erased; settings kept.
    void suspend() noexcept;
    /// [main-thread] History erased, every value applied to the engine.
    void resume() noexcept;

    // ---- Audio ---------------------------------------------------------------------------
    /// Left and right input and output; input and output may be the same arrays. `accumulate`
    /// adds the result to the outputs, else it replaces them. A frame count of 0 or less does
    /// nothing. No output sample is subnormal: those become zero. [audio-thread]
    void process(const float* inL, const float* inR, float* outL, float* outR, std::int32_t frames,
                 bool accumulate) noexcept;

    /// The reverb tail after the input stops, in frames at the current rate: predelay plus
    /// 1.4 decay times (the longer band factor when above 1). [thread-safe]
    std::int32_t tailFrames() const noexcept;

    /// The engine's instruction set name ("generic", "avx2", ...). [thread-safe]
    const char* kernelName() const noexcept { return settings.kernelName(); }
    /// Pins the kernels to one instruction set; false, and unchanged, for one this build or
    /// processor cannot run. [main-thread]
    bool setKernelLevel(SimdLevel level) noexcept { return settings.setKernelLevel(level); }

private:
    friend struct CoreProbe;  // tests only: the engine behind the settings owner

    ParameterValues values;
    ProgramBank bank;
    SettingsOwner settings;
    std::atomic<float> rate;
};

} // namespace tessivane
