/*
 * Plays the host's side of CLAP for the tests: it loads a built plugin library, gives the plugin a
 * clap_host whose callbacks log what they are asked, and drives the plugin through its C
 * interface. PluginInstance hands processing calls to the audio thread and makes the others on the
 * calling thread, so thread checks get true answers. The module must outlive its instances, and so
 * must the TestHost. Streams and event lists wrap vectors in CLAP's structs with a pointer back to
 * themselves, so they must stay at one address while in use.
 */
#include "tests/clap/ClapTestHost.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace claptest {

// ---- ClapModule -------------------------------------------------------------------------------

std::unique_ptr<ClapModule> ClapModule::open(const std::string& path, std::string& error)
{
    // RTLD_NOW resolves every symbol at once, so a missing one fails here and not in the middle of
    // a test. RTLD_LOCAL keeps the plugin's symbols from being used by libraries loaded later.
    void* handle = dlopen(path.c_str(), RTLD_LOCAL | RTLD_NOW);
    if (!handle) {
        // dlerror may return null, and a std::string must not be built from a null pointer.
        const char* why = dlerror();
        error = "dlopen failed: " + std::string(why ? why : "?");
        return nullptr;
    }
    const auto* entry = static_cast<const clap_plugin_entry*>(dlsym(handle, "clap_entry"));
    if (!entry) {
        error = "no clap_entry in " + path;
        dlclose(handle);
        return nullptr;
    }
    // Checked before any function in the entry is called, since an incompatible version gives no
    // promise about the rest of the struct.
    if (!clap_version_is_compatible(entry->clap_version)) {
        error = "clap_entry's version is not compatible";
        dlclose(handle);
        return nullptr;
    }
    // Each failure up to here closes the handle by hand, because no ClapModule owns it yet. The
    // object is built after init has succeeded, so the deinit in its destructor is paired with a
    // successful init.
    if (!entry->init || !entry->init(path.c_str())) {
        error = "clap_entry.init answered false";
        dlclose(handle);
        return nullptr;
    }
    return std::unique_ptr<ClapModule>(new ClapModule(handle, entry, path));
}

ClapModule::ClapModule(void* handle, const clap_plugin_entry* entry, std::string path)
    : handle_(handle), entry_(entry), path_(std::move(path))
{
}

// deinit is code inside the library, so it has to run before dlclose unmaps it. Every plugin made
// from this module must already be destroyed.
ClapModule::~ClapModule()
{
    if (entry_->deinit)
        entry_->deinit();
    dlclose(handle_);
}

// May be null if the library offers no plugin factory, so callers have to check.
const clap_plugin_factory* ClapModule::factory() const noexcept
{
    return static_cast<const clap_plugin_factory*>(entry_->get_factory(CLAP_PLUGIN_FACTORY_ID));
}

// ---- AudioThread ------------------------------------------------------------------------------

AudioThread::AudioThread()
{
    // The lock is held while the worker starts and is released by the wait. The constructor
    // returns once loop() has stored its thread id, so the id is ready before anything compares
    // against it.
    std::unique_lock<std::mutex> guard(lock);
    worker = std::thread([this] { loop(); });
    wake.wait(guard, [this] { return threadId != std::thread::id{}; });
}

// A job already handed over still runs before the thread ends, because loop() looks at busy before
// stopping. The flag is set under the lock so that the worker can't miss it between testing its
// condition and going to sleep.
AudioThread::~AudioThread()
{
    {
        const std::lock_guard<std::mutex> guard(lock);
        stopping = true;
    }
    wake.notify_all();
    worker.join();
}

// Hands the job over and blocks until it is done. A job must not call run() on its own thread:
// start() would wait for busy to clear, which happens after that job returns. Nor may an exception
// leave the job, as that would end the process.
void AudioThread::run(const std::function<void()>& job)
{
    start(job);
    wait();
}

// Waits for an earlier job to finish, then returns without waiting for this one. The function
// object is copied, but whatever it captured by reference must live until wait() returns.
void AudioThread::start(const std::function<void()>& job)
{
    std::unique_lock<std::mutex> guard(lock);
    wake.wait(guard, [this] { return !busy; });
    pending = job;
    busy = true;
    // The worker and the waiting callers share one condition variable, so notify_one could wake a
    // caller and leave the worker asleep.
    wake.notify_all();
}

void AudioThread::wait()
{
    std::unique_lock<std::mutex> guard(lock);
    wake.wait(guard, [this] { return !busy; });
}

void AudioThread::loop()
{
    std::unique_lock<std::mutex> guard(lock);
    // Stored under the lock the constructor waits with, which lets it see the id as soon as it
    // wakes.
    threadId = std::this_thread::get_id();
    wake.notify_all();
    for (;;) {
        wake.wait(guard, [this] { return busy || stopping; });
        if (busy) {
            // The job runs without the lock, while busy stays true and holds back start() and
            // wait(). The local copy is destroyed before the lock is next released, so the job's
            // captures are gone by the time wait() returns.
            auto job = std::move(pending);
            guard.unlock();
            job();
            guard.lock();
            busy = false;
            wake.notify_all();
            continue;
        }
        if (stopping)
            return;
    }
}

// ---- TestHost ---------------------------------------------------------------------------------

const char* hostCallName(HostCallKind kind) noexcept
{
    // There is no default case, so a compiler can warn when a new kind is added without a name.
    // The "?" below answers a value that has no case.
    switch (kind) {
    case HostCallKind::requestRestart: return "host.request_restart";
    case HostCallKind::requestProcess: return "host.request_process";
    case HostCallKind::requestCallback: return "host.request_callback";
    case HostCallKind::paramsRescan: return "params.rescan";
    case HostCallKind::paramsClear: return "params.clear";
    case HostCallKind::paramsRequestFlush: return "params.request_flush";
    case HostCallKind::stateMarkDirty: return "state.mark_dirty";
    case HostCallKind::latencyChanged: return "latency.changed";
    case HostCallKind::tailChanged: return "tail.changed";
    case HostCallKind::audioPortsRescan: return "audio_ports.rescan";
    case HostCallKind::log: return "log.log";
    case HostCallKind::guiResizeHintsChanged: return "gui.resize_hints_changed";
    case HostCallKind::guiRequestResize: return "gui.request_resize";
    case HostCallKind::guiRequestShow: return "gui.request_show";
    case HostCallKind::guiRequestHide: return "gui.request_hide";
    case HostCallKind::guiClosed: return "gui.closed";
    case HostCallKind::timerRegister: return "timer_support.register_timer";
    case HostCallKind::timerUnregister: return "timer_support.unregister_timer";
    case HostCallKind::fdRegister: return "posix_fd_support.register_fd";
    case HostCallKind::fdModify: return "posix_fd_support.modify_fd";
    case HostCallKind::fdUnregister: return "posix_fd_support.unregister_fd";
    }
    return "?";
}

// The thread that builds the host counts as the main thread from then on, so build it on the
// thread that will make the main-thread calls.
TestHost::TestHost(HostOptions o) : options(o), mainThread(std::this_thread::get_id())
{
    host.clap_version = {CLAP_VERSION_MAJOR, CLAP_VERSION_MINOR, CLAP_VERSION_REVISION};
    // CLAP's callbacks are plain C function pointers, so the lambdas below capture nothing and
    // find their TestHost through the clap_host they are given.
    host.host_data = this;
    host.name = "tessivane test host";
    host.vendor = "Brassmarrow";
    host.url = "";
    host.version = "1.0.0";
    host.get_extension = [](const clap_host* h, const char* id) { return of(h).extension(id); };
    host.request_restart = [](const clap_host* h) { of(h).record(HostCallKind::requestRestart); };
    host.request_process = [](const clap_host* h) { of(h).record(HostCallKind::requestProcess); };
    // Makes a note of the request and leaves the call to runMainThreadCallback(), which a test
    // makes when it is ready. Several requests before that become one callback.
    host.request_callback = [](const clap_host* h) {
        of(h).record(HostCallKind::requestCallback);
        of(h).callbackRequested.store(true);
    };

    params.rescan = [](const clap_host* h, uint32_t flags) { of(h).record(HostCallKind::paramsRescan, flags); };
    params.clear = [](const clap_host* h, clap_id id, uint32_t) { of(h).record(HostCallKind::paramsClear, id); };
    params.request_flush = [](const clap_host* h) { of(h).record(HostCallKind::paramsRequestFlush); };
    state.mark_dirty = [](const clap_host* h) { of(h).record(HostCallKind::stateMarkDirty); };
    tail.changed = [](const clap_host* h) { of(h).record(HostCallKind::tailChanged); };
    latency.changed = [](const clap_host* h) { of(h).record(HostCallKind::latencyChanged); };
    audioPorts.is_rescan_flag_supported = [](const clap_host*, uint32_t) { return true; };
    audioPorts.rescan = [](const clap_host* h, uint32_t flags) { of(h).record(HostCallKind::audioPortsRescan, flags); };
    threadCheck.is_main_thread = [](const clap_host* h) { return of(h).currentRole() == ThreadRole::main; };
    threadCheck.is_audio_thread = [](const clap_host* h) { return of(h).currentRole() == ThreadRole::audio; };
    // A null message is replaced because the record keeps it as a std::string.
    log.log = [](const clap_host* h, clap_log_severity severity, const char* message) {
        of(h).record(HostCallKind::log, static_cast<std::uint32_t>(severity), message ? message : "(null)");
    };
    // The call is recorded before recordLock is taken, as record() takes the same non-recursive
    // mutex and would deadlock. A request without a place for the id is logged but refused. Timers
    // don't fire by themselves: a test fires them with tickTimers().
    timerSupport.register_timer = [](const clap_host* h, uint32_t period, clap_id* id) {
        TestHost& self = of(h);
        self.record(HostCallKind::timerRegister, period);
        if (!id)
            return false;
        const std::lock_guard<std::mutex> guard(self.recordLock);
        *id = self.nextTimer++;
        self.activeTimers.emplace_back(*id, period);
        return true;
    };
    // An id that isn't registered is logged as well, then answered with false.
    timerSupport.unregister_timer = [](const clap_host* h, clap_id id) {
        TestHost& self = of(h);
        self.record(HostCallKind::timerUnregister, id);
        const std::lock_guard<std::mutex> guard(self.recordLock);
        const auto at = std::find_if(self.activeTimers.begin(), self.activeTimers.end(), [id](const auto& t) { return t.first == id; });
        if (at == self.activeTimers.end())
            return false;
        self.activeTimers.erase(at);
        return true;
    };
    gui.resize_hints_changed = [](const clap_host* h) { of(h).record(HostCallKind::guiResizeHintsChanged); };
    // Logs the width alone and refuses, as the show and hide requests below do, so the plugin must
    // cope with a host that says no.
    gui.request_resize = [](const clap_host* h, uint32_t w, uint32_t) {
        of(h).record(HostCallKind::guiRequestResize, w);
        return false;
    };
    gui.request_show = [](const clap_host* h) {
        of(h).record(HostCallKind::guiRequestShow);
        return false;
    };
    gui.request_hide = [](const clap_host* h) {
        of(h).record(HostCallKind::guiRequestHide);
        return false;
    };
    gui.closed = [](const clap_host* h, bool destroyed) { of(h).record(HostCallKind::guiClosed, destroyed ? 1u : 0u); };
}

// Returns a copy, so the caller can walk the list while the plugin adds or removes timers.
std::vector<std::pair<clap_id, std::uint32_t>> TestHost::timers() const
{
    const std::lock_guard<std::mutex> guard(recordLock);
    return activeTimers;
}

TestHost::~TestHost() = default;

// Worked out from real thread ids, so a call from a thread that is neither the constructing one
// nor the audio thread is reported as other.
ThreadRole TestHost::currentRole() const noexcept
{
    const auto id = std::this_thread::get_id();
    if (id == mainThread)
        return ThreadRole::main;
    if (id == audioThread.id())
        return ThreadRole::audio;
    return ThreadRole::other;
}

const void* TestHost::extension(const char* id)
{
    {
        const std::lock_guard<std::mutex> guard(recordLock);
        extensionQueries.emplace_back(id ? id : "(null)");
    }
    if (!options.extensions || !id)
        return nullptr;
    // Made into a string so that the comparisons below look at the characters and not at the
    // addresses of two C strings.
    const std::string name = id;
    if (name == CLAP_EXT_PARAMS)
        return &params;
    if (name == CLAP_EXT_STATE)
        return &state;
    if (name == CLAP_EXT_TAIL)
        return &tail;
    if (name == CLAP_EXT_LATENCY)
        return &latency;
    if (name == CLAP_EXT_AUDIO_PORTS)
        return &audioPorts;
    if (name == CLAP_EXT_THREAD_CHECK)
        return &threadCheck;
    if (name == CLAP_EXT_LOG)
        return &log;
    // With the option off, the name matches nothing else below and the answer is null, as from a
    // host without timers.
    if (name == CLAP_EXT_TIMER_SUPPORT && options.timerSupport)
        return &timerSupport;
    if (name == CLAP_EXT_GUI)
        return &gui;
    return nullptr;
}

// Plugins may call the host from several threads, so the list is guarded. The role is taken from
// the calling thread, and the activating flag tells whether the call came while activate() was
// running.
void TestHost::record(HostCallKind kind, std::uint32_t arg, std::string text)
{
    HostCallRecord r{kind, currentRole(), activating.load(std::memory_order_relaxed), arg, std::move(text)};
    const std::lock_guard<std::mutex> guard(recordLock);
    records.push_back(std::move(r));
}

std::vector<HostCallRecord> TestHost::calls() const
{
    const std::lock_guard<std::mutex> guard(recordLock);
    return records;
}

std::size_t TestHost::count(HostCallKind kind) const
{
    const std::lock_guard<std::mutex> guard(recordLock);
    return static_cast<std::size_t>(std::count_if(records.begin(), records.end(), [kind](const HostCallRecord& r) { return r.kind == kind; }));
}

// Clears the log of calls alone. Registered timers, the extension queries and a pending callback
// request stay as they are.
void TestHost::clearCalls()
{
    const std::lock_guard<std::mutex> guard(recordLock);
    records.clear();
}

std::vector<std::string> TestHost::queriedExtensions() const
{
    const std::lock_guard<std::mutex> guard(recordLock);
    return extensionQueries;
}

// ---- Streams ----------------------------------------------------------------------------------

MemoryOStream::MemoryOStream(std::size_t c) : chunk(std::max<std::size_t>(c, 1))
{
    s.ctx = this;
    s.write = [](const clap_ostream* stream, const void* buffer, uint64_t size) -> int64_t {
        auto& self = *static_cast<MemoryOStream*>(stream->ctx);
        // Takes at most chunk bytes per call, as a real host may, so a plugin has to loop: with
        // chunk 3, ten bytes go out as 3, 3, 3 and 1. A chunk of 0 was raised to 1, since a write
        // that takes nothing would make no progress.
        const auto n = static_cast<std::size_t>(std::min<uint64_t>(size, self.chunk));
        const auto* p = static_cast<const std::uint8_t*>(buffer);
        self.bytes.insert(self.bytes.end(), p, p + n);
        return static_cast<int64_t>(n);
    };
}

MemoryIStream::MemoryIStream(std::vector<std::uint8_t> bytes, std::size_t c) : data(std::move(bytes)), chunk(std::max<std::size_t>(c, 1))
{
    s.ctx = this;
    s.read = [](const clap_istream* stream, void* buffer, uint64_t size) -> int64_t {
        auto& self = *static_cast<MemoryIStream*>(stream->ctx);
        // Gives the smallest of what is asked, the chunk and what is left. Ten bytes with chunk 4
        // arrive as 4, 4 and 2, and then 0 says the stream has ended.
        const auto n = static_cast<std::size_t>(std::min<uint64_t>({size, self.chunk, self.data.size() - self.at}));
        if (n > 0)
            std::memcpy(buffer, self.data.data() + self.at, n);
        self.at += n;
        return static_cast<int64_t>(n);
    };
}

// ---- Events -----------------------------------------------------------------------------------

InputEvents::InputEvents()
{
    l.ctx = this;
    l.size = [](const clap_input_events* list) {
        return static_cast<uint32_t>(static_cast<const InputEvents*>(list->ctx)->events.size());
    };
    // The pointer leads into the vector, so it holds until the next event is inserted or the list
    // is cleared. An index past the end gives null.
    l.get = [](const clap_input_events* list, uint32_t index) -> const clap_event_header* {
        const auto& e = static_cast<const InputEvents*>(list->ctx)->events;
        return index < e.size() ? &e[index].header : nullptr;
    };
}

// CLAP wants the list sorted by time. upper_bound puts an event after those with the same time, so
// events for one frame keep the order in which the test added them.
void InputEvents::insert(const Storage& e)
{
    const auto at = std::upper_bound(events.begin(), events.end(), e.header.time,
                                     [](uint32_t t, const Storage& s) { return t < s.header.time; });
    events.insert(at, e);
}

// The size in the header is that of the real event struct, not of the larger storage. The space
// can be chosen, so a test can send an event from outside CLAP's core space.
void InputEvents::value(std::uint32_t time, clap_id id, double v, std::uint16_t space, void* cookie)
{
    Storage s;
    std::memset(&s, 0, sizeof s);
    s.value.header = {sizeof(clap_event_param_value), time, space, CLAP_EVENT_PARAM_VALUE, 0};
    s.value.param_id = id;
    s.value.cookie = cookie;
    // As Qtractor sends them: note 0, port 0, channel and key "any".
    s.value.note_id = 0;
    s.value.port_index = 0;
    s.value.channel = -1;
    s.value.key = -1;
    s.value.value = v;
    insert(s);
}

// -1 in note, port, channel and key means any, so the modulation applies to the whole parameter.
void InputEvents::mod(std::uint32_t time, clap_id id, double amount)
{
    Storage s;
    std::memset(&s, 0, sizeof s);
    s.mod.header = {sizeof(clap_event_param_mod), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_MOD, 0};
    s.mod.param_id = id;
    s.mod.note_id = -1;
    s.mod.port_index = -1;
    s.mod.channel = -1;
    s.mod.key = -1;
    s.mod.amount = amount;
    insert(s);
}

// The caller passes the begin or end type. Both use the same struct.
void InputEvents::gesture(std::uint16_t type, std::uint32_t time, clap_id id)
{
    Storage s;
    std::memset(&s, 0, sizeof s);
    s.gesture.header = {sizeof(clap_event_param_gesture), time, CLAP_CORE_EVENT_SPACE_ID, type, 0};
    s.gesture.param_id = id;
    insert(s);
}

// Gives the list an event that concerns no parameter: playing, at 120 beats per minute.
void InputEvents::transport(std::uint32_t time)
{
    Storage s;
    std::memset(&s, 0, sizeof s);
    s.transport.header = {sizeof(clap_event_transport), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0};
    s.transport.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_IS_PLAYING;
    s.transport.tempo = 120.0;
    s.transport.tsig_num = 4;
    s.transport.tsig_denom = 4;
    insert(s);
}

OutputEvents::OutputEvents()
{
    l.ctx = this;
    // Copies out the fields the tests look at, because the plugin's event need not outlive this
    // call. All event types are kept, and those without a parameter get the invalid id and 0.0.
    l.try_push = [](const clap_output_events* list, const clap_event_header* e) {
        auto& self = *static_cast<OutputEvents*>(list->ctx);
        if (!e)
            return false;
        Event out{e->type, e->time, CLAP_INVALID_ID, 0.0};
        // The size is checked before the cast, so an event shorter than its type says is not read
        // past its end.
        if (e->type == CLAP_EVENT_PARAM_VALUE && e->size >= sizeof(clap_event_param_value)) {
            const auto* v = reinterpret_cast<const clap_event_param_value*>(e);
            out.id = v->param_id;
            out.value = v->value;
        } else if ((e->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || e->type == CLAP_EVENT_PARAM_GESTURE_END) &&
                   e->size >= sizeof(clap_event_param_gesture)) {
            out.id = reinterpret_cast<const clap_event_param_gesture*>(e)->param_id;
        }
        self.events.push_back(out);
        return true;
    };
}

// ---- PluginInstance ---------------------------------------------------------------------------

PluginInstance::PluginInstance(const ClapModule& module, TestHost& host, const char* id) : host_(host)
{
    // The factory is tested first because a library may answer null for it. The tests ask
    // created() before they use the plugin.
    if (const clap_plugin_factory* f = module.factory())
        plugin_ = f->create_plugin(f, host_.clapHost(), id);
}

PluginInstance::PluginInstance(const clap_plugin_factory& factory, TestHost& host, const char* id) : host_(host)
{
    plugin_ = factory.create_plugin(&factory, host_.clapHost(), id);
}

void PluginInstance::tickTimers()
{
    // This loops over the copy that timers() returns, without holding the host's lock, so on_timer
    // may itself register or unregister a timer.
    for (const auto& [id, period] : host_.timers())
        timerSupport()->on_timer(plugin_, id);
}

// Undoes the states in the order CLAP asks for: stop processing, deactivate, then destroy. A test
// may therefore end in any state.
PluginInstance::~PluginInstance()
{
    if (!plugin_)
        return;
    if (processing)
        stopProcessing();
    if (active)
        deactivate();
    plugin_->destroy(plugin_);
}

bool PluginInstance::init()
{
    initialised = plugin_->init(plugin_);
    return initialised;
}

// The flag around the call marks each host call recorded meanwhile, so a test can tell those made
// inside activate from later ones.
bool PluginInstance::activate(double rate, std::uint32_t minFrames, std::uint32_t maxFrames)
{
    host_.setActivating(true);
    active = plugin_->activate(plugin_, rate, minFrames, maxFrames);
    host_.setActivating(false);
    return active;
}

// CLAP doesn't allow deactivating a plugin that is still processing, so that is ended first.
void PluginInstance::deactivate()
{
    if (processing)
        stopProcessing();
    plugin_->deactivate(plugin_);
    active = false;
}

bool PluginInstance::startProcessing()
{
    bool ok = false;
    // ok is captured by reference and read on the next line, which relies on onAudio returning
    // after the job is done. The other onAudio calls with a result rely on this too.
    onAudio([&] { ok = plugin_->start_processing(plugin_); });
    processing = ok;
    return ok;
}

void PluginInstance::stopProcessing()
{
    onAudio([&] { plugin_->stop_processing(plugin_); });
    processing = false;
}

void PluginInstance::reset()
{
    onAudio([&] { plugin_->reset(plugin_); });
}

clap_process_status PluginInstance::process(const clap_process& block)
{
    clap_process_status status = CLAP_PROCESS_ERROR;
    onAudio([&] { status = plugin_->process(plugin_, &block); });
    return status;
}

std::uint32_t PluginInstance::paramCount() const
{
    return params()->count(plugin_);
}

// Cleared first, so a field the plugin doesn't fill reads as zero and not as stack garbage. A
// refusal throws, so that a test can't go on with an empty struct.
clap_param_info PluginInstance::paramInfo(std::uint32_t index) const
{
    clap_param_info info;
    std::memset(&info, 0, sizeof info);
    if (!params()->get_info(plugin_, index, &info))
        throw std::runtime_error("get_info failed for index " + std::to_string(index));
    return info;
}

// The answer of get_value isn't checked here. If the plugin refuses the id, NaN stays, and since
// NaN equals nothing, a test's EXPECT_EQ fails.
double PluginInstance::value(clap_id id) const
{
    double v = std::numeric_limits<double>::quiet_NaN();
    params()->get_value(plugin_, id, &v);
    return v;
}

// The marker sets a refusal apart from a text that is really empty.
std::string PluginInstance::text(clap_id id, double v) const
{
    char buffer[CLAP_NAME_SIZE] = {};
    if (!params()->value_to_text(plugin_, id, v, buffer, sizeof buffer))
        return "(none)";
    return buffer;
}

void PluginInstance::flush(const InputEvents& in, OutputEvents& out)
{
    // CLAP wants flush on the audio thread while the plugin is active and on the main thread
    // otherwise.
    if (active)
        onAudio([&] { params()->flush(plugin_, in.list(), out.list()); });
    else
        params()->flush(plugin_, in.list(), out.list());
}

void PluginInstance::runMainThreadCallback()
{
    if (host_.takeCallbackRequest())
        plugin_->on_main_thread(plugin_);
}

// A small chunk makes the stream accept the state in pieces, which tests the plugin's write loop.
std::vector<std::uint8_t> PluginInstance::save(std::size_t chunk)
{
    MemoryOStream out(chunk);
    if (!state()->save(plugin_, out.stream()))
        throw std::runtime_error("state.save failed");
    return out.bytes;
}

// Returns the plugin's own answer where save() throws, so a test can offer bytes that should be
// refused.
bool PluginInstance::load(const std::vector<std::uint8_t>& bytes, std::size_t chunk)
{
    MemoryIStream in(bytes, chunk);
    return state()->load(plugin_, in.stream());
}

// Runs the input through the plugin in blocks and returns an output of the same length. changes
// must be sorted by frame, and block must be above 0 and within the activated maximum. Events the
// plugin pushes out are dropped at the end.
Stereo PluginInstance::render(const Stereo& input, std::uint32_t block, const std::vector<TimedValue>& changes, bool inPlace,
                              std::vector<clap_process_status>* statuses)
{
    // Processing is left running afterwards, so a second render continues the same stream with the
    // plugin's history. Call reset() in between for a cleared start.
    if (!processing)
        startProcessing();
    const std::size_t frames = input.frames();
    // In place, the output begins as a copy of the input, and the plugin reads and writes the same
    // memory.
    Stereo output = inPlace ? input : Stereo(frames);
    onAudio([&] {
        InputEvents events;
        OutputEvents out;
        std::vector<float> inL(block), inR(block);
        std::size_t next = 0;
        for (std::size_t at = 0; at < frames; at += block) {
            // The last block may be shorter: 1200 frames in blocks of 512 run as 512, 512 and 176.
            const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(block, frames - at));
            events.clear();
            // next carries over from block to block, so each change is sent once, at its offset
            // within the block. A change at or past the last frame is not sent.
            for (; next < changes.size() && changes[next].frame < at + n; ++next)
                events.value(static_cast<std::uint32_t>(changes[next].frame - at), changes[next].id, changes[next].value);
            float* outs[2] = {output.left.data() + at, output.right.data() + at};
            float* ins[2] = {outs[0], outs[1]};
            // The input is copied to scratch buffers, so the plugin gets inputs apart from its
            // outputs and the caller's data stays untouched.
            if (!inPlace) {
                std::copy_n(input.left.data() + at, n, inL.data());
                std::copy_n(input.right.data() + at, n, inR.data());
                ins[0] = inL.data();
                ins[1] = inR.data();
            }
            clap_audio_buffer inBuffer{ins, nullptr, 2, 0, 0};
            clap_audio_buffer outBuffer{outs, nullptr, 2, 0, 0};
            // A steady time of -1 means that the host has none, and a null transport means free
            // running. One stereo port goes in and one comes out.
            const clap_process p{-1, n, nullptr, &inBuffer, &outBuffer, 1, 1, events.list(), out.list()};
            const clap_process_status s = plugin_->process(plugin_, &p);
            // One status per block, in order. The loop doesn't stop on an error status, so the
            // caller has to look at them.
            if (statuses)
                statuses->push_back(s);
        }
    });
    return output;
}

} // namespace claptest
