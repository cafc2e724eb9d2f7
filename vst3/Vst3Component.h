/*
 * Declares the binary layout through which a host drives a plug-in's processing side: the records
 * that describe buses and routing, the function table, and the thin struct that calls through it.
 * A call goes from a forwarding member to the table slot, with the interface pointer as first
 * argument. The static_asserts pin sizes, offsets and slots, so a changed field or a reordered
 * function stops the build instead of breaking the host's calls.
 */
#pragma once

// IComponent: the processing side's set-up, buses and state.

#include "vst3/Vst3Base.h"
#include "vst3/Vst3Stream.h"

namespace vst3 {

// These enums give names to values that cross the interface as plain int32, in the `type` and
// `dir` arguments and the record fields, so their numbers are part of the ABI.
enum MediaTypes : int32 {
    kAudio = 0,
    kEvent = 1,
};

enum BusDirections : int32 {
    kInput = 0,
    kOutput = 1,
};

enum BusTypes : int32 {
    kMain = 0,
    kAux = 1,
};

// Filled by getBusInfo in memory the caller owns. The name takes 128 units of 2 bytes, so it runs
// from 12 to 268, and the two words after it end the record at 276.
struct BusInfo {
    enum BusFlags : uint32 {
        kDefaultActive = 1 << 0,
        kIsControlVoltage = 1 << 1,
    };
    int32 mediaType;
    int32 direction;
    int32 channelCount;
    String128 name;
    int32 busType;
    // A combination of BusFlags bits; a bus with both would hold 1 | 2 = 3.
    uint32 flags;
};
static_assert(sizeof(BusInfo) == 276 && alignof(BusInfo) == 4);
static_assert(offsetof(BusInfo, mediaType) == 0);
static_assert(offsetof(BusInfo, direction) == 4);
static_assert(offsetof(BusInfo, channelCount) == 8);
static_assert(offsetof(BusInfo, name) == 12);
static_assert(offsetof(BusInfo, busType) == 268);
static_assert(offsetof(BusInfo, flags) == 272);

struct RoutingInfo {
    int32 mediaType;
    int32 busIndex;
    int32 channel;
};
static_assert(sizeof(RoutingInfo) == 12 && alignof(RoutingInfo) == 4);
static_assert(offsetof(RoutingInfo, mediaType) == 0);
static_assert(offsetof(RoutingInfo, busIndex) == 4);
static_assert(offsetof(RoutingInfo, channel) == 8);

struct IComponent;

// The base table takes slots 0 to 4 (three of FUnknown, two of IPluginBase), so the nine functions
// here fill 5 to 13. Hosts call by position: a function may not be moved, inserted or dropped.
struct IComponentVtbl {
    IPluginBaseVtbl base;
    tresult (*getControllerClassId)(IComponent* self, TUID classId);
    tresult (*setIoMode)(IComponent* self, int32 mode);
    int32 (*getBusCount)(IComponent* self, int32 type, int32 dir);
    tresult (*getBusInfo)(IComponent* self, int32 type, int32 dir, int32 index, BusInfo* bus);
    tresult (*getRoutingInfo)(IComponent* self, RoutingInfo* inInfo, RoutingInfo* outInfo);
    tresult (*activateBus)(IComponent* self, int32 type, int32 dir, int32 index, TBool state);
    tresult (*setActive)(IComponent* self, TBool state);
    // Same signature as IEditController's pair, different slots: the component's own state.
    tresult (*setState)(IComponent* self, IBStream* state);
    tresult (*getState)(IComponent* self, IBStream* state);
};
static_assert(offsetof(IComponentVtbl, getControllerClassId) == 5 * sizeof(void*));
static_assert(offsetof(IComponentVtbl, setIoMode) == 6 * sizeof(void*));
static_assert(offsetof(IComponentVtbl, getBusCount) == 7 * sizeof(void*));
static_assert(offsetof(IComponentVtbl, getBusInfo) == 8 * sizeof(void*));
static_assert(offsetof(IComponentVtbl, getRoutingInfo) == 9 * sizeof(void*));
static_assert(offsetof(IComponentVtbl, activateBus) == 10 * sizeof(void*));
static_assert(offsetof(IComponentVtbl, setActive) == 11 * sizeof(void*));
static_assert(offsetof(IComponentVtbl, setState) == 12 * sizeof(void*));
static_assert(offsetof(IComponentVtbl, getState) == 13 * sizeof(void*));
static_assert(sizeof(IComponentVtbl) == 14 * sizeof(void*));

struct IComponent {
    const IComponentVtbl* vtbl;

    // The inherited slot expects an IPluginBase pointer. The cast keeps the address, and the table
    // found there starts with IPluginBase's table.
    tresult initialize(FUnknown* context) { return vtbl->base.initialize(reinterpret_cast<IPluginBase*>(this), context); }
    tresult terminate() { return vtbl->base.terminate(reinterpret_cast<IPluginBase*>(this)); }
    tresult getControllerClassId(TUID classId) { return vtbl->getControllerClassId(this, classId); }
    tresult setIoMode(int32 mode) { return vtbl->setIoMode(this, mode); }
    int32 getBusCount(int32 type, int32 dir) { return vtbl->getBusCount(this, type, dir); }
    // The reference makes the caller supply a record; the table itself takes a pointer.
    tresult getBusInfo(int32 type, int32 dir, int32 index, BusInfo& bus)
    {
        return vtbl->getBusInfo(this, type, dir, index, &bus);
    }
    tresult getRoutingInfo(RoutingInfo& in, RoutingInfo& out) { return vtbl->getRoutingInfo(this, &in, &out); }
    tresult activateBus(int32 type, int32 dir, int32 index, TBool state)
    {
        return vtbl->activateBus(this, type, dir, index, state);
    }
    tresult setActive(TBool state) { return vtbl->setActive(this, state); }
    tresult setState(IBStream* state) { return vtbl->setState(this, state); }
    tresult getState(IBStream* state) { return vtbl->getState(this, state); }
};

// The id to hand to queryInterface, which compares bytes; a wrong digit makes the query fail, not
// the build.
inline constexpr Uid kIComponentIid = makeUid(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);

} // namespace vst3
