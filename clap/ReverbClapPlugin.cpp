/*
 * Joins a ReverbCore to CLAP's C interface: free functions in constant tables recover the instance
 * from the clap_plugin pointer and forward to its methods. Host changes arrive as events and go
 * through applyEvent and setFromHost to the core; the editor's go straight to the core in
 * storeEdit and to the host through a queue that the next process or flush empties. hostValues
 * keeps each parameter as a double beside the core's float. A program chosen by an event while
 * active waits in pendingProgram until onMainThread, activate or deactivate applies it.
 */
#include "clap/ReverbClapPlugin.h"

#include "clap/ClapParameters.h"
#include "clap/EditorExtensions.h"
#include "clap/OutputSamples.h"
#include "core/ProgramBank.h"
#include "core/ReverbCore.h"
#include "core/StateFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace tessivane::clap {

namespace {

// The static tables carry no instance, so each callback that needs one finds it again through the
// clap_plugin pointer.
ReverbClapPlugin* self(const clap_plugin* p) noexcept { return ReverbClapPlugin::from(p); }

// ---- clap_plugin ------------------------------------------------------------------------------

bool pluginInit(const clap_plugin* p) { return self(p)->init(); }
// Ends the ownership the host received from the factory; the pointer is dead afterwards.
void pluginDestroy(const clap_plugin* p) { delete self(p); }
bool pluginActivate(const clap_plugin* p, double rate, uint32_t minFrames, uint32_t maxFrames)
{
    return self(p)->activate(rate, minFrames, maxFrames);
}
void pluginDeactivate(const clap_plugin* p) { self(p)->deactivate(); }
bool pluginStartProcessing(const clap_plugin* p) { return self(p)->startProcessing(); }
void pluginStopProcessing(const clap_plugin* p) { self(p)->stopProcessing(); }
void pluginReset(const clap_plugin* p) { self(p)->reset(); }
clap_process_status pluginProcess(const clap_plugin* p, const clap_process* block) { return self(p)->process(block); }
const void* pluginGetExtension(const clap_plugin* p, const char* id) { return self(p)->extension(id); }
void pluginOnMainThread(const clap_plugin* p) { self(p)->onMainThread(); }

// ---- Extensions -------------------------------------------------------------------------------

uint32_t paramsCount(const clap_plugin*) { return kNumClapParams; }
bool paramsGetInfo(const clap_plugin*, uint32_t index, clap_param_info* info) { return info && parameterInfo(index, *info); }
bool paramsGetValue(const clap_plugin* p, clap_id id, double* value) { return value && self(p)->paramValue(id, *value); }
bool paramsValueToText(const clap_plugin* p, clap_id id, double value, char* text, uint32_t size)
{
    return self(p)->paramText(id, value, text, size);
}
bool paramsTextToValue(const clap_plugin* p, clap_id id, const char* text, double* value)
{
    return value && self(p)->paramFromText(id, text, *value);
}
void paramsFlush(const clap_plugin* p, const clap_input_events* in, const clap_output_events* out) { self(p)->flush(in, out); }

constexpr clap_plugin_params kParams{paramsCount, paramsGetInfo, paramsGetValue, paramsValueToText, paramsTextToValue, paramsFlush};

uint32_t portsCount(const clap_plugin* p, bool isInput) { return self(p)->audioPortCount(isInput); }
bool portsGet(const clap_plugin* p, uint32_t index, bool isInput, clap_audio_port_info* info)
{
    return info && self(p)->audioPortInfo(index, isInput, *info);
}
constexpr clap_plugin_audio_ports kAudioPorts{portsCount, portsGet};

uint32_t latencyGet(const clap_plugin* p) { return self(p)->latency(); }
constexpr clap_plugin_latency kLatency{latencyGet};

uint32_t tailGet(const clap_plugin* p) { return self(p)->tail(); }
constexpr clap_plugin_tail kTail{tailGet};

bool stateSave(const clap_plugin* p, const clap_ostream* stream) { return self(p)->saveState(stream); }
bool stateLoad(const clap_plugin* p, const clap_istream* stream) { return self(p)->loadState(stream); }
constexpr clap_plugin_state kState{stateSave, stateLoad};

// ---- Helpers ----------------------------------------------------------------------------------

constexpr std::array<const char*, 2> kPortNames{"Output", "Input"};  // by is_input

// False when there is no list, no try_push, or the host refuses the event. The host must copy the
// event during the call, as callers pass one from their own stack.
bool pushEvent(const clap_output_events* out, const clap_event_header& event) noexcept
{
    return out && out->try_push && out->try_push(out, &event);
}

// Time 0 puts the event at the start of the block. The -1 in note, port, channel and key is CLAP's
// wildcard, so the value is for the whole parameter and not for one voice.
void pushValue(const clap_output_events* out, clap_id id, double value, std::uint32_t flags = 0) noexcept
{
    clap_event_param_value e{};
    e.header.size = sizeof e;
    e.header.time = 0;
    e.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
    e.header.type = CLAP_EVENT_PARAM_VALUE;
    e.header.flags = flags;
    e.param_id = id;
    e.cookie = nullptr;
    e.note_id = -1;
    e.port_index = -1;
    e.channel = -1;
    e.key = -1;
    e.value = value;
    pushEvent(out, e.header);
}

// One bit per parameter index: 16 parameters give (1 << 16) - 1 = 0xFFFF, bits 0 to 15. The
// program has no bit. The shift needs kNumParameters to stay below 32.
constexpr std::uint32_t kAllParameters = (std::uint32_t{1} << kNumParameters) - 1;

// A negative count becomes 0 before the cast; -1 would otherwise turn into 4294967295, which CLAP
// reads as an infinite tail.
std::uint32_t tailOf(const ReverbCore& core) noexcept
{
    return static_cast<std::uint32_t>(std::max<std::int32_t>(core.tailFrames(), 0));
}

} // namespace

// ---- Lifecycle --------------------------------------------------------------------------------

ReverbClapPlugin::ReverbClapPlugin(const clap_plugin_descriptor* descriptor, const clap_host* h)
    : plugin{descriptor,       this,           pluginInit,     pluginDestroy,      pluginActivate, pluginDeactivate,
             pluginStartProcessing, pluginStopProcessing, pluginReset, pluginProcess, pluginGetExtension,
             pluginOnMainThread},
      host(h), core(std::make_unique<ReverbCore>(44100.0f))
{
    // Starts the host's copies equal to the core's values, so paramValue has matching pairs before
    // the first change.
    for (int i = 0; i < kNumParameters; ++i)
        hostValues[static_cast<std::size_t>(i)].store(core->value(i), std::memory_order_relaxed);
}

// The body runs before the members are destroyed, so the core still exists while the editor goes.
ReverbClapPlugin::~ReverbClapPlugin()
{
    // A host that destroys the plug-in with its editor still there.
    deleteEditor(editor);
}

bool ReverbClapPlugin::init() noexcept
{
    // The order matters: the thread checks are attached with the thread-check and log extensions
    // this query finds, and only then is the first check made.
    extensions = HostExtensions::query(host);
    threads.attach(host, extensions.threadCheck, extensions.log);
    threads.main("init");
    return true;
}

bool ReverbClapPlugin::activate(double sampleRate, std::uint32_t /*minFrames*/, std::uint32_t maxFrames) noexcept
{
    threads.main("activate");
    // Refuses a second activate without a deactivate between. The negated comparison also catches
    // a NaN rate, for which sampleRate <= 0.0 would be false; infinity needs the test of its own.
    if (active.load(std::memory_order_relaxed) || !(sampleRate > 0.0) || !std::isfinite(sampleRate) || maxFrames == 0)
        return false;
    try {
        // May throw, and this method is noexcept, so an exception let through would end the host's
        // process.
        core->setSampleRate(static_cast<float>(sampleRate));
    } catch (...) {
        return false;  // storage for that rate cannot be had; the core keeps the old one
    }
    // A program still waiting is applied while active is false, before the engine resumes, so the
    // first block already plays it.
    applyPendingProgram();
    core->resume();
    quietInputFrames = 0;
    // Taken without telling the host, as the starting point against which reportTail looks for
    // changes.
    reportedTail = tailOf(*core);
    // Set last, so a refused activation leaves the plug-in inactive.
    active.store(true, std::memory_order_relaxed);
    return true;
}

void ReverbClapPlugin::deactivate() noexcept
{
    threads.main("deactivate");
    // A deactivate without an activate before it changes nothing.
    if (!active.load(std::memory_order_relaxed))
        return;
    active.store(false, std::memory_order_relaxed);
    core->suspend();
    // The callback asked for by setFromHost may not have come yet; the waiting program is applied
    // here and not left behind.
    applyPendingProgram();
}

bool ReverbClapPlugin::startProcessing() noexcept
{
    threads.audio("start_processing");
    processing.store(true, std::memory_order_relaxed);
    return true;
}

void ReverbClapPlugin::stopProcessing() noexcept
{
    threads.audio("stop_processing");
    processing.store(false, std::memory_order_relaxed);
}

void ReverbClapPlugin::reset() noexcept
{
    threads.audio("reset");
    // History only, as suspend does; on the audio thread it can race nothing: process is the
    // only other user of the engine while active.
    core->suspend();
    // The silence count starts over too, so sleep again takes more silent frames than the tail.
    quietInputFrames = 0;
}

void ReverbClapPlugin::onMainThread() noexcept
{
    threads.main("on_main_thread");
    // Answers the request_callback made in setFromHost. If activate or deactivate has taken the
    // program meanwhile, nothing is left to do.
    applyPendingProgram();
}

const void* ReverbClapPlugin::extension(const char* id) const noexcept
{
    if (!id)
        return nullptr;
    if (std::strcmp(id, CLAP_EXT_PARAMS) == 0)
        return &kParams;
    if (std::strcmp(id, CLAP_EXT_AUDIO_PORTS) == 0)
        return &kAudioPorts;
    if (std::strcmp(id, CLAP_EXT_STATE) == 0)
        return &kState;
    if (std::strcmp(id, CLAP_EXT_LATENCY) == 0)
        return &kLatency;
    if (std::strcmp(id, CLAP_EXT_TAIL) == 0)
        return &kTail;
    // Ids not matched above are left to the editor's part, which answers nullptr in a build
    // without the toolkit.
    return editorExtension(id);
}

// ---- Process ----------------------------------------------------------------------------------

void ReverbClapPlugin::runFrames(const clap_process& block, std::uint32_t from, std::uint32_t to) noexcept
{
    // An empty piece is normal: process gets one for a block of 0 frames, and when events remain
    // after the last frame.
    if (to <= from)
        return;
    float* const* in = block.audio_inputs[0].data32;
    float* const* out = block.audio_outputs[0].data32;
    // The piece is [from, to): from 100 to 256 hands the core pointers moved on by 100 and a
    // length of 156.
    core->process(in[0] + from, in[1] + from, out[0] + from, out[1] + from, static_cast<std::int32_t>(to - from), false);
}

clap_process_status ReverbClapPlugin::process(const clap_process* block) noexcept
{
    threads.audio("process");
    // A block without a usable stereo pair of 32-bit buffers is refused before any edit is sent or
    // event applied, so queued edits wait for the next call.
    if (!block || block->audio_inputs_count < 1 || block->audio_outputs_count < 1 || !block->audio_inputs ||
        !block->audio_outputs)
        return CLAP_PROCESS_ERROR;
    const clap_audio_buffer& input = block->audio_inputs[0];
    const clap_audio_buffer& output = block->audio_outputs[0];
    if (!input.data32 || !output.data32 || input.channel_count < 2 || output.channel_count < 2)
        return CLAP_PROCESS_ERROR;
    // Frame counts stay within activate's maximum, which is at most INT32_MAX.
    const std::uint32_t frames = std::min<std::uint32_t>(block->frames_count, std::numeric_limits<std::int32_t>::max());

    // Before anything is written: the input and output may be the same arrays.
    const bool quietInput = isSilent(input.data32[0], frames) && isSilent(input.data32[1], frames);

    // Sent ahead of the block's events. What this class sends carries time 0, so its events stay
    // in time order however many follow.
    sendEdits(block->out_events);

    // The block in pieces between the events' times; each event is applied before its frame.
    const clap_input_events* events = block->in_events;
    // A missing or incomplete list counts as empty, and the block then runs in one piece.
    const std::uint32_t count = events && events->size && events->get ? events->size(events) : 0;
    std::uint32_t next = 0;
    std::uint32_t at = 0;
    // With 256 frames and events at 0, 100 and 300: the first is applied and frames 0 to 99 run;
    // the second is applied and 100 to 255 run; the third is applied in a last pass that runs
    // nothing. The loop ends only when both the frames and the events are used up.
    for (;;) {
        std::uint32_t until = frames;
        for (; next < count; ++next) {
            const clap_event_header* e = events->get(events, next);
            // An event at or before `at` is applied at once, so several at one time share a cut.
            // Without `at < frames`, an event timed past the end would break out of this loop
            // forever without being consumed.
            if (e && e->time > at && at < frames) {
                until = std::min(e->time, frames);
                break;
            }
            applyEvent(e, block->out_events);
        }
        runFrames(*block, at, until);
        at = until;
        if (at >= frames && next >= count)
            break;
    }

    // Both channels guarded: `&`, not `&&`.
    const bool quietOutput = guardOutput(output.data32[0], frames) & guardOutput(output.data32[1], frames);
    // Comes before the sleep decision, which then uses the tail as this block's events left it.
    reportTail();

    // Counts silent input frames in a row; one block with sound sets it to 0. With a tail of 48000
    // and blocks of 512, the count first passes the tail at the 94th silent block (48128), and
    // sleep is possible from there.
    quietInputFrames = quietInput ? quietInputFrames + frames : 0;
    if (!quietInput)
        return CLAP_PROCESS_CONTINUE;
    // Asleep only once the output is silent and has been, as far as the tail says, for good.
    if (quietOutput && quietInputFrames > reportedTail)
        return CLAP_PROCESS_SLEEP;
    // The input is silent but the reverb may still sound, so the host is asked to go on for the
    // length of the tail.
    return CLAP_PROCESS_TAIL;
}

void ReverbClapPlugin::reportTail() noexcept
{
    const std::uint32_t now = tailOf(*core);
    // The tail is compared after each block, and the host hears of it only when it differs from
    // the last one reported.
    if (now == reportedTail)
        return;
    reportedTail = now;
    if (extensions.tail && extensions.tail->changed)
        extensions.tail->changed(host);
}

void ReverbClapPlugin::applyEvent(const clap_event_header* event, const clap_output_events* out) noexcept
{
    // Other spaces are other extensions' events; modulation is not offered.
    if (!event || event->space_id != CLAP_CORE_EVENT_SPACE_ID || event->type != CLAP_EVENT_PARAM_VALUE ||
        event->size < sizeof(clap_event_param_value))
        return;
    // The header is the first member of the value event, so its address is the event's; the size
    // test above makes sure the rest is there.
    const auto* e = reinterpret_cast<const clap_event_param_value*>(event);
    setFromHost(e->param_id, e->value, out);
}

void ReverbClapPlugin::setFromHost(clap_id id, double value, const clap_output_events* out) noexcept
{
    // Must come before the clamps: a NaN compares false with both bounds and would pass through
    // std::clamp.
    if (!std::isfinite(value))
        return;
    if (isValueParam(id)) {
        const double v = std::clamp(value, 0.0, 1.0);
        // The host's double is kept unrounded beside the core's float, so that paramValue can give
        // back exactly what was set.
        hostValues[id].store(v, std::memory_order_relaxed);
        core->setValue(static_cast<int>(id), static_cast<float>(v));
        markChanged(std::uint32_t{1} << id);
        return;
    }
    if (id != kProgramParamId)
        return;
    // Rounds to a whole program and limits it before the cast, so a huge value cannot overflow the
    // int: 3.6 gives 4, -2 gives 0 and 99 gives 15.
    const int program = static_cast<int>(std::clamp(std::nearbyint(value), 0.0, static_cast<double>(kNumPrograms - 1)));
    if (!active.load(std::memory_order_relaxed)) {
        // A flush while inactive runs on the main thread.
        pendingProgram.store(-1, std::memory_order_relaxed);
        selectProgram(program, out);
        return;
    }
    // Only the number is stored here, and the program is applied by the main thread. Of several
    // that arrive before the callback, the last one wins.
    pendingProgram.store(program, std::memory_order_relaxed);
    if (host->request_callback)
        host->request_callback(host);
}

void ReverbClapPlugin::flush(const clap_input_events* in, const clap_output_events* out) noexcept
{
    // CLAP calls flush on the audio thread while the plug-in is active and on the main thread
    // otherwise, so the check expected depends on the state.
    if (active.load(std::memory_order_relaxed))
        threads.audio("params.flush");
    else
        threads.main("params.flush");
    sendEdits(out);
    // There are no frames to cut here, so the events' times are ignored and they are applied in
    // list order.
    const std::uint32_t count = in && in->size && in->get ? in->size(in) : 0;
    for (std::uint32_t i = 0; i < count; ++i)
        applyEvent(in->get(in, i), out);
}

// ---- The editor's edits -----------------------------------------------------------------------

void ReverbClapPlugin::storeEdit(int index, float normalised) noexcept
{
    // Gives the core the editor's value at once, whatever becomes of the queue; queueEdit
    // separately tells the host. The value is not limited here as setFromHost does, so callers
    // must pass 0..1.
    if (!isParameterIndex(index))
        return;
    hostValues[static_cast<std::size_t>(index)].store(normalised, std::memory_order_relaxed);
    core->setValue(index, normalised);
}

void ReverbClapPlugin::queueEdit(GestureQueue::Kind kind, int index, double value) noexcept
{
    if (!isParameterIndex(index))
        return;
    // True from a begin that was queued until its end, for each parameter on its own. It keeps
    // begins and ends in pairs for the host.
    bool& open = gestureQueued[static_cast<std::size_t>(index)];
    bool queued = false;
    switch (kind) {
    case GestureQueue::Kind::begin:
        // A second begin during an open gesture is ignored. If the queue has no room, `open` stays
        // false and the matching end is skipped as well.
        if (!open)
            queued = open = edits.push({kind, static_cast<clap_id>(index), 0.0});
        break;
    case GestureQueue::Kind::value:
        // Dropped when the queue is full: the core has it, the host hears the next.
        queued = edits.push({kind, static_cast<clap_id>(index), value});
        break;
    case GestureQueue::Kind::end:
        // Only the end of a gesture whose begin went in.
        if (open) {
            // Cannot fail for want of room: the queue reserved this place when it took the begin.
            queued = edits.push({kind, static_cast<clap_id>(index), 0.0});
            open = false;
        }
        break;
    }
    // The host sends the edits on with its next process or flush; one that is not processing
    // (or whose plug-in sleeps) is asked for a flush. Qtractor 0.9.31 ignores the request and
    // processes only while its transport plays: its copy of the value catches up then, and it
    // reads get_value when it saves. A rescan of the values would tell it at once, but after
    // one its transport no longer starts.
    if (queued && extensions.params && extensions.params->request_flush)
        extensions.params->request_flush(host);
}

void ReverbClapPlugin::sendEdits(const clap_output_events* out) noexcept
{
    // Items come oldest first, so the host sees each gesture as begin, values, end. This is the
    // queue's reading side and must not run twice at once; process and flush are its callers.
    edits.drain([out](const GestureQueue::Item& item) {
        if (item.kind == GestureQueue::Kind::value) {
            // Marked live because a user makes these changes by hand; the values of a program
            // change go out without the flag.
            pushValue(out, item.id, item.value, CLAP_EVENT_IS_LIVE);
            return;
        }
        clap_event_param_gesture e{};
        e.header.size = sizeof e;
        e.header.time = 0;
        e.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
        e.header.type = item.kind == GestureQueue::Kind::begin ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END;
        e.header.flags = CLAP_EVENT_IS_LIVE;
        e.param_id = item.id;
        pushEvent(out, e.header);
    });
}

// ---- Programs ---------------------------------------------------------------------------------

void ReverbClapPlugin::selectProgram(int program, const clap_output_events* out) noexcept
{
    // The core changes first, because the copies and events below are read back from it.
    core->selectProgram(program);
    for (int i = 0; i < kNumParameters; ++i)
        hostValues[static_cast<std::size_t>(i)].store(core->value(i), std::memory_order_relaxed);
    markChanged(kAllParameters);
    // With an event list the host gets each new value as an event. Without one it is told to read
    // all values again, a call CLAP allows only on the main thread.
    if (out) {
        for (const int i : kProgramOrder)
            pushValue(out, static_cast<clap_id>(i), core->value(i));
    } else if (extensions.params && extensions.params->rescan) {
        extensions.params->rescan(host, CLAP_PARAM_RESCAN_VALUES);
    }
}

void ReverbClapPlugin::applyPendingProgram() noexcept
{
    // Reads and clears in one step, so a program is applied once, and one stored by the audio
    // thread in the meantime is not wiped out. -1 means none is waiting.
    const int program = pendingProgram.exchange(-1, std::memory_order_relaxed);
    if (program >= 0)
        selectProgram(program, nullptr);
}

int ReverbClapPlugin::currentProgram() const noexcept
{
    // A waiting program already counts as the current one, so a host that reads the parameter
    // right after setting it sees its own choice.
    const int pending = pendingProgram.load(std::memory_order_relaxed);
    return pending >= 0 ? pending : core->program();
}

// ---- Parameters -------------------------------------------------------------------------------

bool ReverbClapPlugin::paramValue(clap_id id, double& value) const noexcept
{
    threads.main("params.get_value");
    if (id == kProgramParamId) {
        value = currentProgram();
        return true;
    }
    if (!isValueParam(id))
        return false;
    const float stored = core->value(static_cast<int>(id));
    const double hostValue = hostValues[id].load(std::memory_order_relaxed);
    // A host that set 0.1 gets 0.1 back, not the float's 0.10000000149, as long as its double
    // still rounds to what the core holds. If the core holds something else, the core's value
    // wins.
    value = static_cast<float>(hostValue) == stored ? hostValue : static_cast<double>(stored);
    return true;
}

bool ReverbClapPlugin::paramText(clap_id id, double value, char* text, std::uint32_t size) const noexcept
{
    threads.main("params.value_to_text");
    return valueToText(*core, id, value, text, size);
}

bool ReverbClapPlugin::paramFromText(clap_id id, const char* text, double& value) const noexcept
{
    threads.main("params.text_to_value");
    return textToValue(*core, id, text, value);
}

// ---- Ports, latency, tail ---------------------------------------------------------------------

std::uint32_t ReverbClapPlugin::audioPortCount(bool /*isInput*/) const noexcept
{
    threads.main("audio_ports.count");
    return 1;
}

bool ReverbClapPlugin::audioPortInfo(std::uint32_t index, bool isInput, clap_audio_port_info& info) const noexcept
{
    threads.main("audio_ports.get");
    if (index != 0)
        return false;
    std::memset(&info, 0, sizeof info);
    // CLAP lets an input and an output port share an id, so both are 0; in_place_pair below refers
    // to the opposite port by this id.
    info.id = 0;
    // Copies at most one byte less than the field, and the memset above has already put a zero in
    // the last one, so the name is terminated.
    std::strncpy(info.name, kPortNames[isInput ? 1 : 0], sizeof info.name - 1);
    info.flags = CLAP_AUDIO_PORT_IS_MAIN;
    info.channel_count = 2;
    info.port_type = CLAP_PORT_STEREO;
    // The core takes the same arrays as input and output.
    info.in_place_pair = 0;
    return true;
}

std::uint32_t ReverbClapPlugin::latency() const noexcept
{
    threads.main("latency.get");
    return 0;
}

std::uint32_t ReverbClapPlugin::tail() const noexcept
{
    // Read from the core at each call and not from reportedTail. There is no thread check, as CLAP
    // allows this call on the main and the audio thread.
    return tailOf(*core);
}

// ---- State ------------------------------------------------------------------------------------

bool ReverbClapPlugin::saveState(const clap_ostream* stream) const noexcept
{
    threads.main("state.save");
    if (!stream || !stream->write)
        return false;
    try {
        CoreState state;
        // Read through paramValue, so the state stores the host's own doubles where they still
        // match the core.
        for (int i = 0; i < kNumParameters; ++i)
            paramValue(static_cast<clap_id>(i), state.values[static_cast<std::size_t>(i)]);
        state.program = currentProgram();
        const std::vector<std::uint8_t> bytes = encodeState(state);
        // A stream may take less than it is offered: if it takes 200 of 300 bytes, the next call
        // offers the remaining 100.
        for (std::size_t done = 0; done < bytes.size();) {
            const std::int64_t n = stream->write(stream, bytes.data() + done, bytes.size() - done);
            // 0 counts as failure too, or a stream that takes nothing would keep this loop
            // running. A count above what was offered is refused before it can carry `done` past
            // the end.
            if (n <= 0 || static_cast<std::uint64_t>(n) > bytes.size() - done)
                return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool ReverbClapPlugin::loadState(const clap_istream* stream) noexcept
{
    threads.main("state.load");
    if (!stream || !stream->read)
        return false;
    // Filled completely before the plug-in is touched, so a read or decoding failure leaves the
    // core, its values and any waiting program as they were.
    CoreState state;
    try {
        // Up to the end of the stream; one longer than any state is refused unread.
        std::vector<std::uint8_t> bytes;
        std::uint8_t chunk[4096];
        for (;;) {
            const std::int64_t n = stream->read(stream, chunk, sizeof chunk);
            if (n == 0)
                break;
            // The size is tested before the chunk is added, so the buffer never grows beyond
            // kStateMaxBytes, however long the stream is.
            if (n < 0 || static_cast<std::uint64_t>(n) > sizeof chunk || bytes.size() + static_cast<std::size_t>(n) > kStateMaxBytes)
                return false;
            bytes.insert(bytes.end(), chunk, chunk + n);
        }
        if (!decodeState(bytes.data(), bytes.size(), state))
            return false;
    } catch (...) {
        return false;
    }
    // A program chosen before the load must not be applied over the restored state later.
    pendingProgram.store(-1, std::memory_order_relaxed);
    core->restore(state);
    // Takes the doubles from the state, not the core's floats, so values saved and loaded again
    // keep their full precision.
    for (int i = 0; i < kNumParameters; ++i)
        hostValues[static_cast<std::size_t>(i)].store(state.values[static_cast<std::size_t>(i)], std::memory_order_relaxed);
    markChanged(kAllParameters);
    return true;
}

} // namespace tessivane::clap
