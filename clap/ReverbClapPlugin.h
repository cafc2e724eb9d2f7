#pragma once

// The CLAP plug-in instance: the core behind a clap_plugin, with its parameters, audio ports,
// latency, tail and state. Values are the knob's normalised position; the host's own double is
// kept beside the core's float so that get_value answers exactly what the host set.
//
// Process splits the block at each parameter event's time, so a change lands on its frame.
// The program is selected on the main thread (the bank serialises its operations under a lock
// the audio thread must not take): a program set in process waits for on_main_thread, one set
// in a flush while inactive is selected there and then.
//
// Threads as CLAP tags them: the lifecycle, parameter queries, state and extensions [main];
// process, start/stop_processing and reset [audio]; flush [audio] while active, else [main];
// get_extension and the tail [thread-safe].

#include "clap/GestureQueue.h"
#include "clap/HostExtensions.h"
#include "clap/ThreadCheck.h"
#include "clap/abi/ClapPlugin.h"
#include "core/ParameterIndex.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace tessivane {

class ReverbCore;

namespace clap {

class ClapEditor;

class ReverbClapPlugin {
public:
    /// Throws std::bad_alloc when the core cannot be had. Calls nothing of the host.
    ReverbClapPlugin(const clap_plugin_descriptor* descriptor, const clap_host* host);
    ~ReverbClapPlugin();
    ReverbClapPlugin(const ReverbClapPlugin&) = delete;
    ReverbClapPlugin& operator=(const ReverbClapPlugin&) = delete;

    /// What the host holds; its plugin_data is this object.
    const clap_plugin* clapPlugin() const noexcept { return &plugin; }
    static ReverbClapPlugin* from(const clap_plugin* p) noexcept { return static_cast<ReverbClapPlugin*>(p->plugin_data); }

    // ---- Lifecycle ------------------------------------------------------------------------
    bool init() noexcept;                                                      // [main-thread]
    bool activate(double sampleRate, std::uint32_t minFrames, std::uint32_t maxFrames) noexcept; // [main-thread]
    void deactivate() noexcept;                                                // [main-thread]
    bool startProcessing() noexcept;                                           // [audio-thread]
    void stopProcessing() noexcept;                                            // [audio-thread]
    void reset() noexcept;                                                     // [audio-thread]
    clap_process_status process(const clap_process* block) noexcept;          // [audio-thread]
    const void* extension(const char* id) const noexcept;                      // [thread-safe]
    void onMainThread() noexcept;                                              // [main-thread]

    // ---- Parameters -----------------------------------------------------------------------
    bool paramValue(clap_id id, double& value) const noexcept;                 // [main-thread]
    bool paramText(clap_id id, double value, char* text, std::uint32_t size) const noexcept; // [main-thread]
    bool paramFromText(clap_id id, const char* text, double& value) const noexcept; // [main-thread]
    void flush(const clap_input_events* in, const clap_output_events* out) noexcept; // [audio-thread] active, else [main-thread]

    // ---- Ports, latency, tail -------------------------------------------------------------
    std::uint32_t audioPortCount(bool isInput) const noexcept;                // [main-thread]
    bool audioPortInfo(std::uint32_t index, bool isInput, clap_audio_port_info& info) const noexcept; // [main-thread]
    std::uint32_t latency() const noexcept;                                    // [main-thread]
    std::uint32_t tail() const noexcept;                                       // [thread-safe]

    // ---- State ----------------------------------------------------------------------------
    bool saveState(const clap_ostream* stream) const noexcept;                 // [main-thread]
    bool loadState(const clap_istream* stream) noexcept;                       // [main-thread]

    // ---- The editor's side [main-thread] --------------------------------------------------
    const clap_host* clapHost() const noexcept { return host; }
    const HostExtensions& hostExtensions() const noexcept { return extensions; }
    const ThreadCheck& threadCheck() const noexcept { return threads; }
    /// The editor the host created through the gui extension, if any; the instance deletes one
    /// the host left.
    ClapEditor* guiEditor() const noexcept { return editor; }
    void setGuiEditor(ClapEditor* e) noexcept { editor = e; }
    /// A user's edit: the value goes to the core at once (the editor shows it), then the host
    /// hears of it through queueEdit, in the next process or flush.
    void storeEdit(int index, float normalised) noexcept;
    void queueEdit(GestureQueue::Kind kind, int index, double value) noexcept;
    /// Bit i: parameter i changed since the last call, by the host, a program or a state.
    std::uint32_t takeChangesForEditor() noexcept { return changedForEditor.exchange(0, std::memory_order_acquire); }
    /// Selects a program set in process, if one waits.
    void applyPendingProgram() noexcept;

    ReverbCore& reverb() noexcept { return *core; }

private:
    void applyEvent(const clap_event_header* event, const clap_output_events* out) noexcept;
    void setFromHost(clap_id id, double value, const clap_output_events* out) noexcept;
    // [main-thread] The program and its values; the host hears of every value through `out`
    // when given, else through a rescan of the values.
    void selectProgram(int program, const clap_output_events* out) noexcept;
    // [audio-thread] while active, else [main-thread]: the editor's edits out as events.
    void sendEdits(const clap_output_events* out) noexcept;
    void markChanged(std::uint32_t bits) noexcept { changedForEditor.fetch_or(bits, std::memory_order_release); }
    void runFrames(const clap_process& block, std::uint32_t from, std::uint32_t to) noexcept;
    void reportTail() noexcept;
    int currentProgram() const noexcept;

    clap_plugin plugin;
    const clap_host* host;
    HostExtensions extensions;
    ThreadCheck threads;
    std::unique_ptr<ReverbCore> core;

    // The host's value of each parameter; it stands while the core still holds its float
    // (a program or a state may have replaced that since). Relaxed: each is one value on its
    // own, written by the audio thread (events) or the main thread (state), read on main.
    std::array<std::atomic<double>, kNumParameters> hostValues;
    // A program set in process, waiting for the main thread; -1 for none.
    std::atomic<int> pendingProgram{-1};

    ClapEditor* editor = nullptr;
    GestureQueue edits;
    // [main-thread] Gestures whose begin went into the queue and whose end has not.
    std::array<bool, kNumParameters> gestureQueued{};
    // Parameters the editor has yet to show: set by whoever changed them, taken on main.
    std::atomic<std::uint32_t> changedForEditor{0};

    std::atomic<bool> active{false};
    std::atomic<bool> processing{false};
    // [audio-thread] state of the output, for the process status and the tail.
    std::uint64_t quietInputFrames = 0;
    std::uint32_t reportedTail = 0;
};

} // namespace clap
} // namespace tessivane
