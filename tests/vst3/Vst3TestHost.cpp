/*
 * Plays the host for a VST 3 bundle under test: loads the bundle, hands its plug-in the objects a
 * host provides and drives it from creation through audio blocks to release. The plug-in reaches
 * the host objects through C-style function tables, whose static functions find the C++ object
 * again with HostFace and leave what happened in plain containers and counters for a test to
 * inspect. A module has to outlive the instances made from its factory, because releasing an
 * instance runs code in the loaded library. An instance has to be activated before it processes.
 */
#include "tests/vst3/Vst3TestHost.h"

#include "vst3/PluginIds.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

namespace vst3test {

namespace {

// Shared by the queryInterface functions below. One pointer can answer for FUnknown as well as for
// its own interface because each interface table begins with the three FUnknown functions.
template <class Owner>
tresult answer(Owner& owner, FUnknown* self, const TUID iid, void** object, std::initializer_list<const Uid*> ids)
{
    for (const Uid* id : ids)
        if (id->matches(iid)) {
            // A pointer handed out here carries a reference, which the caller has to release.
            owner.addRef();
            *object = self;
            return kResultOk;
        }
    *object = nullptr;
    return kNoInterface;
}

} // namespace

// ---- Vst3Module -----------------------------------------------------------------------------

std::unique_ptr<Vst3Module> Vst3Module::open(const std::string& path, std::string& error)
{
    // Owned from here on, so an early return runs the destructor. Failures up to ModuleEntry
    // therefore close the library themselves and clear handle_, which keeps the destructor from
    // calling an exit_ that may be null or has no successful entry to match.
    std::unique_ptr<Vst3Module> module(new Vst3Module());
    // As Ardour and Qtractor open it.
    module->handle_ = dlopen(path.c_str(), RTLD_LOCAL | RTLD_LAZY);
    if (!module->handle_) {
        error = dlerror();
        return nullptr;
    }
    auto getFactory = reinterpret_cast<GetFactoryProc>(dlsym(module->handle_, "GetPluginFactory"));
    module->entry_ = reinterpret_cast<ModuleEntryProc>(dlsym(module->handle_, "ModuleEntry"));
    module->exit_ = reinterpret_cast<ModuleExitProc>(dlsym(module->handle_, "ModuleExit"));
    if (!getFactory || !module->entry_ || !module->exit_) {
        error = "GetPluginFactory, ModuleEntry or ModuleExit is missing";
        dlclose(module->handle_);
        module->handle_ = nullptr;
        return nullptr;
    }
    if (!module->entry_(module->handle_)) {
        error = "ModuleEntry refused";
        dlclose(module->handle_);
        module->handle_ = nullptr;
        return nullptr;
    }
    module->factory_ = getFactory();
    if (!module->factory_) {
        error = "GetPluginFactory gave no factory";
        // handle_ stays set, since ModuleEntry has succeeded: the destructor then calls exit_ and
        // closes the library, skipping the missing factory.
        return nullptr;
    }
    return module;
}

// Undoes open in reverse: the factory is released while the module is still entered, then
// ModuleExit runs, then the library is closed. No pointer into the bundle may be used after that.
Vst3Module::~Vst3Module()
{
    if (!handle_)
        return;
    if (factory_)
        asUnknown(factory_)->release();
    exit_();
    dlclose(handle_);
}

void* Vst3Module::symbol(const char* name) const
{
    return dlsym(handle_, name);
}

// ---- MemoryStream ---------------------------------------------------------------------------

const IBStreamVtbl MemoryStream::kTable{{queryInterface, addRefOf, releaseOf}, readOf, writeOf, seekOf, tellOf};

// startAt may lie behind bytes that are already there: with a 48-byte header and startAt 48, the
// first write appends at byte 48 and leaves the header alone.
MemoryStream::MemoryStream(std::vector<std::uint8_t> initial, std::int64_t startAt)
    : bytes(std::move(initial)), position(startAt)
{
}

tresult MemoryStream::queryInterface(FUnknown* self, const TUID iid, void** object)
{
    return answer(HostFace<IBStream, MemoryStream>::of(self), self, iid, object, {&kFUnknownIid, &kIBStreamIid});
}

uint32 MemoryStream::addRefOf(FUnknown* self) { return HostFace<IBStream, MemoryStream>::of(self).addRef(); }
uint32 MemoryStream::releaseOf(FUnknown* self) { return HostFace<IBStream, MemoryStream>::of(self).release(); }

// Copies the smallest of the bytes asked for, the bytes left and `chunk`, where a chunk of 0 sets
// no limit. With 10 bytes, position 8 and n 16 the reader gets 2; with chunk 3 and position 0 it
// gets 3. A reader has to go by `got` and ask again, and the end shows as a count of 0.
tresult MemoryStream::readOf(IBStream* self, void* buffer, int32 n, int32* got)
{
    MemoryStream& s = HostFace<IBStream, MemoryStream>::of(self);
    ++s.reads;
    if (n < 0 || (n > 0 && !buffer)) {
        if (got)
            *got = 0;
        return kInvalidArgument;
    }
    // A seek may have put the position past the end; the clamp makes that an empty read instead of
    // a negative count.
    std::int64_t available = std::max<std::int64_t>(static_cast<std::int64_t>(s.bytes.size()) - s.position, 0);
    std::int64_t count = std::min<std::int64_t>(n, available);
    if (s.chunk > 0)
        count = std::min<std::int64_t>(count, s.chunk);
    if (count > 0)
        std::memcpy(buffer, s.bytes.data() + s.position, static_cast<std::size_t>(count));
    s.position += count;
    if (got)
        *got = static_cast<int32>(count);
    // Short and empty reads answer kResultOk, as in the hosts.
    return kResultOk;
}

// Takes at most `chunk` bytes a call, so 12 bytes with chunk 5 need calls of 5, 5 and 2, and a
// writer has to go by `put`. A refused write leaves bytes and position as they were.
tresult MemoryStream::writeOf(IBStream* self, void* buffer, int32 n, int32* put)
{
    MemoryStream& s = HostFace<IBStream, MemoryStream>::of(self);
    if (s.failWrites || n < 0 || (n > 0 && !buffer)) {
        if (put)
            *put = 0;
        return kResultFalse;
    }
    std::int32_t count = s.chunk > 0 ? std::min(n, s.chunk) : n;
    const auto end = static_cast<std::size_t>(s.position) + static_cast<std::size_t>(count);
    // Grows but does not cut, so a write in the middle keeps what follows it. After a seek past
    // the end, resize fills the gap with zeros.
    if (s.bytes.size() < end)
        s.bytes.resize(end);
    if (count > 0)
        std::memcpy(s.bytes.data() + s.position, buffer, static_cast<std::size_t>(count));
    s.position += count;
    if (put)
        *put = count;
    return kResultOk;
}

// Calls with an unknown mode are counted too, so `seeks` at 0 proves that nobody tried. A target
// before the start becomes 0; one past the end is kept.
tresult MemoryStream::seekOf(IBStream* self, int64 pos, int32 mode, int64* result)
{
    MemoryStream& s = HostFace<IBStream, MemoryStream>::of(self);
    ++s.seeks;
    const auto size = static_cast<std::int64_t>(s.bytes.size());
    std::int64_t target = 0;
    switch (mode) {
    case kIBSeekSet: target = pos; break;
    case kIBSeekCur: target = s.position + pos; break;
    // The broken form applies the offset with the wrong sign: with 100 bytes and pos -4 it lands
    // on 104 instead of 96. An offset of 0 gives the end either way.
    case kIBSeekEnd: target = s.brokenSeekFromEnd ? size - pos : size + pos; break;
    default: return kInvalidArgument;
    }
    s.position = std::max<std::int64_t>(target, 0);
    if (result)
        *result = s.position;
    return kResultOk;
}

tresult MemoryStream::tellOf(IBStream* self, int64* pos)
{
    MemoryStream& s = HostFace<IBStream, MemoryStream>::of(self);
    if (!pos)
        return kInvalidArgument;
    *pos = s.position;
    return kResultOk;
}

// ---- ParameterChanges -----------------------------------------------------------------------

const IParamValueQueueVtbl ParameterChanges::Queue::kTable{
    {queryInterface, addRefOf, releaseOf}, getParameterIdOf, getPointCountOf, getPointOf, addPointOf};

ParameterChanges::Queue::Queue(ParamID parameter) : id(parameter) {}

using QueueFace = HostFace<IParamValueQueue, ParameterChanges::Queue>;

tresult ParameterChanges::Queue::queryInterface(FUnknown* self, const TUID iid, void** object)
{
    return answer(QueueFace::of(self), self, iid, object, {&kFUnknownIid, &kIParamValueQueueIid});
}
uint32 ParameterChanges::Queue::addRefOf(FUnknown* self) { return QueueFace::of(self).addRef(); }
uint32 ParameterChanges::Queue::releaseOf(FUnknown* self) { return QueueFace::of(self).release(); }
ParamID ParameterChanges::Queue::getParameterIdOf(IParamValueQueue* self) { return QueueFace::of(self).id; }
int32 ParameterChanges::Queue::getPointCountOf(IParamValueQueue* self)
{
    return static_cast<int32>(QueueFace::of(self).points.size());
}
tresult ParameterChanges::Queue::getPointOf(IParamValueQueue* self, int32 index, int32* offset, double* value)
{
    Queue& q = QueueFace::of(self);
    if (index < 0 || static_cast<std::size_t>(index) >= q.points.size() || !offset || !value)
        return kInvalidArgument;
    *offset = q.points[static_cast<std::size_t>(index)].offset;
    *value = q.points[static_cast<std::size_t>(index)].value;
    return kResultOk;
}
// Points stay in the order they are added, neither sorted by offset nor merged, so time order is
// up to whoever fills the queue.
tresult ParameterChanges::Queue::addPointOf(IParamValueQueue* self, int32 offset, double value, int32* index)
{
    Queue& q = QueueFace::of(self);
    q.points.push_back({offset, value});
    if (index)
        *index = static_cast<int32>(q.points.size() - 1);
    return kResultOk;
}

const IParameterChangesVtbl ParameterChanges::kTable{
    {queryInterface, addRefOf, releaseOf}, getParameterCountOf, getParameterDataOf, addParameterDataOf};

using ChangesFace = HostFace<IParameterChanges, ParameterChanges>;

tresult ParameterChanges::queryInterface(FUnknown* self, const TUID iid, void** object)
{
    return answer(ChangesFace::of(self), self, iid, object, {&kFUnknownIid, &kIParameterChangesIid});
}
uint32 ParameterChanges::addRefOf(FUnknown* self) { return ChangesFace::of(self).addRef(); }
uint32 ParameterChanges::releaseOf(FUnknown* self) { return ChangesFace::of(self).release(); }
int32 ParameterChanges::getParameterCountOf(IParameterChanges* self)
{
    return static_cast<int32>(ChangesFace::of(self).queues.size());
}
IParamValueQueue* ParameterChanges::getParameterDataOf(IParameterChanges* self, int32 index)
{
    ParameterChanges& c = ChangesFace::of(self);
    if (index < 0 || static_cast<std::size_t>(index) >= c.queues.size())
        return nullptr;
    return c.queues[static_cast<std::size_t>(index)].queue();
}
// One id has one queue: asking again for an id returns the queue made before, with its index, and
// further points join the same list.
IParamValueQueue* ParameterChanges::addParameterDataOf(IParameterChanges* self, const ParamID* id, int32* index)
{
    ParameterChanges& c = ChangesFace::of(self);
    if (!id)
        return nullptr;
    for (std::size_t i = 0; i < c.queues.size(); ++i)
        if (c.queues[i].id == *id) {
            if (index)
                *index = static_cast<int32>(i);
            return c.queues[i].queue();
        }
    c.queues.emplace_back(*id);
    if (index)
        *index = static_cast<int32>(c.queues.size() - 1);
    return c.queues.back().queue();
}

// The test's own way to fill a queue: offsets 188 and 438 for one id give one queue of two points.
// The offset counts frames from the block's start and is not checked, so a test can send 600 in a
// block of 512.
void ParameterChanges::add(ParamID id, int32 offset, double value)
{
    Queue* q = find(id);
    if (!q)
        q = &queues.emplace_back(id);
    q->points.push_back({offset, value});
}

ParameterChanges::Queue* ParameterChanges::find(ParamID id)
{
    for (Queue& q : queues)
        if (q.id == id)
            return &q;
    return nullptr;
}

// The last value is the one added last, whatever its offset. A queue opened without a point is
// left out, so the result's size counts the parameters that got a value.
std::vector<std::pair<ParamID, double>> ParameterChanges::lastValues() const
{
    std::vector<std::pair<ParamID, double>> last;
    for (const Queue& q : queues)
        if (!q.points.empty())
            last.emplace_back(q.id, q.points.back().value);
    return last;
}

// ---- ComponentHandler -----------------------------------------------------------------------

const IComponentHandlerVtbl ComponentHandler::kTable{
    {queryInterface, addRefOf, releaseOf}, beginEditOf, performEditOf, endEditOf, restartComponentOf};

using HandlerFace = HostFace<IComponentHandler, ComponentHandler>;

tresult ComponentHandler::queryInterface(FUnknown* self, const TUID iid, void** object)
{
    return answer(HandlerFace::of(self), self, iid, object, {&kFUnknownIid, &kIComponentHandlerIid});
}
uint32 ComponentHandler::addRefOf(FUnknown* self) { return HandlerFace::of(self).addRef(); }
uint32 ComponentHandler::releaseOf(FUnknown* self) { return HandlerFace::of(self).release(); }
// Edits and restarts share one list in the order they arrive, so a test can check their sequence,
// or that no call came at all. Fields that a call does not carry are 0.
tresult ComponentHandler::beginEditOf(IComponentHandler* self, ParamID id)
{
    HandlerFace::of(self).calls.push_back({Call::begin, id, 0.0, 0});
    return kResultOk;
}
tresult ComponentHandler::performEditOf(IComponentHandler* self, ParamID id, double value)
{
    HandlerFace::of(self).calls.push_back({Call::perform, id, value, 0});
    return kResultOk;
}
tresult ComponentHandler::endEditOf(IComponentHandler* self, ParamID id)
{
    HandlerFace::of(self).calls.push_back({Call::end, id, 0.0, 0});
    return kResultOk;
}
// Recorded before onRestart runs, so the callback already finds the call in the list. The callback
// runs inside the plug-in's own call, and what it asks of the plug-in re-enters it.
tresult ComponentHandler::restartComponentOf(IComponentHandler* self, int32 flags)
{
    ComponentHandler& h = HandlerFace::of(self);
    h.calls.push_back({Call::restart, 0, 0.0, flags});
    if (h.onRestart)
        h.onRestart(h.restartContext);
    return kResultOk;
}

// ---- HostApplication ------------------------------------------------------------------------

const IHostApplicationVtbl HostApplication::kTable{{queryInterface, addRefOf, releaseOf}, getNameOf, createInstanceOf};

using HostAppFace = HostFace<IHostApplication, HostApplication>;

tresult HostApplication::queryInterface(FUnknown* self, const TUID iid, void** object)
{
    return answer(HostAppFace::of(self), self, iid, object, {&kFUnknownIid, &kIHostApplicationIid});
}
uint32 HostApplication::addRefOf(FUnknown* self) { return HostAppFace::of(self).addRef(); }
uint32 HostApplication::releaseOf(FUnknown* self) { return HostAppFace::of(self).release(); }
// `name` must have room for 128 UTF-16 units, the size of a VST 3 String128. Zeroing them all
// first also terminates the text.
tresult HostApplication::getNameOf(IHostApplication*, char16* name)
{
    const std::u16string text = u"Tessivane test host";
    std::fill(name, name + 128, char16{0});
    std::copy(text.begin(), text.end(), name);
    return kResultOk;
}
tresult HostApplication::createInstanceOf(IHostApplication*, TUID, TUID, void** object)
{
    if (object)
        *object = nullptr;
    return kNoInterface;
}

// ---- RunLoop and PlugFrame ------------------------------------------------------------------

const IRunLoopVtbl RunLoop::kTable{{queryInterface, addRefOf, releaseOf}, registerEventHandlerOf,
                                   unregisterEventHandlerOf, registerTimerOf, unregisterTimerOf};

using LoopFace = HostFace<IRunLoop, RunLoop>;

tresult RunLoop::queryInterface(FUnknown* self, const TUID iid, void** object)
{
    return answer(LoopFace::of(self), self, iid, object, {&kFUnknownIid, &kIRunLoopIid});
}
uint32 RunLoop::addRefOf(FUnknown* self) { return LoopFace::of(self).addRef(); }
uint32 RunLoop::releaseOf(FUnknown* self) { return LoopFace::of(self).release(); }
// A descriptor takes one handler, while one handler may watch several descriptors. Refused
// attempts count in handlerRegistrations too.
tresult RunLoop::registerEventHandlerOf(IRunLoop* self, IEventHandler* handler, int fd)
{
    RunLoop& loop = LoopFace::of(self);
    ++loop.handlerRegistrations;
    for (const auto& [h, registered] : loop.handlers)
        if (registered == fd)
            return kInvalidArgument;
    loop.handlers.emplace_back(handler, fd);
    return kResultOk;
}
// Removes the handler from all its descriptors at once. Having nothing to remove is an error, so a
// second unregister shows.
tresult RunLoop::unregisterEventHandlerOf(IRunLoop* self, IEventHandler* handler)
{
    RunLoop& loop = LoopFace::of(self);
    const auto before = loop.handlers.size();
    std::erase_if(loop.handlers, [&](const auto& h) { return h.first == handler; });
    return loop.handlers.size() < before ? kResultOk : kInvalidArgument;
}
// The period is stored but not timed, as tick fires without regard to it. A refused registration
// is counted as well.
tresult RunLoop::registerTimerOf(IRunLoop* self, ITimerHandler* handler, uint64 ms)
{
    RunLoop& loop = LoopFace::of(self);
    ++loop.timerRegistrations;
    if (ms == 0 || !handler)
        return kInvalidArgument;
    loop.timers.push_back({handler, ms});
    return kResultOk;
}
tresult RunLoop::unregisterTimerOf(IRunLoop* self, ITimerHandler* handler)
{
    RunLoop& loop = LoopFace::of(self);
    const auto before = loop.timers.size();
    std::erase_if(loop.timers, [&](const Timer& t) { return t.handler == handler; });
    return loop.timers.size() < before ? kResultOk : kInvalidArgument;
}
void RunLoop::tick()
{
    // A timer may unregister itself while it runs.
    const std::vector<Timer> now = timers;
    // Looking the handler up again in the live list skips one that an earlier timer of this round
    // has unregistered and whose object may be gone. A timer added during the round waits for the
    // next tick.
    for (const Timer& t : now)
        if (std::any_of(timers.begin(), timers.end(), [&](const Timer& r) { return r.handler == t.handler; }))
            t.handler->onTimer();
}

const IPlugFrameVtbl PlugFrame::kTable{{queryInterface, addRefOf, releaseOf}, resizeViewOf};

using FrameFace = HostFace<IPlugFrame, PlugFrame>;

// A view asks its frame for the run loop. That is a separate object with its own count, so the
// reference is taken on `loop` and not on the frame.
tresult PlugFrame::queryInterface(FUnknown* self, const TUID iid, void** object)
{
    PlugFrame& f = FrameFace::of(self);
    if (kIRunLoopIid.matches(iid)) {
        f.loop.addRef();
        *object = f.loop.runLoop();
        return kResultOk;
    }
    return answer(f, self, iid, object, {&kFUnknownIid, &kIPlugFrameIid});
}
uint32 PlugFrame::addRefOf(FUnknown* self) { return FrameFace::of(self).addRef(); }
uint32 PlugFrame::releaseOf(FUnknown* self) { return FrameFace::of(self).release(); }
// Notes the size, then calls onSize at once, inside the plug-in's own resizeView call, and returns
// the view's answer. The request is in `resizes` even if the view refuses it.
tresult PlugFrame::resizeViewOf(IPlugFrame* self, IPlugView* view, ViewRect* size)
{
    PlugFrame& f = FrameFace::of(self);
    if (!size)
        return kInvalidArgument;
    f.resizes.push_back(*size);
    return view->onSize(size);
}

// ---- PluginInstance -------------------------------------------------------------------------

PluginInstance::PluginInstance(IPluginFactory* factory)
{
    // A constructor cannot return an error, so a failure just ends it early; the caller has to
    // check ok() before using the instance.
    void* made = nullptr;
    if (!factory || factory->createInstance(tessivane::vst3ids::kClassId, kIComponentIid, &made) != kResultOk)
        return;
    component = static_cast<IComponent*>(made);
    if (component->initialize(host.unknown()) != kResultOk)
        return;
    processor = queryAs<IAudioProcessor>(component, kIAudioProcessorIid);
    controller = queryAs<IEditController>(component, kIEditControllerIid);
    controller2 = queryAs<IEditController2>(component, kIEditController2Iid);
    units = queryAs<IUnitInfo>(component, kIUnitInfoIid);
    requirements = queryAs<IProcessContextRequirements>(component, kIProcessContextRequirementsIid);
    // One object: the controller is initialized as well, as Ardour does.
    if (controller) {
        controller->initialize(host.unknown());
        controller->setComponentHandler(handler.handler());
    }
}

// Takes the constructor's steps back: processing stops, the handler is withdrawn so that the
// plug-in keeps no pointer to it, both roles are terminated as both were initialized, and the
// references go last.
PluginInstance::~PluginInstance()
{
    if (!component)
        return;
    deactivate();
    if (controller) {
        controller->setComponentHandler(nullptr);
        controller->terminate();
    }
    component->terminate();
    for (void* face : {static_cast<void*>(processor), static_cast<void*>(controller), static_cast<void*>(controller2),
                       static_cast<void*>(units), static_cast<void*>(requirements)})
        if (face)
            static_cast<FUnknown*>(face)->release();
    // The reference from createInstance is dropped last, so it holds the object while the other
    // interfaces are released.
    component->vtbl->base.unknown.release(asUnknown(component));
}

// Keeps the order VST 3 asks of a host: setup, arrangement and buses while inactive, then
// setActive, then setProcessing. It needs the `processor` from the constructor, and later blocks
// may hold at most maxBlock frames.
bool PluginInstance::activate(double rate, int32 maxBlock)
{
    ProcessSetup setup{kRealtime, kSample32, maxBlock, rate};
    if (processor->setupProcessing(setup) != kResultOk)
        return false;
    SpeakerArrangement in = kArrangementStereo, out = kArrangementStereo;
    if (processor->setBusArrangements(&in, 1, &out, 1) != kResultTrue)
        return false;
    component->activateBus(kAudio, vst3::kInput, 0, 1);
    component->activateBus(kAudio, vst3::kOutput, 0, 1);
    if (component->setActive(1) != kResultOk || processor->setProcessing(1) != kResultOk)
        return false;
    active = true;
    return true;
}

void PluginInstance::deactivate()
{
    // Lets the destructor call this when a test has already done so, or when the instance was not
    // activated.
    if (!active)
        return;
    processor->setProcessing(0);
    component->setActive(0);
    active = false;
}

// Runs one block in the stereo layout that activate set up. The structs passed live on this stack
// frame, so the plug-in may use them only during the call. With a null `in` no changes are sent;
// with a null `out` the plug-in has nowhere to report its own.
tresult PluginInstance::process(const float* inL, const float* inR, float* outL, float* outR, int32 frames,
                                ParameterChanges* in, ParameterChanges* out, ProcessContext* context)
{
    // The interface takes writable pointers for inputs as well, hence the casts.
    float* inputs[2] = {const_cast<float*>(inL), const_cast<float*>(inR)};
    float* outputs[2] = {outL, outR};
    AudioBusBuffers inBus{};
    inBus.numChannels = 2;
    inBus.channelBuffers32 = inputs;
    AudioBusBuffers outBus{};
    outBus.numChannels = 2;
    outBus.channelBuffers32 = outputs;
    ProcessData data{};
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = frames;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    data.inputParameterChanges = in ? in->changes() : nullptr;
    data.outputParameterChanges = out ? out->changes() : nullptr;
    data.processContext = context;
    return processor->process(data);
}

// ---- Helpers --------------------------------------------------------------------------------

std::string ascii(const char16* text, std::size_t max)
{
    // Reads at most `max` units, so an array without a terminator is fine. A unit from 0x80 up
    // becomes one '?', and a surrogate pair gives two.
    std::string out;
    for (std::size_t i = 0; i < max && text[i]; ++i)
        out.push_back(text[i] < 0x80 ? static_cast<char>(text[i]) : '?');
    return out;
}

// Widens byte by byte without decoding, so the text has to be ASCII.
std::u16string utf16(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// The same seed gives the same samples on each run, which lets two renders be compared sample for
// sample.
std::vector<float> noise(std::size_t frames, std::uint32_t seed)
{
    std::vector<float> out(frames);
    std::uint32_t state = seed;
    for (float& x : out) {
        // Unsigned arithmetic wraps at 2^32. From seed 11 the first state is 1032213998; its upper
        // 24 bits are 4032085, which over 2^24 is about 0.2403, so the sample is about -0.2597. A
        // float holds 24 bits exactly, so samples run from -0.5 up to, but not including, 0.5.
        state = state * 1664525u + 1013904223u;
        x = static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
    }
    return out;
}

} // namespace vst3test
