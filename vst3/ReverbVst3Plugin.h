#pragma once

// The VST 3 face of the effect: one object that is the component, the audio processor, the
// edit controller (with IEditController2), the unit info with the sixteen programs and the
// process-context requirements, over one ReverbCore. Hosts reach it through the interface
// pointers below (one "face" per interface, each a table pointer and the way back here); the
// tables live in ReverbVst3Plugin.cpp.
//
// One model: the core holds every value and the current program; the controller side answers
// from it, so component and controller can never disagree. The double a host set is kept
// beside it, so that getParamNormalized gives back exactly what was set while the core still
// holds that value.
//
// Threads:
// - process: [audio-thread] never allocates, locks or waits.
// - every other call: [main-thread] (the host's UI thread; setActive and setProcessing may come
//   from the audio thread while no process runs, in Ardour).
// - normalizedParamToPlain, plainParamToNormalized: [thread-safe] pure.

#include "core/ReverbCore.h"
#include "vst3/QueuedChanges.h"
#include "vst3/Vst3Component.h"
#include "vst3/Vst3Controller.h"
#include "vst3/Vst3Processor.h"
#include "vst3/Vst3Units.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace tessivane::vst3face {

struct PluginTables;

class ReverbVst3Plugin {
public:
    /// [main-thread] A new instance, its interface `iid` written to `object`: kOutOfMemory when
    /// the core cannot be had, kNoInterface (and nothing made) for an interface it lacks.
    static vst3::tresult create(const vst3::TUID iid, void** object) noexcept;

    ReverbVst3Plugin(const ReverbVst3Plugin&) = delete;
    ReverbVst3Plugin& operator=(const ReverbVst3Plugin&) = delete;

    ReverbCore& reverb() noexcept { return *core; }

    /// The object's one reference count (its editor's view holds one as well).
    vst3::uint32 addRef() noexcept;
    vst3::uint32 release() noexcept;

    // ---- For the editor [main-thread] ------------------------------------------------------
    /// The gesture of a control, told to the host through its component handler.
    void beginEdit(int index) noexcept;
    void endEdit(int index) noexcept;
    /// The core takes an edit at once (a host need not send it back for it to be heard)...
    void storeEdit(int index, float normalised) noexcept;
    /// ... and then the host hears of it.
    void performEdit(int index, float normalised) noexcept;
    /// The editor timer's share of the main thread, outside any other host call: a program the
    /// audio thread was sent, and the restart that asks the host to re-read every value after
    /// a program change or a state load (never made inside those calls, see valuesChangedByUs).
    void onEditorTimer() noexcept;
    /// An editor's timer started or stopped on the host's run loop.
    void editorTimerRuns(bool runs) noexcept { editorTimers.fetch_add(runs ? 1 : -1, std::memory_order_relaxed); }

private:
    friend struct PluginTables;

    // One per interface: the table pointer a host calls through, and the way back.
    struct Face {
        const void* vtbl;
        ReverbVst3Plugin* owner;
    };

    ReverbVst3Plugin();
    ~ReverbVst3Plugin();

    // FUnknown, IPluginBase (shared by every face) [main-thread]; addRef/release [thread-safe]
    vst3::tresult queryInterface(const vst3::TUID iid, void** object) noexcept;
    vst3::tresult initialize(vst3::FUnknown* context) noexcept;
    vst3::tresult terminate() noexcept;

    // IComponent [main-thread]; setActive also from Ardour's audio thread, never during process
    vst3::int32 getBusCount(vst3::int32 type, vst3::int32 dir) noexcept;
    vst3::tresult getBusInfo(vst3::int32 type, vst3::int32 dir, vst3::int32 index, vst3::BusInfo* bus) noexcept;
    vst3::tresult activateBus(vst3::int32 type, vst3::int32 dir, vst3::int32 index, vst3::TBool state) noexcept;
    vst3::tresult setActive(vst3::TBool state) noexcept;
    vst3::tresult componentSetState(vst3::IBStream* stream) noexcept;
    vst3::tresult componentGetState(vst3::IBStream* stream) noexcept;

    // IAudioProcessor: set-up [main-thread], process [audio-thread]
    vst3::tresult setBusArrangements(const vst3::SpeakerArrangement* inputs, vst3::int32 numIns,
                                     const vst3::SpeakerArrangement* outputs, vst3::int32 numOuts) noexcept;
    vst3::tresult getBusArrangement(vst3::int32 dir, vst3::int32 index, vst3::SpeakerArrangement* arrangement) noexcept;
    vst3::tresult setupProcessing(const vst3::ProcessSetup* setup) noexcept;
    vst3::tresult process(vst3::ProcessData* data) noexcept;
    vst3::uint32 getTailSamples() noexcept;

    // IEditController [main-thread]
    vst3::tresult setComponentState(vst3::IBStream* stream) noexcept;
    vst3::tresult getParameterInfo(vst3::int32 index, vst3::ParameterInfo* info) noexcept;
    vst3::tresult getParamStringByValue(vst3::ParamID id, vst3::ParamValue value, vst3::char16* text) noexcept;
    vst3::tresult getParamValueByString(vst3::ParamID id, const vst3::char16* text, vst3::ParamValue* value) noexcept;
    vst3::ParamValue getParamNormalized(vst3::ParamID id) noexcept;
    vst3::tresult setParamNormalized(vst3::ParamID id, vst3::ParamValue value) noexcept;
    vst3::tresult setComponentHandler(vst3::IComponentHandler* newHandler) noexcept;
    vst3::IPlugView* createView(vst3::FIDString name) noexcept;

    // IEditController2 [main-thread]
    vst3::tresult setKnobMode(vst3::int32 mode) noexcept;

    // IUnitInfo [main-thread]
    vst3::tresult getUnitInfo(vst3::int32 index, vst3::UnitInfo* info) noexcept;
    vst3::tresult getProgramListInfo(vst3::int32 index, vst3::ProgramListInfo* info) noexcept;
    vst3::tresult getProgramName(vst3::ProgramListID list, vst3::int32 program, vst3::char16* name) noexcept;

    // [audio-thread] pieces of process
    void applyQueued(int slot, double value) noexcept;
    void reportChanges(vst3::IParameterChanges* outputs) noexcept;

    /// Selects `program` and asks for every value to be told to the host. [main-thread]
    void selectProgram(int program) noexcept;
    /// A program the audio thread was sent and could not select. [main-thread]
    void applyPendingProgram() noexcept;
    /// Values changed without the host asking: told to it through the next process call's
    /// output changes and, where an editor runs, a restart from its timer.
    void valuesChangedByUs() noexcept;

    Face component{};
    Face processor{};
    Face controller{};
    Face controller2{};
    Face unitInfo{};
    Face contextRequirements{};

    std::atomic<vst3::uint32> references{1};
    std::unique_ptr<ReverbCore> core;
    // The normalised double the host (or the editor) last set, per parameter: each one value on
    // its own, so relaxed order suffices.
    std::array<std::atomic<double>, kNumParameters> hostValues{};
    // Bits 0..15 the parameters, bit 16 the program: changed without the host asking, to be
    // reported in the next process call. Taken with acquire after the release that set them.
    std::atomic<std::uint32_t> unreported{0};
    std::atomic<bool> restartRequested{false};
    // A program from the process queue, -1 for none: selected by the next main-thread call
    // that changes or saves values, or by the editor's timer. Relaxed: a value on its own.
    std::atomic<int> pendingProgram{-1};
    // The editors whose timer runs: while one does, reports wait for its restart.
    std::atomic<int> editorTimers{0};
    vst3::IComponentHandler* handler = nullptr;
    // Set where the host activates (main or audio thread), read by setupProcessing: a value
    // on its own, relaxed.
    std::atomic<bool> active{false};
    QueuedChanges queued;  // [audio-thread]
    static_assert(std::atomic<double>::is_always_lock_free, "values must be lock-free for the audio thread");
};

} // namespace tessivane::vst3face
