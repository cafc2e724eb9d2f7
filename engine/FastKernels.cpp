/*
 * Picks the kernel table for a SIMD level from those the per-instruction-set sources define, one
 * namespace each.
 */
#include "engine/FastKernels.h"

namespace tessivane {

namespace simd_generic {
extern const FastKernels kernels;
}
#if defined(TESSIVANE_X86_KERNELS)
namespace simd_avx2 {
extern const FastKernels kernels;
}
namespace simd_avx512 {
extern const FastKernels kernels;
}
#endif

const FastKernels* fastKernels(SimdLevel level) noexcept
{
    // Tested first, so that no table is handed out for a level reported as unsupported.
    if (!simdLevelSupported(level))
        return nullptr;
    switch (level) {
    case SimdLevel::reference: return nullptr;
    case SimdLevel::generic: return &simd_generic::kernels;
#if defined(TESSIVANE_X86_KERNELS)
    case SimdLevel::avx2: return &simd_avx2::kernels;
    case SimdLevel::avx512: return &simd_avx512::kernels;
#else
    case SimdLevel::avx2:
    case SimdLevel::avx512: return nullptr;
#endif
    }
    // Reached only by a value outside the cases above, which all return.
    return nullptr;
}

}  // namespace tessivane
