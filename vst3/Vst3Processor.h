/*
 * Fixes the memory layout of the records and function tables that cross the plug-in boundary in an
 * audio call, and checks it with static_assert so that a changed field breaks the build rather
 * than the data. A host describes the stream to setupProcessing, switches processing on, then
 * hands process one ProcessData per block. That record leads to the bus buffers, the parameter
 * queues and the transport context, and its symbolicSampleSize decides which pointer of the
 * AudioBusBuffers union is to be read. The inline methods only forward through the table.
 */
#pragma once

// IAudioProcessor and IProcessContextRequirements with the records of a process call: the
// set-up, the buses' buffers, the call's data and the transport context; speaker arrangements.

#include "vst3/Vst3Base.h"
#include "vst3/Vst3ParameterChanges.h"

namespace vst3 {

// ---- Speakers -------------------------------------------------------------------------------

inline constexpr SpeakerArrangement kSpeakerL = 1ull << 0;
inline constexpr SpeakerArrangement kSpeakerR = 1ull << 1;
// An arrangement is a set of bits, one per speaker. Mono has a bit of its own, 1 << 19 = 0x80000,
// and so shares nothing with stereo, which is 1 | 2 = 3.
inline constexpr SpeakerArrangement kSpeakerM = 1ull << 19;
inline constexpr SpeakerArrangement kArrangementEmpty = 0;
inline constexpr SpeakerArrangement kArrangementMono = kSpeakerM;
inline constexpr SpeakerArrangement kArrangementStereo = kSpeakerL | kSpeakerR;
static_assert(kArrangementMono == 0x80000 && kArrangementStereo == 3);

// ---- Records --------------------------------------------------------------------------------

enum ProcessModes : int32 {
    kRealtime = 0,
    kPrefetch = 1,
    kOffline = 2,
};

// The fixed int32 base gives the values the width of the symbolicSampleSize fields, and as a plain
// enum they convert to those fields without a cast.
enum SymbolicSampleSizes : int32 {
    kSample32 = 0,
    kSample64 = 1,
};

inline constexpr uint32 kNoTail = 0;
// The largest uint32, so a getTailSamples result must be compared with it before any arithmetic:
// adding even one sample wraps to 0, which is kNoTail.
inline constexpr uint32 kInfiniteTail = 0xFFFFFFFFu;

struct ProcessSetup {
    int32 processMode;
    int32 symbolicSampleSize;
    int32 maxSamplesPerBlock;
    double sampleRate;
};
// Three int32 fields end at byte 12, but the double needs a multiple of 8, so bytes 12 to 15 are
// padding and the total is 16 + 8 = 24.
static_assert(sizeof(ProcessSetup) == 24 && alignof(ProcessSetup) == 8);
static_assert(offsetof(ProcessSetup, processMode) == 0);
static_assert(offsetof(ProcessSetup, symbolicSampleSize) == 4);
static_assert(offsetof(ProcessSetup, maxSamplesPerBlock) == 8);
static_assert(offsetof(ProcessSetup, sampleRate) == 16);

struct AudioBusBuffers {
    int32 numChannels;
    // Bit n set: channel n is all zero.
    uint64 silenceFlags;
    // Both members share the pointer at offset 16, and nothing in this record says which is meant.
    // Read channelBuffers32 for kSample32 and channelBuffers64 for kSample64; the other choice
    // would take the samples for the wrong type.
    union {
        float** channelBuffers32;
        double** channelBuffers64;
    };
};
static_assert(sizeof(AudioBusBuffers) == 24 && alignof(AudioBusBuffers) == 8);
static_assert(offsetof(AudioBusBuffers, numChannels) == 0);
static_assert(offsetof(AudioBusBuffers, silenceFlags) == 8);
static_assert(offsetof(AudioBusBuffers, channelBuffers32) == 16);
static_assert(offsetof(AudioBusBuffers, channelBuffers64) == 16);

struct Chord {
    uint8 keyNote;
    uint8 rootNote;
    int16 chordMask;
};
// 1 + 1 + 2 bytes without padding. The alignment of 2 lets the record sit directly after the time
// signature in ProcessContext, at 88, with the next int32 at 92.
static_assert(sizeof(Chord) == 4 && alignof(Chord) == 2);

struct FrameRate {
    uint32 framesPerSecond;
    uint32 flags;
};
static_assert(sizeof(FrameRate) == 8 && alignof(FrameRate) == 4);

// In VST 3 `state` carries validity bits as well as transport flags, so an optional field such as
// tempo means something only when its bit is set.
struct ProcessContext {
    uint32 state;
    double sampleRate;
    TSamples projectTimeSamples;
    int64 systemTime;
    TSamples continousTimeSamples;
    double projectTimeMusic;
    double barPositionMusic;
    double cycleStartMusic;
    double cycleEndMusic;
    double tempo;
    int32 timeSigNumerator;
    int32 timeSigDenominator;
    Chord chord;
    int32 smpteOffsetSubframes;
    FrameRate frameRate;
    int32 samplesToNextClock;
};
// Four bytes of padding follow `state`, to align the double after it. The last field ends at 104 +
// 4 = 108, and the size is rounded up to 112, the next multiple of 8.
static_assert(sizeof(ProcessContext) == 112 && alignof(ProcessContext) == 8);
static_assert(offsetof(ProcessContext, state) == 0);
static_assert(offsetof(ProcessContext, sampleRate) == 8);
static_assert(offsetof(ProcessContext, projectTimeSamples) == 16);
static_assert(offsetof(ProcessContext, systemTime) == 24);
static_assert(offsetof(ProcessContext, continousTimeSamples) == 32);
static_assert(offsetof(ProcessContext, projectTimeMusic) == 40);
static_assert(offsetof(ProcessContext, barPositionMusic) == 48);
static_assert(offsetof(ProcessContext, cycleStartMusic) == 56);
static_assert(offsetof(ProcessContext, cycleEndMusic) == 64);
static_assert(offsetof(ProcessContext, tempo) == 72);
static_assert(offsetof(ProcessContext, timeSigNumerator) == 80);
static_assert(offsetof(ProcessContext, timeSigDenominator) == 84);
static_assert(offsetof(ProcessContext, chord) == 88);
static_assert(offsetof(ProcessContext, smpteOffsetSubframes) == 92);
static_assert(offsetof(ProcessContext, frameRate) == 96);
static_assert(offsetof(ProcessContext, samplesToNextClock) == 104);

// Never read: the effect has no event bus.
struct IEventList;

struct ProcessData {
    int32 processMode;
    int32 symbolicSampleSize;
    int32 numSamples;
    int32 numInputs;
    int32 numOutputs;
    // Every pointer below may be null.
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    // The event list type is only declared, so these two pointers can be carried and compared with
    // null but not followed. They must stay in place because processContext comes after them.
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};
// Five int32 fields take 20 bytes, padded to 24, and seven pointers of 8 bytes bring the total to
// 80. The check therefore holds only where pointers are 64 bits wide.
static_assert(sizeof(ProcessData) == 80 && alignof(ProcessData) == 8);
static_assert(offsetof(ProcessData, processMode) == 0);
static_assert(offsetof(ProcessData, symbolicSampleSize) == 4);
static_assert(offsetof(ProcessData, numSamples) == 8);
static_assert(offsetof(ProcessData, numInputs) == 12);
static_assert(offsetof(ProcessData, numOutputs) == 16);
static_assert(offsetof(ProcessData, inputs) == 24);
static_assert(offsetof(ProcessData, outputs) == 32);
static_assert(offsetof(ProcessData, inputParameterChanges) == 40);
static_assert(offsetof(ProcessData, outputParameterChanges) == 48);
static_assert(offsetof(ProcessData, inputEvents) == 56);
static_assert(offsetof(ProcessData, outputEvents) == 64);
static_assert(offsetof(ProcessData, processContext) == 72);

// ---- Interfaces -----------------------------------------------------------------------------

struct IAudioProcessor;

// Extends FUnknown, not IComponent.
struct IAudioProcessorVtbl {
    // The base table must come first: a caller that knows the object only as FUnknown uses the
    // same three leading slots.
    FUnknownVtbl unknown;
    tresult (*setBusArrangements)(IAudioProcessor* self, SpeakerArrangement* inputs, int32 numIns,
                                  SpeakerArrangement* outputs, int32 numOuts);
    tresult (*getBusArrangement)(IAudioProcessor* self, int32 dir, int32 index, SpeakerArrangement* arrangement);
    tresult (*canProcessSampleSize)(IAudioProcessor* self, int32 symbolicSampleSize);
    uint32 (*getLatencySamples)(IAudioProcessor* self);
    tresult (*setupProcessing)(IAudioProcessor* self, ProcessSetup* setup);
    tresult (*setProcessing)(IAudioProcessor* self, TBool state);
    tresult (*process)(IAudioProcessor* self, ProcessData* data);
    uint32 (*getTailSamples)(IAudioProcessor* self);
};
static_assert(offsetof(IAudioProcessorVtbl, setBusArrangements) == 3 * sizeof(void*));
static_assert(offsetof(IAudioProcessorVtbl, getBusArrangement) == 4 * sizeof(void*));
static_assert(offsetof(IAudioProcessorVtbl, canProcessSampleSize) == 5 * sizeof(void*));
static_assert(offsetof(IAudioProcessorVtbl, getLatencySamples) == 6 * sizeof(void*));
static_assert(offsetof(IAudioProcessorVtbl, setupProcessing) == 7 * sizeof(void*));
static_assert(offsetof(IAudioProcessorVtbl, setProcessing) == 8 * sizeof(void*));
static_assert(offsetof(IAudioProcessorVtbl, process) == 9 * sizeof(void*));
static_assert(offsetof(IAudioProcessorVtbl, getTailSamples) == 10 * sizeof(void*));
static_assert(sizeof(IAudioProcessorVtbl) == 11 * sizeof(void*));

struct IAudioProcessor {
    const IAudioProcessorVtbl* vtbl;

    // The arrangements stay pointers because each is an array whose length is the count beside it;
    // the single output of getBusArrangement can be a reference.
    tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs, int32 numOuts)
    {
        return vtbl->setBusArrangements(this, inputs, numIns, outputs, numOuts);
    }
    tresult getBusArrangement(int32 dir, int32 index, SpeakerArrangement& arrangement)
    {
        return vtbl->getBusArrangement(this, dir, index, &arrangement);
    }
    tresult canProcessSampleSize(int32 size) { return vtbl->canProcessSampleSize(this, size); }
    uint32 getLatencySamples() { return vtbl->getLatencySamples(this); }
    tresult setupProcessing(ProcessSetup& setup) { return vtbl->setupProcessing(this, &setup); }
    tresult setProcessing(TBool state) { return vtbl->setProcessing(this, state); }
    tresult process(ProcessData& data) { return vtbl->process(this, &data); }
    uint32 getTailSamples() { return vtbl->getTailSamples(this); }
};

// Single bits to be joined with | into the mask that getProcessContextRequirements returns. For
// example kNeedTempo | kNeedTransportState is 0x40 | 0x400 = 0x440.
enum ProcessContextRequirementFlags : uint32 {
    kNeedSystemTime = 1 << 0,
    kNeedContinousTimeSamples = 1 << 1,
    kNeedProjectTimeMusic = 1 << 2,
    kNeedBarPositionMusic = 1 << 3,
    kNeedCycleMusic = 1 << 4,
    kNeedSamplesToNextClock = 1 << 5,
    kNeedTempo = 1 << 6,
    kNeedTimeSignature = 1 << 7,
    kNeedChord = 1 << 8,
    kNeedFrameRate = 1 << 9,
    kNeedTransportState = 1 << 10,
};

struct IProcessContextRequirements;

struct IProcessContextRequirementsVtbl {
    FUnknownVtbl unknown;
    uint32 (*getProcessContextRequirements)(IProcessContextRequirements* self);
};
static_assert(offsetof(IProcessContextRequirementsVtbl, getProcessContextRequirements) == 3 * sizeof(void*));
static_assert(sizeof(IProcessContextRequirementsVtbl) == 4 * sizeof(void*));

// An interface with a table of its own, not an extension of IAudioProcessor: a pointer to one
// cannot be cast to the other, and each is asked for by its own id.
struct IProcessContextRequirements {
    const IProcessContextRequirementsVtbl* vtbl;

    uint32 getProcessContextRequirements() { return vtbl->getProcessContextRequirements(this); }
};

// Interfaces are matched by these ids, not by their C++ names, so a single changed digit makes the
// interface impossible to find.
inline constexpr Uid kIAudioProcessorIid = makeUid(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
inline constexpr Uid kIProcessContextRequirementsIid = makeUid(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);
inline constexpr Uid kIEventListIid = makeUid(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);

} // namespace vst3
