/*
 * Declares how a host looks into a module and gets objects out of it. The host obtains the factory
 * from the exported function, counts the classes, reads a record for each index and passes the
 * chosen class id to createInstance together with the id of the interface it wants. The three
 * factory interfaces form a chain in which each table begins with the one before. The asserts fix
 * the records and slots, as host and plug-in are built apart.
 */
#pragma once

// The module's factory: IPluginFactory, IPluginFactory2 and IPluginFactory3 with the records
// they fill, and the exported entry points' types.

#include "vst3/Vst3Base.h"

namespace vst3 {

// ---- Records --------------------------------------------------------------------------------

struct PFactoryInfo {
    // Bit 2 has no name here, so the values step from 2 to 8; numbering them without the gap would
    // change the last two.
    enum FactoryFlags : int32 {
        kNoFlags = 0,
        kClassesDiscardable = 1 << 0,
        kLicenseCheck = 1 << 1,
        kComponentNonDiscardable = 1 << 3,
        kUnicode = 1 << 4,
    };
    // The texts are stored in the record itself, not pointed to, and each must fit with its zero.
    // Their sizes give the offsets: 64, 64 + 256 = 320, 320 + 128 = 448.
    char vendor[64];
    char url[256];
    char email[128];
    int32 flags;
};
static_assert(sizeof(PFactoryInfo) == 452 && alignof(PFactoryInfo) == 4);
static_assert(offsetof(PFactoryInfo, vendor) == 0);
static_assert(offsetof(PFactoryInfo, url) == 64);
static_assert(offsetof(PFactoryInfo, email) == 320);
static_assert(offsetof(PFactoryInfo, flags) == 448);

// The largest int32, put into a class record's `cardinality` to set no limit on the number of
// instances.
inline constexpr int32 kManyInstances = 0x7FFFFFFF;

// The category of an audio processor component; hosts skip classes of any other.
inline constexpr const char kVstAudioEffectClass[] = "Audio Module Class";

// The id has alignment 1 and fills 16 bytes, so cardinality falls on 16 without padding, and the
// texts follow at 20 and 52.
struct PClassInfo {
    TUID cid;
    int32 cardinality;
    char category[32];
    char name[64];
};
static_assert(sizeof(PClassInfo) == 116 && alignof(PClassInfo) == 4);
static_assert(offsetof(PClassInfo, cid) == 0);
static_assert(offsetof(PClassInfo, cardinality) == 16);
static_assert(offsetof(PClassInfo, category) == 20);
static_assert(offsetof(PClassInfo, name) == 52);

enum ComponentFlags : uint32 {
    kDistributable = 1 << 0,
    kSimpleModeSupported = 1 << 1,
};

// The first 116 bytes are laid out as in PClassInfo and the additions come after them.
struct PClassInfo2 {
    TUID cid;
    int32 cardinality;
    char category[32];
    char name[64];
    // ComponentFlags bits.
    uint32 classFlags;
    char subCategories[128];
    char vendor[64];
    char version[64];
    char sdkVersion[64];
};
static_assert(sizeof(PClassInfo2) == 440 && alignof(PClassInfo2) == 4);
static_assert(offsetof(PClassInfo2, cid) == 0);
static_assert(offsetof(PClassInfo2, cardinality) == 16);
static_assert(offsetof(PClassInfo2, category) == 20);
static_assert(offsetof(PClassInfo2, name) == 52);
static_assert(offsetof(PClassInfo2, classFlags) == 116);
static_assert(offsetof(PClassInfo2, subCategories) == 120);
static_assert(offsetof(PClassInfo2, vendor) == 248);
static_assert(offsetof(PClassInfo2, version) == 312);
static_assert(offsetof(PClassInfo2, sdkVersion) == 376);

// Only name, vendor and the two versions are UTF-16; category and subCategories stay 8-bit. The
// wider name takes 128 bytes, so classFlags is at 52 + 128 = 180 and not at 116, and the record
// cannot be read as a PClassInfo2.
struct PClassInfoW {
    TUID cid;
    int32 cardinality;
    char category[32];
    char16 name[64];
    uint32 classFlags;
    char subCategories[128];
    char16 vendor[64];
    char16 version[64];
    char16 sdkVersion[64];
};
static_assert(sizeof(PClassInfoW) == 696 && alignof(PClassInfoW) == 4);
static_assert(offsetof(PClassInfoW, cid) == 0);
static_assert(offsetof(PClassInfoW, cardinality) == 16);
static_assert(offsetof(PClassInfoW, category) == 20);
static_assert(offsetof(PClassInfoW, name) == 52);
static_assert(offsetof(PClassInfoW, classFlags) == 180);
static_assert(offsetof(PClassInfoW, subCategories) == 184);
static_assert(offsetof(PClassInfoW, vendor) == 312);
static_assert(offsetof(PClassInfoW, version) == 440);
static_assert(offsetof(PClassInfoW, sdkVersion) == 568);

// ---- Interfaces -----------------------------------------------------------------------------

struct IPluginFactory;
struct IPluginFactory2;
struct IPluginFactory3;

struct IPluginFactoryVtbl {
    FUnknownVtbl unknown;
    tresult (*getFactoryInfo)(IPluginFactory* self, PFactoryInfo* info);
    int32 (*countClasses)(IPluginFactory* self);
    // Indexes run from 0 to countClasses() - 1. The later variants take the same index, so one
    // index must mean the same class in all of them.
    tresult (*getClassInfo)(IPluginFactory* self, int32 index, PClassInfo* info);
    // `cid` and `iid` point at 16 raw id bytes, not at text.
    tresult (*createInstance)(IPluginFactory* self, FIDString cid, FIDString iid, void** object);
};
static_assert(offsetof(IPluginFactoryVtbl, getFactoryInfo) == 3 * sizeof(void*));
static_assert(offsetof(IPluginFactoryVtbl, countClasses) == 4 * sizeof(void*));
static_assert(offsetof(IPluginFactoryVtbl, getClassInfo) == 5 * sizeof(void*));
static_assert(offsetof(IPluginFactoryVtbl, createInstance) == 6 * sizeof(void*));
static_assert(sizeof(IPluginFactoryVtbl) == 7 * sizeof(void*));

// Adds one slot behind the seven of IPluginFactory, so code that knows only the older interface
// still finds its functions in place.
struct IPluginFactory2Vtbl {
    IPluginFactoryVtbl factory;
    tresult (*getClassInfo2)(IPluginFactory2* self, int32 index, PClassInfo2* info);
};
static_assert(offsetof(IPluginFactory2Vtbl, getClassInfo2) == 7 * sizeof(void*));
static_assert(sizeof(IPluginFactory2Vtbl) == 8 * sizeof(void*));

struct IPluginFactory3Vtbl {
    IPluginFactory2Vtbl factory2;
    tresult (*getClassInfoUnicode)(IPluginFactory3* self, int32 index, PClassInfoW* info);
    // Hands the factory an object of the host's; a factory that keeps it beyond the call needs a
    // reference of its own.
    tresult (*setHostContext)(IPluginFactory3* self, FUnknown* context);
};
static_assert(offsetof(IPluginFactory3Vtbl, getClassInfoUnicode) == 8 * sizeof(void*));
static_assert(offsetof(IPluginFactory3Vtbl, setHostContext) == 9 * sizeof(void*));
static_assert(sizeof(IPluginFactory3Vtbl) == 10 * sizeof(void*));

// One object answers all three: its table is the IPluginFactory3 table, whose first parts are
// the two others'.
struct IPluginFactory {
    const IPluginFactoryVtbl* vtbl;

    tresult getFactoryInfo(PFactoryInfo* info) { return vtbl->getFactoryInfo(this, info); }
    int32 countClasses() { return vtbl->countClasses(this); }
    tresult getClassInfo(int32 index, PClassInfo* info) { return vtbl->getClassInfo(this, index, info); }
    // The casts only satisfy the FIDString type. An id may contain zero bytes, as kFUnknownIid
    // does in its first eight, so a string function would stop too early; the receiver compares
    // all 16 bytes.
    tresult createInstance(const Uid& cid, const Uid& iid, void** object)
    {
        return vtbl->createInstance(this, reinterpret_cast<FIDString>(cid.bytes),
                                    reinterpret_cast<FIDString>(iid.bytes), object);
    }
};

// Forwards only the function this level adds. The older ones are reached through an IPluginFactory
// pointer to the same object.
struct IPluginFactory2 {
    const IPluginFactory2Vtbl* vtbl;

    tresult getClassInfo2(int32 index, PClassInfo2* info) { return vtbl->getClassInfo2(this, index, info); }
};

struct IPluginFactory3 {
    const IPluginFactory3Vtbl* vtbl;

    tresult getClassInfoUnicode(int32 index, PClassInfoW* info) { return vtbl->getClassInfoUnicode(this, index, info); }
    tresult setHostContext(FUnknown* context) { return vtbl->setHostContext(this, context); }
};

// A host asks the factory for the newer interfaces by these ids and falls back to the older
// records when the answer is kNoInterface.
inline constexpr Uid kIPluginFactoryIid = makeUid(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
inline constexpr Uid kIPluginFactory2Iid = makeUid(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
inline constexpr Uid kIPluginFactory3Iid = makeUid(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);

// ---- Module entry points --------------------------------------------------------------------

// GetPluginFactory: C linkage, no arguments; ModuleEntry(dlopen handle) and ModuleExit().
using GetFactoryProc = IPluginFactory* (*)();
using ModuleEntryProc = bool (*)(void*);
using ModuleExitProc = bool (*)();

} // namespace vst3
