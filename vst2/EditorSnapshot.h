#pragma once

// Our own vendor-specific request (effVendorSpecific, index kEditorSnapshotIndex, value
// kEditorSnapshotValue, ptr an EditorSnapshotImage): the plug-in draws its whole editor panel
// into the caller's pixels, without a window, and answers 1 when it did. Our tool uses it to
// make pictures of the editor; other hosts never send it.

#include "vst2/VstInterface.h"

#include <cstdint>

inline constexpr VstInt32 kEditorSnapshotIndex = VST_FOURCC('T', 's', 'n', 'p');
inline constexpr VstIntPtr kEditorSnapshotValue = VST_FOURCC('P', 'i', 'x', '1');

struct EditorSnapshotImage {
    VstInt32 size;           // sizeof(EditorSnapshotImage), checked by the plug-in
    VstInt32 width;          // pixels; the panel is drawn from the top-left corner and clipped
    VstInt32 height;
    VstInt32 stride;         // pixels from one row to the next, at least width
    std::uint32_t* pixels;   // 0x00RRGGBB, rows top to bottom
};
