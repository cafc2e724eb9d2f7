// The block kernels for the build's base target: SSE2 on x86-64, NEON on aarch64.
#define TESSIVANE_SIMD_WIDTH 2
#define TESSIVANE_SIMD_NAMESPACE simd_generic
#include "engine/kernels/EngineRun.h"
