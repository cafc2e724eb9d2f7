#pragma once

// Our own CLAP host for tests: it loads a .clap as a host does (dlopen with RTLD_LOCAL |
// RTLD_NOW, the entry, init, the factory), offers the host extensions a plug-in may call and
// records every call with the thread it came from, and drives an instance through its vtables
// only. The test's own thread is the main thread; a worker thread of the host plays the audio
// thread, so that the plug-in's thread rules and the host's thread-check answers are real.
//
// Not a real-time host: recording takes a lock.

#include "clap/abi/ClapAudioPorts.h"
#include "clap/abi/ClapEntry.h"
#include "clap/abi/ClapEvents.h"
#include "clap/abi/ClapGui.h"
#include "clap/abi/ClapLatency.h"
#include "clap/abi/ClapLog.h"
#include "clap/abi/ClapParams.h"
#include "clap/abi/ClapPlugin.h"
#include "clap/abi/ClapPosixFdSupport.h"
#include "clap/abi/ClapProcess.h"
#include "clap/abi/ClapState.h"
#include "clap/abi/ClapTail.h"
#include "clap/abi/ClapThreadCheck.h"
#include "clap/abi/ClapTimerSupport.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace claptest {

inline constexpr const char* kTessivaneId = "com.brassmarrow.tessivane";

// ---- The library ------------------------------------------------------------------------------

class ClapModule {
public:
    /// dlopen, clap_entry, a compatible version, init(path). Null with a reason otherwise.
    static std::unique_ptr<ClapModule> open(const std::string& path, std::string& error);
    ~ClapModule();  // deinit, dlclose
    ClapModule(const ClapModule&) = delete;
    ClapModule& operator=(const ClapModule&) = delete;

    const clap_plugin_entry& entry() const noexcept { return *entry_; }
    /// The plug-in factory; null when the entry gives none.
    const clap_plugin_factory* factory() const noexcept;
    const std::string& path() const noexcept { return path_; }

private:
    ClapModule(void* handle, const clap_plugin_entry* entry, std::string path);
    void* handle_;
    const clap_plugin_entry* entry_;
    std::string path_;
};

// ---- Threads ----------------------------------------------------------------------------------

enum class ThreadRole { main, audio, other };

/// A thread that runs jobs for the audio role, one at a time; run() waits for each.
class AudioThread {
public:
    AudioThread();
    ~AudioThread();
    void run(const std::function<void()>& job);
    /// Starts `job` and returns at once; wait() for it before the next.
    void start(const std::function<void()>& job);
    void wait();
    std::thread::id id() const noexcept { return threadId; }

private:
    void loop();
    std::mutex lock;
    std::condition_variable wake;
    std::function<void()> pending;
    bool busy = false;
    bool stopping = false;
    std::thread worker;
    std::thread::id threadId;
};

// ---- The host ---------------------------------------------------------------------------------

enum class HostCallKind {
    requestRestart,
    requestProcess,
    requestCallback,
    paramsRescan,
    paramsClear,
    paramsRequestFlush,
    stateMarkDirty,
    latencyChanged,
    tailChanged,
    audioPortsRescan,
    log,
    guiResizeHintsChanged,
    guiRequestResize,
    guiRequestShow,
    guiRequestHide,
    guiClosed,
    timerRegister,
    timerUnregister,
    fdRegister,
    fdModify,
    fdUnregister,
};

const char* hostCallName(HostCallKind kind) noexcept;

struct HostCallRecord {
    HostCallKind kind;
    ThreadRole thread;
    bool duringActivate;  // inside the plug-in's activate
    std::uint32_t arg;    // flags, a severity, a size
    std::string text;     // a log message
};

struct HostOptions {
    /// False: a scanning host, whose get_extension answers NULL for everything.
    bool extensions = true;
    /// False: a host without timer-support (the plug-in's gui then has nothing to run on).
    bool timerSupport = true;
};

class TestHost {
public:
    explicit TestHost(HostOptions options = {});
    ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    const clap_host* clapHost() const noexcept { return &host; }
    AudioThread& audio() noexcept { return audioThread; }
    ThreadRole currentRole() const noexcept;

    std::vector<HostCallRecord> calls() const;
    std::size_t count(HostCallKind kind) const;
    void clearCalls();
    /// The extension ids the plug-in asked for, in order.
    std::vector<std::string> queriedExtensions() const;

    /// Set by PluginInstance around activate.
    void setActivating(bool on) noexcept { activating.store(on, std::memory_order_relaxed); }
    /// True once after each request_callback.
    bool takeCallbackRequest() noexcept { return callbackRequested.exchange(false); }
    /// The timers the plug-in holds registered: id and period in ms.
    std::vector<std::pair<clap_id, std::uint32_t>> timers() const;

private:
    static TestHost& of(const clap_host* h) noexcept { return *static_cast<TestHost*>(h->host_data); }
    void record(HostCallKind kind, std::uint32_t arg = 0, std::string text = {});
    const void* extension(const char* id);

    clap_host host;
    HostOptions options;
    std::thread::id mainThread;
    AudioThread audioThread;
    std::atomic<bool> activating{false};
    std::atomic<bool> callbackRequested{false};
    mutable std::mutex recordLock;
    std::vector<HostCallRecord> records;
    std::vector<std::string> extensionQueries;

    clap_host_params params;
    clap_host_state state;
    clap_host_tail tail;
    clap_host_latency latency;
    clap_host_audio_ports audioPorts;
    clap_host_thread_check threadCheck;
    clap_host_log log;
    clap_host_timer_support timerSupport;
    clap_host_gui gui;
    std::vector<std::pair<clap_id, std::uint32_t>> activeTimers;  // under recordLock
    clap_id nextTimer = 100;
};

// ---- Streams ----------------------------------------------------------------------------------

/// An output stream into memory that takes at most `chunk` bytes per write.
class MemoryOStream {
public:
    explicit MemoryOStream(std::size_t chunk = std::numeric_limits<std::size_t>::max());
    const clap_ostream* stream() const noexcept { return &s; }
    std::vector<std::uint8_t> bytes;

private:
    clap_ostream s;
    std::size_t chunk;
};

/// An input stream over bytes that gives at most `chunk` bytes per read.
class MemoryIStream {
public:
    MemoryIStream(std::vector<std::uint8_t> bytes, std::size_t chunk = std::numeric_limits<std::size_t>::max());
    const clap_istream* stream() const noexcept { return &s; }

private:
    clap_istream s;
    std::vector<std::uint8_t> data;
    std::size_t at = 0;
    std::size_t chunk;
};

// ---- Events -----------------------------------------------------------------------------------

/// Events for one block, kept sorted by time (stable for equal times).
class InputEvents {
public:
    InputEvents();
    void value(std::uint32_t time, clap_id id, double v, std::uint16_t space = CLAP_CORE_EVENT_SPACE_ID,
               void* cookie = nullptr);
    void mod(std::uint32_t time, clap_id id, double amount);
    void gesture(std::uint16_t type, std::uint32_t time, clap_id id);
    void transport(std::uint32_t time);
    const clap_input_events* list() const noexcept { return &l; }
    std::size_t size() const noexcept { return events.size(); }
    void clear() noexcept { events.clear(); }

private:
    union Storage {
        clap_event_header header;
        clap_event_param_value value;
        clap_event_param_mod mod;
        clap_event_param_gesture gesture;
        clap_event_transport transport;
    };
    void insert(const Storage& e);
    std::vector<Storage> events;
    clap_input_events l;
};

/// What the plug-in pushes out.
class OutputEvents {
public:
    struct Event {
        std::uint16_t type;
        std::uint32_t time;
        clap_id id;
        double value;
    };
    OutputEvents();
    const clap_output_events* list() const noexcept { return &l; }
    std::vector<Event> events;

private:
    clap_output_events l;
};

// ---- An instance ------------------------------------------------------------------------------

/// Stereo float audio, one vector per channel.
struct Stereo {
    explicit Stereo(std::size_t frames = 0, float fill = 0.0f) : left(frames, fill), right(frames, fill) {}
    std::vector<float> left;
    std::vector<float> right;
    std::size_t frames() const noexcept { return left.size(); }
};

/// A parameter change at a frame of a whole render.
struct TimedValue {
    std::size_t frame;
    clap_id id;
    double value;
};

class PluginInstance {
public:
    /// create_plugin with `id`; created() tells whether the factory made one. init() is separate.
    PluginInstance(const ClapModule& module, TestHost& host, const char* id = kTessivaneId);
    /// The same from a factory linked into the test program.
    PluginInstance(const clap_plugin_factory& factory, TestHost& host, const char* id = kTessivaneId);
    ~PluginInstance();  // stop_processing, deactivate, destroy as needed
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    bool created() const noexcept { return plugin_ != nullptr; }
    const clap_plugin* plugin() const noexcept { return plugin_; }
    TestHost& host() noexcept { return host_; }
    bool init();

    template <typename T>
    const T* extension(const char* id) const
    {
        return static_cast<const T*>(plugin_->get_extension(plugin_, id));
    }
    const clap_plugin_params* params() const { return extension<clap_plugin_params>(CLAP_EXT_PARAMS); }
    const clap_plugin_audio_ports* audioPorts() const { return extension<clap_plugin_audio_ports>(CLAP_EXT_AUDIO_PORTS); }
    const clap_plugin_state* state() const { return extension<clap_plugin_state>(CLAP_EXT_STATE); }
    const clap_plugin_tail* tail() const { return extension<clap_plugin_tail>(CLAP_EXT_TAIL); }
    const clap_plugin_latency* latency() const { return extension<clap_plugin_latency>(CLAP_EXT_LATENCY); }
    const clap_plugin_gui* gui() const { return extension<clap_plugin_gui>(CLAP_EXT_GUI); }
    const clap_plugin_timer_support* timerSupport() const
    {
        return extension<clap_plugin_timer_support>(CLAP_EXT_TIMER_SUPPORT);
    }
    /// on_timer for every timer the plug-in holds.
    void tickTimers();

    bool activate(double rate, std::uint32_t minFrames, std::uint32_t maxFrames);
    void deactivate();
    bool isActive() const noexcept { return active; }
    bool startProcessing();  // on the audio thread
    void stopProcessing();   // on the audio thread
    void reset();            // on the audio thread
    /// One block on the audio thread.
    clap_process_status process(const clap_process& block);
    /// Any job on the audio thread.
    void onAudio(const std::function<void()>& job) { host_.audio().run(job); }

    // Parameters through the extension, on the main thread.
    std::uint32_t paramCount() const;
    clap_param_info paramInfo(std::uint32_t index) const;
    double value(clap_id id) const;
    std::string text(clap_id id, double v) const;
    /// params.flush: on the audio thread while active, else here.
    void flush(const InputEvents& in, OutputEvents& out);
    void runMainThreadCallback();  // on_main_thread, if one was requested

    std::vector<std::uint8_t> save(std::size_t chunk = std::numeric_limits<std::size_t>::max());
    bool load(const std::vector<std::uint8_t>& bytes, std::size_t chunk = std::numeric_limits<std::size_t>::max());

    /// The input through the instance (activated and processing) in blocks of `block` frames
    /// (the last one shorter), with `changes` as PARAM_VALUE events on their frames; all in one
    /// job on the audio thread. Statuses per block go to `statuses` when given.
    Stereo render(const Stereo& input, std::uint32_t block, const std::vector<TimedValue>& changes = {},
                  bool inPlace = false, std::vector<clap_process_status>* statuses = nullptr);

private:
    TestHost& host_;
    const clap_plugin* plugin_ = nullptr;
    bool initialised = false;
    bool active = false;
    bool processing = false;
};

} // namespace claptest
