// The block kernels for AVX2 (compiled with -mavx2; run only where the processor has it).
#if defined(__x86_64__)
#define TESSIVANE_SIMD_WIDTH 4
#define TESSIVANE_SIMD_NAMESPACE simd_avx2
#include "engine/kernels/EngineRun.h"
#endif
