/*
 * Describes units and program lists in the binary form that a VST 3 host reads, with size and
 * offset checks on both records and on the function table. A caller asks for a count, fetches each
 * UnitInfo or ProgramListInfo by index, and then uses the list's id, not its index, to ask for
 * program names. UnitInfo::programListId is what ties a unit to its list. Only the calls for this
 * browsing and for the selected unit have inline wrappers.
 */
#pragma once

// IUnitInfo: units and their program lists, through which hosts find factory programs.

#include "vst3/Vst3Base.h"
#include "vst3/Vst3Stream.h"

namespace vst3 {

inline constexpr UnitID kRootUnitId = 0;
// Negative because 0 is already a real unit, the root. A test for "no parent" or "no list" must
// compare with -1, not with zero.
inline constexpr UnitID kNoParentUnitId = -1;
inline constexpr ProgramListID kNoProgramListId = -1;

struct UnitInfo {
    UnitID id;
    UnitID parentUnitId;
    String128 name;
    ProgramListID programListId;
};
// The name takes 128 characters of 2 bytes, 256 in all, so the size is 4 + 4 + 256 + 4 = 268 with
// no padding.
static_assert(sizeof(UnitInfo) == 268 && alignof(UnitInfo) == 4);
static_assert(offsetof(UnitInfo, id) == 0);
static_assert(offsetof(UnitInfo, parentUnitId) == 4);
static_assert(offsetof(UnitInfo, name) == 8);
static_assert(offsetof(UnitInfo, programListId) == 264);

struct ProgramListInfo {
    ProgramListID id;
    String128 name;
    int32 programCount;
};
// Here one id precedes the name, which puts programCount at 4 + 256 = 260 and the end at 264.
static_assert(sizeof(ProgramListInfo) == 264 && alignof(ProgramListInfo) == 4);
static_assert(offsetof(ProgramListInfo, id) == 0);
static_assert(offsetof(ProgramListInfo, name) == 4);
static_assert(offsetof(ProgramListInfo, programCount) == 260);

struct IUnitInfo;

// Twelve entries follow the three of the base. Those without a wrapper below must keep their slots
// too, or the ones after them would move.
struct IUnitInfoVtbl {
    FUnknownVtbl unknown;
    int32 (*getUnitCount)(IUnitInfo* self);
    tresult (*getUnitInfo)(IUnitInfo* self, int32 unitIndex, UnitInfo* info);
    int32 (*getProgramListCount)(IUnitInfo* self);
    tresult (*getProgramListInfo)(IUnitInfo* self, int32 listIndex, ProgramListInfo* info);
    // No length is passed with `name`; the function has to rely on the 128 characters of a
    // String128.
    tresult (*getProgramName)(IUnitInfo* self, ProgramListID listId, int32 programIndex, char16* name);
    tresult (*getProgramInfo)(IUnitInfo* self, ProgramListID listId, int32 programIndex, FIDString attributeId,
                              char16* attributeValue);
    tresult (*hasProgramPitchNames)(IUnitInfo* self, ProgramListID listId, int32 programIndex);
    tresult (*getProgramPitchName)(IUnitInfo* self, ProgramListID listId, int32 programIndex, int16 midiPitch,
                                   char16* name);
    UnitID (*getSelectedUnit)(IUnitInfo* self);
    tresult (*selectUnit)(IUnitInfo* self, UnitID unitId);
    tresult (*getUnitByBus)(IUnitInfo* self, int32 type, int32 dir, int32 busIndex, int32 channel, UnitID* unitId);
    // One integer serves as either a list id or a unit id, so the number alone does not tell which
    // is meant.
    tresult (*setUnitProgramData)(IUnitInfo* self, int32 listOrUnitId, int32 programIndex, IBStream* data);
};
static_assert(offsetof(IUnitInfoVtbl, getUnitCount) == 3 * sizeof(void*));
static_assert(offsetof(IUnitInfoVtbl, getUnitInfo) == 4 * sizeof(void*));
static_assert(offsetof(IUnitInfoVtbl, getProgramListCount) == 5 * sizeof(void*));
static_assert(offsetof(IUnitInfoVtbl, getProgramListInfo) == 6 * sizeof(void*));
static_assert(offsetof(IUnitInfoVtbl, getProgramName) == 7 * sizeof(void*));
static_assert(offsetof(IUnitInfoVtbl, getProgramInfo) == 8 * sizeof(void*));
static_assert(offsetof(IUnitInfoVtbl, hasProgramPitchNames) == 9 * sizeof(void*));
static_assert(offsetof(IUnitInfoVtbl, getProgramPitchName) == 10 * sizeof(void*));
static_assert(offsetof(IUnitInfoVtbl, getSelectedUnit) == 11 * sizeof(void*));
static_assert(offsetof(IUnitInfoVtbl, selectUnit) == 12 * sizeof(void*));
static_assert(offsetof(IUnitInfoVtbl, getUnitByBus) == 13 * sizeof(void*));
static_assert(offsetof(IUnitInfoVtbl, setUnitProgramData) == 14 * sizeof(void*));
static_assert(sizeof(IUnitInfoVtbl) == 15 * sizeof(void*));

struct IUnitInfo {
    const IUnitInfoVtbl* vtbl;

    int32 getUnitCount() { return vtbl->getUnitCount(this); }
    tresult getUnitInfo(int32 index, UnitInfo& info) { return vtbl->getUnitInfo(this, index, &info); }
    int32 getProgramListCount() { return vtbl->getProgramListCount(this); }
    tresult getProgramListInfo(int32 index, ProgramListInfo& info) { return vtbl->getProgramListInfo(this, index, &info); }
    // The parameter type documents the size but does not enforce it: a shorter char16 array would
    // compile as well.
    tresult getProgramName(ProgramListID list, int32 program, String128 name)
    {
        return vtbl->getProgramName(this, list, program, name);
    }
    UnitID getSelectedUnit() { return vtbl->getSelectedUnit(this); }
};

inline constexpr Uid kIUnitInfoIid = makeUid(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);
// An id alone, with no struct or table here to call through.
inline constexpr Uid kIUnitHandlerIid = makeUid(0x4B5147F8, 0x4654486B, 0x8DAB30BA, 0x163A3C56);

} // namespace vst3
