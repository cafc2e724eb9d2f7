/*
 * Gives the two parameter-change interfaces their binary form, tables of function pointers, and
 * wraps the entries in inline methods that pass the object as first argument. A reader takes the
 * queues by index from getParameterData, then walks each queue's points with getPointCount and
 * getPoint. The wrappers check nothing: a null queue or a failing result comes back just as the
 * table's function gave it.
 */
#pragma once

// IParameterChanges and IParamValueQueue: the host's parameter changes for one process call,
// one queue per parameter, each a list of (sample offset, normalised value) points.

#include "vst3/Vst3Base.h"

namespace vst3 {

struct IParamValueQueue;
struct IParameterChanges;

struct IParamValueQueueVtbl {
    FUnknownVtbl unknown;
    ParamID (*getParameterId)(IParamValueQueue* self);
    int32 (*getPointCount)(IParamValueQueue* self);
    tresult (*getPoint)(IParamValueQueue* self, int32 index, int32* sampleOffset, ParamValue* value);
    tresult (*addPoint)(IParamValueQueue* self, int32 sampleOffset, ParamValue value, int32* index);
};
// The base table fills slots 0 to 2, so the first entry here is slot 3. Callers find a function by
// its slot alone: a reordered member would call a different function, and these checks stop that
// build.
static_assert(offsetof(IParamValueQueueVtbl, getParameterId) == 3 * sizeof(void*));
static_assert(offsetof(IParamValueQueueVtbl, getPointCount) == 4 * sizeof(void*));
static_assert(offsetof(IParamValueQueueVtbl, getPoint) == 5 * sizeof(void*));
static_assert(offsetof(IParamValueQueueVtbl, addPoint) == 6 * sizeof(void*));
static_assert(sizeof(IParamValueQueueVtbl) == 7 * sizeof(void*));

struct IParamValueQueue {
    const IParamValueQueueVtbl* vtbl;

    ParamID getParameterId() { return vtbl->getParameterId(this); }
    int32 getPointCount() { return vtbl->getPointCount(this); }
    // The references become the pointers the table expects, so neither output can be left out.
    // Test the result before using them, since nothing here sets them when the call fails.
    tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value)
    {
        return vtbl->getPoint(this, index, &sampleOffset, &value);
    }
    tresult addPoint(int32 sampleOffset, ParamValue value, int32& index)
    {
        return vtbl->addPoint(this, sampleOffset, value, &index);
    }
};

struct IParameterChangesVtbl {
    FUnknownVtbl unknown;
    int32 (*getParameterCount)(IParameterChanges* self);
    IParamValueQueue* (*getParameterData)(IParameterChanges* self, int32 index);
    // The queue of `id`, made when there is none; `index` receives its place.
    IParamValueQueue* (*addParameterData)(IParameterChanges* self, const ParamID* id, int32* index);
};
static_assert(offsetof(IParameterChangesVtbl, getParameterCount) == 3 * sizeof(void*));
static_assert(offsetof(IParameterChangesVtbl, getParameterData) == 4 * sizeof(void*));
static_assert(offsetof(IParameterChangesVtbl, addParameterData) == 5 * sizeof(void*));
static_assert(sizeof(IParameterChangesVtbl) == 6 * sizeof(void*));

struct IParameterChanges {
    const IParameterChangesVtbl* vtbl;

    int32 getParameterCount() { return vtbl->getParameterCount(this); }
    IParamValueQueue* getParameterData(int32 index) { return vtbl->getParameterData(this, index); }
    // The table takes the id by address. Initialise `index` or test the returned queue first,
    // because the wrapper gives it no value of its own.
    IParamValueQueue* addParameterData(const ParamID& id, int32& index) { return vtbl->addParameterData(this, &id, &index); }
};

inline constexpr Uid kIParameterChangesIid = makeUid(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
inline constexpr Uid kIParamValueQueueIid = makeUid(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);

} // namespace vst3
