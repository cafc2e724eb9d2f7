#pragma once

// IBStream: the host's byte stream that state is saved to and loaded from.
//
// Hosts differ (see vst3/StateStream.h): a read may deliver fewer bytes than asked and still
// answer kResultOk, the stream may start at a position other than 0, and seeking from the end
// is wrong in one host.

#include "vst3/Vst3Base.h"

namespace vst3 {

struct IBStream;

enum IBStreamSeekMode : int32 {
    kIBSeekSet = 0,
    kIBSeekCur = 1,
    kIBSeekEnd = 2,
};

struct IBStreamVtbl {
    FUnknownVtbl unknown;
    // `numBytesRead` / `numBytesWritten` may be null.
    tresult (*read)(IBStream* self, void* buffer, int32 numBytes, int32* numBytesRead);
    tresult (*write)(IBStream* self, void* buffer, int32 numBytes, int32* numBytesWritten);
    tresult (*seek)(IBStream* self, int64 pos, int32 mode, int64* result);
    tresult (*tell)(IBStream* self, int64* pos);
};
static_assert(offsetof(IBStreamVtbl, read) == 3 * sizeof(void*));
static_assert(offsetof(IBStreamVtbl, write) == 4 * sizeof(void*));
static_assert(offsetof(IBStreamVtbl, seek) == 5 * sizeof(void*));
static_assert(offsetof(IBStreamVtbl, tell) == 6 * sizeof(void*));
static_assert(sizeof(IBStreamVtbl) == 7 * sizeof(void*));

struct IBStream {
    const IBStreamVtbl* vtbl;

    tresult read(void* buffer, int32 numBytes, int32* numBytesRead)
    {
        return vtbl->read(this, buffer, numBytes, numBytesRead);
    }
    tresult write(void* buffer, int32 numBytes, int32* numBytesWritten)
    {
        return vtbl->write(this, buffer, numBytes, numBytesWritten);
    }
    tresult seek(int64 pos, int32 mode, int64* result) { return vtbl->seek(this, pos, mode, result); }
    tresult tell(int64* pos) { return vtbl->tell(this, pos); }
};

inline constexpr Uid kIBStreamIid = makeUid(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);

} // namespace vst3
