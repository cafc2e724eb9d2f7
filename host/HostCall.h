#pragma once

#include "vst2/VstInterface.h"

#include <string>

namespace tessivane {

// One call of the plug-in into the host callback, as recorded by `HostedEffect`.
struct HostCall {
    VstInt32 opcode = 0;
    VstInt32 index = 0;
    VstIntPtr value = 0;
    float opt = 0.0f;
    bool withEffect = false; // false when the plug-in passed a null AEffect
    std::string text;        // the query text of audioMasterCanDo, else empty
};

} // namespace tessivane
