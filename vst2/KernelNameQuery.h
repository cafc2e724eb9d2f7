#pragma once

// Our own vendor-specific query (effVendorSpecific, index kKernelNameIndex, value
// kKernelNameValue, ptr a buffer of kKernelNameBytes chars): the plug-in writes the name of the
// engine's kernel path that runs ("reference", "generic", "avx2" or "avx512"), zero-terminated,
// and answers 1. Our tool prints it; other hosts never send it.

#include "vst2/VstInterface.h"

#include <cstddef>

inline constexpr VstInt32 kKernelNameIndex = VST_FOURCC('T', 's', 'k', 'n');
inline constexpr VstIntPtr kKernelNameValue = VST_FOURCC('N', 'a', 'm', '1');
inline constexpr std::size_t kKernelNameBytes = 32;
