// The block kernels for AVX-512 (compiled with -mavx512f -mavx512dq -mavx512vl -mavx512bw; run
// only where the processor has them).
#if defined(__x86_64__)
#define TESSIVANE_SIMD_WIDTH 8
#define TESSIVANE_SIMD_NAMESPACE simd_avx512
#include "engine/kernels/EngineRun.h"
#endif
