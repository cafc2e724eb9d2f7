/*
 * Declares the layouts for a plug-in's parameters and for the host object that is told about
 * edits. Calls run in two directions: the host uses the controller interfaces to list, convert,
 * read and set parameters, and the plug-in uses the handler it got through setComponentHandler to
 * report changes back. Both sides name a parameter by its ParamID, while getParameterInfo alone
 * takes an index and yields the id for it. Values cross as normalised doubles, except the plain
 * ones of the two conversion functions. The static_asserts hold records and tables to the places
 * the other side expects.
 */
#pragma once

// IEditController and IEditController2 (the parameters as the host and its editor see them),
// and the host's IComponentHandler that edits and restarts are reported to.

#include "vst3/Vst3Base.h"
#include "vst3/Vst3Stream.h"

namespace vst3 {

// Declared only by name: createView hands out a pointer, which needs no layout here.
struct IPlugView;

// Filled by getParameterInfo in the caller's memory. After the 4-byte id come three texts of 256
// bytes each, at 4, 260 and 516, which puts stepCount at 772 and the double at 776. That is a
// multiple of 8, so no padding is needed and the record ends at 792.
struct ParameterInfo {
    enum ParameterFlags : int32 {
        kNoFlags = 0,
        kCanAutomate = 1 << 0,
        kIsReadOnly = 1 << 1,
        kIsWrapAround = 1 << 2,
        kIsList = 1 << 3,
        kIsHidden = 1 << 4,
        // The bits jump from 4 to 15, so these two flags are 0x8000 and 0x10000; closing the gap
        // would change what a host reads.
        kIsProgramChange = 1 << 15,
        kIsBypass = 1 << 16,
    };
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    // 0 continuous, 1 a toggle, N a discrete parameter of N + 1 values.
    int32 stepCount;
    // On the normalised scale, like the values of getParamNormalized, and not in the parameter's
    // own units.
    ParamValue defaultNormalizedValue;
    UnitID unitId;
    // ParameterFlags bits put together: an automatable bypass is 1 | 0x10000 = 0x10001.
    int32 flags;
};
static_assert(sizeof(ParameterInfo) == 792 && alignof(ParameterInfo) == 8);
static_assert(offsetof(ParameterInfo, id) == 0);
static_assert(offsetof(ParameterInfo, title) == 4);
static_assert(offsetof(ParameterInfo, shortTitle) == 260);
static_assert(offsetof(ParameterInfo, units) == 516);
static_assert(offsetof(ParameterInfo, stepCount) == 772);
static_assert(offsetof(ParameterInfo, defaultNormalizedValue) == 776);
static_assert(offsetof(ParameterInfo, unitId) == 784);
static_assert(offsetof(ParameterInfo, flags) == 788);

// The mode travels to setKnobMode as a plain int32, so these are single choices and not bits to
// combine.
enum KnobModes : int32 {
    kCircularMode = 0,
    kRelativCircularMode = 1,
    kLinearMode = 2,
};

// Bits for restartComponent, which can be joined in one call: new parameter values together with a
// new latency are 4 | 8 = 12.
enum RestartFlags : int32 {
    kReloadComponent = 1 << 0,
    kIoChanged = 1 << 1,
    kParamValuesChanged = 1 << 2,
    kLatencyChanged = 1 << 3,
    kParamTitlesChanged = 1 << 4,
    kMidiCCAssignmentChanged = 1 << 5,
    kNoteExpressionChanged = 1 << 6,
    kIoTitlesChanged = 1 << 7,
    kPrefetchableSupportChanged = 1 << 8,
    kRoutingInfoChanged = 1 << 9,
    kKeyswitchChanged = 1 << 10,
    kParamIDMappingChanged = 1 << 11,
};

// ---- The host's handler ---------------------------------------------------------------------

struct IComponentHandler;

// This table derives straight from FUnknown, so its own functions start at slot 3 and not at 5 as
// in the tables built on IPluginBase.
struct IComponentHandlerVtbl {
    FUnknownVtbl unknown;
    // An edit is bracketed: beginEdit, then any number of performEdit calls with the same id, then
    // endEdit. The host takes what lies between as one gesture, so an endEdit left out leaves the
    // gesture open.
    tresult (*beginEdit)(IComponentHandler* self, ParamID id);
    tresult (*performEdit)(IComponentHandler* self, ParamID id, ParamValue valueNormalized);
    tresult (*endEdit)(IComponentHandler* self, ParamID id);
    tresult (*restartComponent)(IComponentHandler* self, int32 flags);
};
static_assert(offsetof(IComponentHandlerVtbl, beginEdit) == 3 * sizeof(void*));
static_assert(offsetof(IComponentHandlerVtbl, performEdit) == 4 * sizeof(void*));
static_assert(offsetof(IComponentHandlerVtbl, endEdit) == 5 * sizeof(void*));
static_assert(offsetof(IComponentHandlerVtbl, restartComponent) == 6 * sizeof(void*));
static_assert(sizeof(IComponentHandlerVtbl) == 7 * sizeof(void*));

// The host implements this one and the plug-in calls it. The reference count is reached through
// asUnknown, as the struct forwards only the handler's own functions.
struct IComponentHandler {
    const IComponentHandlerVtbl* vtbl;

    tresult beginEdit(ParamID id) { return vtbl->beginEdit(this, id); }
    tresult performEdit(ParamID id, ParamValue value) { return vtbl->performEdit(this, id, value); }
    tresult endEdit(ParamID id) { return vtbl->endEdit(this, id); }
    tresult restartComponent(int32 flags) { return vtbl->restartComponent(this, flags); }
};

struct IComponentHandler2;

// Not an extension of IComponentHandler's table: slot 3 is setDirty here and beginEdit there. A
// handler pointer must therefore never be cast to this type; the interface has to be asked for
// with kIComponentHandler2Iid, and a host may not have it.
struct IComponentHandler2Vtbl {
    FUnknownVtbl unknown;
    tresult (*setDirty)(IComponentHandler2* self, TBool state);
    tresult (*requestOpenEditor)(IComponentHandler2* self, FIDString name);
    tresult (*startGroupEdit)(IComponentHandler2* self);
    tresult (*finishGroupEdit)(IComponentHandler2* self);
};
static_assert(offsetof(IComponentHandler2Vtbl, setDirty) == 3 * sizeof(void*));
static_assert(offsetof(IComponentHandler2Vtbl, requestOpenEditor) == 4 * sizeof(void*));
static_assert(offsetof(IComponentHandler2Vtbl, startGroupEdit) == 5 * sizeof(void*));
static_assert(offsetof(IComponentHandler2Vtbl, finishGroupEdit) == 6 * sizeof(void*));
static_assert(sizeof(IComponentHandler2Vtbl) == 7 * sizeof(void*));

// ---- The controller -------------------------------------------------------------------------

struct IEditController;

// Slots 0 to 4 belong to the base table and the thirteen functions here fill 5 to 17. The order is
// the contract with the host, whatever the names say.
struct IEditControllerVtbl {
    IPluginBaseVtbl base;
    // Takes the state that the component wrote, so that the controller can bring its parameters in
    // line with it; the slot after it is for what the controller itself saved.
    tresult (*setComponentState)(IEditController* self, IBStream* state);
    // Same signature as IComponent's pair, different slots: the controller's own state.
    tresult (*setState)(IEditController* self, IBStream* state);
    tresult (*getState)(IEditController* self, IBStream* state);
    int32 (*getParameterCount)(IEditController* self);
    tresult (*getParameterInfo)(IEditController* self, int32 paramIndex, ParameterInfo* info);
    // The text goes to a bare pointer with no size beside it. The buffer is a String128, so an
    // implementation must stop at 128 units with the zero included.
    tresult (*getParamStringByValue)(IEditController* self, ParamID id, ParamValue valueNormalized, char16* string);
    tresult (*getParamValueByString)(IEditController* self, ParamID id, char16* string, ParamValue* valueNormalized);
    // The next three return the value itself, which leaves no way to report an unknown id through
    // a result code.
    ParamValue (*normalizedParamToPlain)(IEditController* self, ParamID id, ParamValue valueNormalized);
    ParamValue (*plainParamToNormalized)(IEditController* self, ParamID id, ParamValue plainValue);
    ParamValue (*getParamNormalized)(IEditController* self, ParamID id);
    tresult (*setParamNormalized)(IEditController* self, ParamID id, ParamValue value);
    // The pointer may be null, which is how a host takes its handler away; an implementation that
    // keeps the handler holds a reference to it.
    tresult (*setComponentHandler)(IEditController* self, IComponentHandler* handler);
    IPlugView* (*createView)(IEditController* self, FIDString name);
};
static_assert(offsetof(IEditControllerVtbl, setComponentState) == 5 * sizeof(void*));
static_assert(offsetof(IEditControllerVtbl, setState) == 6 * sizeof(void*));
static_assert(offsetof(IEditControllerVtbl, getState) == 7 * sizeof(void*));
static_assert(offsetof(IEditControllerVtbl, getParameterCount) == 8 * sizeof(void*));
static_assert(offsetof(IEditControllerVtbl, getParameterInfo) == 9 * sizeof(void*));
static_assert(offsetof(IEditControllerVtbl, getParamStringByValue) == 10 * sizeof(void*));
static_assert(offsetof(IEditControllerVtbl, getParamValueByString) == 11 * sizeof(void*));
static_assert(offsetof(IEditControllerVtbl, normalizedParamToPlain) == 12 * sizeof(void*));
static_assert(offsetof(IEditControllerVtbl, plainParamToNormalized) == 13 * sizeof(void*));
static_assert(offsetof(IEditControllerVtbl, getParamNormalized) == 14 * sizeof(void*));
static_assert(offsetof(IEditControllerVtbl, setParamNormalized) == 15 * sizeof(void*));
static_assert(offsetof(IEditControllerVtbl, setComponentHandler) == 16 * sizeof(void*));
static_assert(offsetof(IEditControllerVtbl, createView) == 17 * sizeof(void*));
static_assert(sizeof(IEditControllerVtbl) == 18 * sizeof(void*));

struct IEditController {
    const IEditControllerVtbl* vtbl;

    // The cast only changes the type: IEditControllerVtbl begins with IPluginBase's table, so the
    // same address serves as either interface.
    tresult initialize(FUnknown* context) { return vtbl->base.initialize(reinterpret_cast<IPluginBase*>(this), context); }
    tresult terminate() { return vtbl->base.terminate(reinterpret_cast<IPluginBase*>(this)); }
    tresult setComponentState(IBStream* state) { return vtbl->setComponentState(this, state); }
    tresult setState(IBStream* state) { return vtbl->setState(this, state); }
    tresult getState(IBStream* state) { return vtbl->getState(this, state); }
    int32 getParameterCount() { return vtbl->getParameterCount(this); }
    tresult getParameterInfo(int32 index, ParameterInfo& info) { return vtbl->getParameterInfo(this, index, &info); }
    // A String128 parameter is really a char16 pointer, so the compiler accepts a shorter array as
    // well; the caller has to provide the full 128 units.
    tresult getParamStringByValue(ParamID id, ParamValue value, String128 string)
    {
        return vtbl->getParamStringByValue(this, id, value, string);
    }
    tresult getParamValueByString(ParamID id, char16* string, ParamValue& value)
    {
        return vtbl->getParamValueByString(this, id, string, &value);
    }
    ParamValue normalizedParamToPlain(ParamID id, ParamValue value) { return vtbl->normalizedParamToPlain(this, id, value); }
    ParamValue plainParamToNormalized(ParamID id, ParamValue plain) { return vtbl->plainParamToNormalized(this, id, plain); }
    ParamValue getParamNormalized(ParamID id) { return vtbl->getParamNormalized(this, id); }
    tresult setParamNormalized(ParamID id, ParamValue value) { return vtbl->setParamNormalized(this, id, value); }
    tresult setComponentHandler(IComponentHandler* handler) { return vtbl->setComponentHandler(this, handler); }
    IPlugView* createView(FIDString name) { return vtbl->createView(this, name); }
};

struct IEditController2;

// Built on FUnknown alone and not on IEditControllerVtbl. One object offering both interfaces
// needs two table pointers, hence two addresses, and queryInterface picks between them by id.
struct IEditController2Vtbl {
    FUnknownVtbl unknown;
    tresult (*setKnobMode)(IEditController2* self, int32 mode);
    // With onlyCheck set the call just asks whether there is something to open, and nothing should
    // appear.
    tresult (*openHelp)(IEditController2* self, TBool onlyCheck);
    tresult (*openAboutBox)(IEditController2* self, TBool onlyCheck);
};
static_assert(offsetof(IEditController2Vtbl, setKnobMode) == 3 * sizeof(void*));
static_assert(offsetof(IEditController2Vtbl, openHelp) == 4 * sizeof(void*));
static_assert(offsetof(IEditController2Vtbl, openAboutBox) == 5 * sizeof(void*));
static_assert(sizeof(IEditController2Vtbl) == 6 * sizeof(void*));

struct IEditController2 {
    const IEditController2Vtbl* vtbl;

    tresult setKnobMode(int32 mode) { return vtbl->setKnobMode(this, mode); }
    tresult openHelp(TBool onlyCheck) { return vtbl->openHelp(this, onlyCheck); }
    tresult openAboutBox(TBool onlyCheck) { return vtbl->openAboutBox(this, onlyCheck); }
};

// queryInterface tells the interfaces apart by these 16 bytes alone. The id passed to queryAs has
// to belong to the type named as `Wanted`, since nothing checks that the two agree.
inline constexpr Uid kIEditControllerIid = makeUid(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
inline constexpr Uid kIEditController2Iid = makeUid(0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038);
inline constexpr Uid kIComponentHandlerIid = makeUid(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
inline constexpr Uid kIComponentHandler2Iid = makeUid(0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC);
// Offered by two-class plug-ins only; a single object must not answer it (a host would connect
// the object to itself).
inline constexpr Uid kIConnectionPointIid = makeUid(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);
inline constexpr Uid kIMidiMappingIid = makeUid(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);

} // namespace vst3
