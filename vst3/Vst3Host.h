/*
 * Describes the host's application object in its binary form, a pointer to a table of functions,
 * and forwards getName through that table. createInstance has its slot but no wrapper.
 */
#pragma once

// IHostApplication: what the host hands initialize() as its context.

#include "vst3/Vst3Base.h"

namespace vst3 {

struct IHostApplication;

struct IHostApplicationVtbl {
    FUnknownVtbl unknown;
    tresult (*getName)(IHostApplication* self, char16* name);
    tresult (*createInstance)(IHostApplication* self, TUID cid, TUID iid, void** object);
};
static_assert(offsetof(IHostApplicationVtbl, getName) == 3 * sizeof(void*));
static_assert(offsetof(IHostApplicationVtbl, createInstance) == 4 * sizeof(void*));
static_assert(sizeof(IHostApplicationVtbl) == 5 * sizeof(void*));

struct IHostApplication {
    const IHostApplicationVtbl* vtbl;

    // As a parameter the array is only a pointer, so the caller must provide room for all 128
    // characters.
    tresult getName(String128 name) { return vtbl->getName(this, name); }
};

inline constexpr Uid kIHostApplicationIid = makeUid(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);

} // namespace vst3
