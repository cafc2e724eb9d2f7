#pragma once

// Our own small VST 3 host for the tests: it loads the built bundle's module through its three
// entry points, as hosts do, and offers the host's side of the ABI (streams with the quirks of
// real hosts, parameter change lists, a component handler that records, a host application, a
// plug frame with a run loop) written from our own declarations. Not a real-time host.

#include "vst3/Vst3Component.h"
#include "vst3/Vst3Controller.h"
#include "vst3/Vst3Factory.h"
#include "vst3/Vst3Host.h"
#include "vst3/Vst3Processor.h"
#include "vst3/Vst3Units.h"
#include "vst3/Vst3View.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vst3test {

using namespace vst3;

// A host object's table pointer and the way back to the C++ object behind it.
template <class Interface, class Owner>
struct HostFace {
    Interface iface;
    Owner* owner;

    static Owner& of(const void* face) { return *static_cast<const HostFace*>(face)->owner; }
};

// Reference counts of host objects: tests own them; the counts show that the plug-in gives
// back every reference it takes.
class Counted {
public:
    uint32 addRef() { return ++references; }
    uint32 release() { return --references; }
    int count() const { return static_cast<int>(references); }

private:
    uint32 references = 1;
};

// ---- The module -----------------------------------------------------------------------------

class Vst3Module {
public:
    // dlopen, the three symbols, ModuleEntry, GetPluginFactory; null with a reason in `error`.
    static std::unique_ptr<Vst3Module> open(const std::string& path, std::string& error);
    // ModuleExit, dlclose.
    ~Vst3Module();
    Vst3Module(const Vst3Module&) = delete;
    Vst3Module& operator=(const Vst3Module&) = delete;

    IPluginFactory* factory() const noexcept { return factory_; }
    void* symbol(const char* name) const;
    ModuleEntryProc entry() const noexcept { return entry_; }
    ModuleExitProc exit() const noexcept { return exit_; }

private:
    Vst3Module() = default;
    void* handle_ = nullptr;
    IPluginFactory* factory_ = nullptr;
    ModuleEntryProc entry_ = nullptr;
    ModuleExitProc exit_ = nullptr;
};

// ---- Streams --------------------------------------------------------------------------------

// A stream over bytes in memory, with what real hosts do: reads answer kResultOk even when
// short; `chunk` limits every read and write (0: no limit); `startAt` is where the state
// begins (a preset file's header before it); `brokenSeekFromEnd` computes size - pos for a
// seek from the end, as one host does.
class MemoryStream : public Counted {
public:
    explicit MemoryStream(std::vector<std::uint8_t> initial = {}, std::int64_t startAt = 0);
    IBStream* stream() noexcept { return &face.iface; }

    std::vector<std::uint8_t> bytes;
    std::int64_t position = 0;
    std::int32_t chunk = 0;
    bool brokenSeekFromEnd = false;
    bool failWrites = false;
    int reads = 0;
    int seeks = 0;

private:
    static tresult queryInterface(FUnknown* self, const TUID iid, void** object);
    static uint32 addRefOf(FUnknown* self);
    static uint32 releaseOf(FUnknown* self);
    static tresult readOf(IBStream* self, void* buffer, int32 n, int32* got);
    static tresult writeOf(IBStream* self, void* buffer, int32 n, int32* put);
    static tresult seekOf(IBStream* self, int64 pos, int32 mode, int64* result);
    static tresult tellOf(IBStream* self, int64* pos);
    static const IBStreamVtbl kTable;
    HostFace<IBStream, MemoryStream> face{{&kTable}, this};
};

// ---- Parameter changes ----------------------------------------------------------------------

class ParameterChanges : public Counted {
public:
    struct Point {
        int32 offset;
        double value;
    };
    class Queue : public Counted {
    public:
        explicit Queue(ParamID id);
        IParamValueQueue* queue() noexcept { return &face.iface; }
        ParamID id;
        std::vector<Point> points;

    private:
        static tresult queryInterface(FUnknown* self, const TUID iid, void** object);
        static uint32 addRefOf(FUnknown* self);
        static uint32 releaseOf(FUnknown* self);
        static ParamID getParameterIdOf(IParamValueQueue* self);
        static int32 getPointCountOf(IParamValueQueue* self);
        static tresult getPointOf(IParamValueQueue* self, int32 index, int32* offset, double* value);
        static tresult addPointOf(IParamValueQueue* self, int32 offset, double value, int32* index);
        static const IParamValueQueueVtbl kTable;
        HostFace<IParamValueQueue, Queue> face{{&kTable}, this};
    };

    IParameterChanges* changes() noexcept { return &face.iface; }
    // Appends a point to the queue of `id` (made on first use).
    void add(ParamID id, int32 offset, double value);
    Queue* find(ParamID id);
    void clear() { queues.clear(); }
    // The last point of each queue, as hosts read the plug-in's output changes.
    std::vector<std::pair<ParamID, double>> lastValues() const;

    std::deque<Queue> queues;

private:
    static tresult queryInterface(FUnknown* self, const TUID iid, void** object);
    static uint32 addRefOf(FUnknown* self);
    static uint32 releaseOf(FUnknown* self);
    static int32 getParameterCountOf(IParameterChanges* self);
    static IParamValueQueue* getParameterDataOf(IParameterChanges* self, int32 index);
    static IParamValueQueue* addParameterDataOf(IParameterChanges* self, const ParamID* id, int32* index);
    static const IParameterChangesVtbl kTable;
    HostFace<IParameterChanges, ParameterChanges> face{{&kTable}, this};
};

// ---- The component handler ------------------------------------------------------------------

class ComponentHandler : public Counted {
public:
    struct Call {
        enum Kind { begin, perform, end, restart } kind;
        ParamID id = 0;
        double value = 0.0;
        int32 flags = 0;
    };
    IComponentHandler* handler() noexcept { return &face.iface; }
    std::vector<Call> calls;
    // Called inside restartComponent (a host re-reading values there, or taking a lock).
    void (*onRestart)(void* context) = nullptr;
    void* restartContext = nullptr;

private:
    static tresult queryInterface(FUnknown* self, const TUID iid, void** object);
    static uint32 addRefOf(FUnknown* self);
    static uint32 releaseOf(FUnknown* self);
    static tresult beginEditOf(IComponentHandler* self, ParamID id);
    static tresult performEditOf(IComponentHandler* self, ParamID id, double value);
    static tresult endEditOf(IComponentHandler* self, ParamID id);
    static tresult restartComponentOf(IComponentHandler* self, int32 flags);
    static const IComponentHandlerVtbl kTable;
    HostFace<IComponentHandler, ComponentHandler> face{{&kTable}, this};
};

// ---- The host application -------------------------------------------------------------------

class HostApplication : public Counted {
public:
    IHostApplication* host() noexcept { return &face.iface; }
    FUnknown* unknown() noexcept { return asUnknown(&face.iface); }

private:
    static tresult queryInterface(FUnknown* self, const TUID iid, void** object);
    static uint32 addRefOf(FUnknown* self);
    static uint32 releaseOf(FUnknown* self);
    static tresult getNameOf(IHostApplication* self, char16* name);
    static tresult createInstanceOf(IHostApplication* self, TUID cid, TUID iid, void** object);
    static const IHostApplicationVtbl kTable;
    HostFace<IHostApplication, HostApplication> face{{&kTable}, this};
};

// ---- The editor's host side: a plug frame that hands out a run loop ----------------------------

// The run loop as Ardour keeps it: an fd already registered and a timer of 0 ms are refused.
// The test runs the timers (tick) where a host's loop would.
class RunLoop : public Counted {
public:
    IRunLoop* runLoop() noexcept { return &face.iface; }
    struct Timer {
        ITimerHandler* handler;
        uint64 milliseconds;
    };
    std::vector<Timer> timers;
    std::vector<std::pair<IEventHandler*, int>> handlers;
    int timerRegistrations = 0;
    int handlerRegistrations = 0;
    // Calls every registered timer once.
    void tick();

private:
    static tresult queryInterface(FUnknown* self, const TUID iid, void** object);
    static uint32 addRefOf(FUnknown* self);
    static uint32 releaseOf(FUnknown* self);
    static tresult registerEventHandlerOf(IRunLoop* self, IEventHandler* handler, int fd);
    static tresult unregisterEventHandlerOf(IRunLoop* self, IEventHandler* handler);
    static tresult registerTimerOf(IRunLoop* self, ITimerHandler* handler, uint64 ms);
    static tresult unregisterTimerOf(IRunLoop* self, ITimerHandler* handler);
    static const IRunLoopVtbl kTable;
    HostFace<IRunLoop, RunLoop> face{{&kTable}, this};
};

// The plug frame: its queryInterface hands out the run loop, as both hosts do.
class PlugFrame : public Counted {
public:
    IPlugFrame* frame() noexcept { return &face.iface; }
    RunLoop loop;
    std::vector<ViewRect> resizes;

private:
    static tresult queryInterface(FUnknown* self, const TUID iid, void** object);
    static uint32 addRefOf(FUnknown* self);
    static uint32 releaseOf(FUnknown* self);
    static tresult resizeViewOf(IPlugFrame* self, IPlugView* view, ViewRect* size);
    static const IPlugFrameVtbl kTable;
    HostFace<IPlugFrame, PlugFrame> face{{&kTable}, this};
};

// ---- One instance, set up as hosts do -------------------------------------------------------

class PluginInstance {
public:
    // createInstance(class, IComponent), initialize twice (component and controller are one
    // object), the other interfaces by queryInterface, the handler set. `ok()` says whether all
    // of it worked.
    explicit PluginInstance(IPluginFactory* factory);
    // setProcessing(0), setActive(0), setComponentHandler(nullptr), terminate twice, release.
    ~PluginInstance();
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    bool ok() const noexcept { return component && processor && controller && units; }

    // setupProcessing (32-bit, realtime), stereo buses, setActive(1), setProcessing(1).
    bool activate(double rate = 44100.0, int32 maxBlock = 8192);
    void deactivate();

    // One process call of stereo audio (in place when the pointers are equal).
    tresult process(const float* inL, const float* inR, float* outL, float* outR, int32 frames,
                    ParameterChanges* in = nullptr, ParameterChanges* out = nullptr,
                    ProcessContext* context = nullptr);

    IComponent* component = nullptr;
    IAudioProcessor* processor = nullptr;
    IEditController* controller = nullptr;
    IEditController2* controller2 = nullptr;
    IUnitInfo* units = nullptr;
    IProcessContextRequirements* requirements = nullptr;
    HostApplication host;
    ComponentHandler handler;
    bool active = false;
};

// A parameter's title, or a program's name: UTF-16 to ASCII for messages.
std::string ascii(const char16* text, std::size_t max = 128);
std::u16string utf16(const std::string& text);

// Deterministic noise, in [-0.5, 0.5).
std::vector<float> noise(std::size_t frames, std::uint32_t seed);

} // namespace vst3test
