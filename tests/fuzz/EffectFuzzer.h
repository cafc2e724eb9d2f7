#pragma once

// A seeded random host for a VST 2 module: every dispatcher opcode with random index, value,
// float and valid buffers behind the pointers, parameter values of any float, programs,
// sample rates, block sizes, process calls with random lengths and audio that holds NaN,
// infinities and huge values, the editor opcodes, and effects closed and made anew. It keeps
// a model of what the host must see (values read back as sent, program bank and names, texts
// bounded, finite output) and reports every call that breaks it. Meant to run under
// AddressSanitizer and UBSan, which report what the model cannot see.

#include "vst2/VstInterface.h"

#include <array>
#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

namespace tessivane {
class PluginLibrary;
}
using tessivane::PluginLibrary;

class EffectFuzzer {
public:
    EffectFuzzer(const PluginLibrary& library, std::uint64_t seed);
    ~EffectFuzzer();
    EffectFuzzer(const EffectFuzzer&) = delete;
    EffectFuzzer& operator=(const EffectFuzzer&) = delete;

    // One random call (or, after effClose, the entry for the next effect).
    void step();

    long calls() const noexcept { return calls_; }
    long effectsMade() const noexcept { return made_; }
    long framesProcessed() const noexcept { return frames_; }
    // One line per broken expectation (the first few), each with the calls that led to it.
    const std::vector<std::string>& faults() const noexcept { return faults_; }

private:
    using Bank = std::array<std::array<float, 16>, 16>;

    void makeEffect();
    void closeEffect();
    void fault(const std::string& what);
    void note(const std::string& call);

    void dispatchRandom();
    void setParameterRandom();
    void getParameterChecked(VstInt32 index);
    void processRandom();
    void textOpcode(VstInt32 opcode, VstInt32 index, std::size_t bound);
    void programNameChecks();

    float anyFloat();
    float anySample();
    float anyRate();
    VstInt32 anyIndex(VstInt32 count);
    std::string anyText();

    const PluginLibrary& library_;
    std::mt19937_64 random_;
    AEffect* effect_ = nullptr;

    // The model: values as sent, the bank, the names, the current program.
    std::array<float, 16> values_ {};
    Bank bank_ {};
    std::array<std::string, 16> names_ {};
    VstInt32 program_ = 0;

    // Host buffers.
    std::vector<float> in_[2];
    std::vector<float> out_[2];
    std::vector<unsigned char> scratch_;
    std::vector<unsigned char> scratch2_;

    long calls_ = 0;
    long made_ = 0;
    long frames_ = 0;
    std::deque<std::string> recent_;
    std::vector<std::string> faults_;
};
