#pragma once

// Tessivane's own declaration of the VST 3 ABI on Linux (x86_64 / aarch64, LP64): the basic
// types, result codes, the 16-byte ids and FUnknown, the root of every interface.
//
// How the interfaces are written. A VST 3 interface pointer points to one word, the pointer to
// a table of functions: FUnknown's three first, then each derived interface's own in
// declaration order. We write that table as a struct of function pointers (`...Vtbl`, a derived
// table holding its base table first), and the interface as a struct holding only the table
// pointer, with inline forwarding members for the calls we make. No virtual function, so no
// compiler-made slot (a virtual destructor would add two), and the slot of every function is
// checked by a static_assert on its offset in the table. Each function takes the interface
// pointer it was called through as its first argument, as a C++ `this` would arrive.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vst3 {

// ---- Basic types ------------------------------------------------------------------------------

using int8 = std::int8_t;
using uint8 = std::uint8_t;
using int16 = std::int16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;
using TBool = std::uint8_t;
// UTF-16; never wchar_t, which is 4 bytes on Linux.
using char16 = char16_t;
using String128 = char16[128];
using FIDString = const char*;
using ParamID = std::uint32_t;
using ParamValue = double;
using TSamples = std::int64_t;
using SpeakerArrangement = std::uint64_t;
using UnitID = std::int32_t;
using ProgramListID = std::int32_t;
using tresult = std::int32_t;

static_assert(sizeof(TBool) == 1 && sizeof(char16) == 2 && sizeof(String128) == 256);
static_assert(sizeof(ParamValue) == 8 && sizeof(TSamples) == 8 && sizeof(SpeakerArrangement) == 8);

// Result codes outside Windows: not the COM values.
inline constexpr tresult kResultOk = 0;
inline constexpr tresult kResultTrue = 0;
inline constexpr tresult kResultFalse = 1;
inline constexpr tresult kInvalidArgument = 2;
inline constexpr tresult kNotImplemented = 3;
inline constexpr tresult kInternalError = 4;
inline constexpr tresult kNotInitialized = 5;
inline constexpr tresult kOutOfMemory = 6;
inline constexpr tresult kNoInterface = -1;

inline constexpr ParamID kNoParamId = 0xFFFFFFFFu;

// ---- Ids ------------------------------------------------------------------------------------

// An interface or class id: 16 bytes, alignment 1.
using TUID = std::uint8_t[16];

struct Uid {
    std::uint8_t bytes[16];

    bool matches(const void* other) const noexcept { return other && std::memcmp(bytes, other, 16) == 0; }
};
static_assert(sizeof(Uid) == 16 && alignof(Uid) == 1);

// An id from its four 32-bit words, as written in text. Outside Windows each word is stored
// big-endian, in order, so the bytes read like the hex digits.
constexpr Uid makeUid(std::uint32_t w1, std::uint32_t w2, std::uint32_t w3, std::uint32_t w4) noexcept
{
    Uid uid{};
    const std::uint32_t words[4] = {w1, w2, w3, w4};
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 4; ++b)
            uid.bytes[w * 4 + b] = static_cast<std::uint8_t>(words[w] >> (24 - 8 * b));
    return uid;
}

// ---- FUnknown -------------------------------------------------------------------------------

struct FUnknown;

struct FUnknownVtbl {
    // On success writes the interface pointer, counts a reference and answers kResultOk; else
    // writes nullptr and answers kNoInterface.
    tresult (*queryInterface)(FUnknown* self, const TUID iid, void** object);
    uint32 (*addRef)(FUnknown* self);
    uint32 (*release)(FUnknown* self);
};
static_assert(sizeof(FUnknownVtbl) == 3 * sizeof(void*));
static_assert(offsetof(FUnknownVtbl, queryInterface) == 0 * sizeof(void*));
static_assert(offsetof(FUnknownVtbl, addRef) == 1 * sizeof(void*));
static_assert(offsetof(FUnknownVtbl, release) == 2 * sizeof(void*));

struct FUnknown {
    const FUnknownVtbl* vtbl;

    tresult queryInterface(const TUID iid, void** object) { return vtbl->queryInterface(this, iid, object); }
    uint32 addRef() { return vtbl->addRef(this); }
    uint32 release() { return vtbl->release(this); }
};
static_assert(sizeof(FUnknown) == sizeof(void*));

inline constexpr Uid kFUnknownIid = makeUid(0x00000000, 0x00000000, 0xC0000000, 0x00000046);

// Every interface struct holds only its table pointer, whose first part is FUnknown's table, so
// any interface pointer can be used as an FUnknown.
template <class Interface>
FUnknown* asUnknown(Interface* object) noexcept
{
    static_assert(sizeof(Interface) == sizeof(void*), "an interface holds only its table pointer");
    return reinterpret_cast<FUnknown*>(object);
}

// The interface `Wanted` of `object` (a counted reference), or nullptr.
template <class Wanted, class Interface>
Wanted* queryAs(Interface* object, const Uid& iid) noexcept
{
    void* found = nullptr;
    if (!object || asUnknown(object)->queryInterface(iid.bytes, &found) != kResultOk)
        return nullptr;
    return static_cast<Wanted*>(found);
}

// ---- IPluginBase ----------------------------------------------------------------------------

struct IPluginBase;

struct IPluginBaseVtbl {
    FUnknownVtbl unknown;
    tresult (*initialize)(IPluginBase* self, FUnknown* context);
    tresult (*terminate)(IPluginBase* self);
};
static_assert(offsetof(IPluginBaseVtbl, initialize) == 3 * sizeof(void*));
static_assert(offsetof(IPluginBaseVtbl, terminate) == 4 * sizeof(void*));
static_assert(sizeof(IPluginBaseVtbl) == 5 * sizeof(void*));

struct IPluginBase {
    const IPluginBaseVtbl* vtbl;

    tresult initialize(FUnknown* context) { return vtbl->initialize(this, context); }
    tresult terminate() { return vtbl->terminate(this); }
};

inline constexpr Uid kIPluginBaseIid = makeUid(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);

} // namespace vst3
