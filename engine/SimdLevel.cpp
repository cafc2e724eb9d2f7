#include "engine/SimdLevel.h"

namespace tessivane {

namespace {

bool processorHas(SimdLevel level) noexcept
{
#if defined(__x86_64__) && defined(TESSIVANE_X86_KERNELS)
    // The compiler's run-time check also asks the system whether it saves the wide registers.
    __builtin_cpu_init();
    switch (level) {
    case SimdLevel::generic: return true;
    case SimdLevel::avx2: return __builtin_cpu_supports("avx2");
    case SimdLevel::avx512:
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq")
            && __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw");
    }
    return false;
#else
    return level == SimdLevel::generic;
#endif
}

}  // namespace

bool simdLevelSupported(SimdLevel level) noexcept
{
    return processorHas(level);
}

SimdLevel bestSimdLevel() noexcept
{
    static const SimdLevel best = simdLevelSupported(SimdLevel::avx512) ? SimdLevel::avx512
                                : simdLevelSupported(SimdLevel::avx2)   ? SimdLevel::avx2
                                                                        : SimdLevel::generic;
    return best;
}

const char* simdLevelName(SimdLevel level) noexcept
{
    switch (level) {
    case SimdLevel::generic: return "generic";
    case SimdLevel::avx2: return "avx2";
    case SimdLevel::avx512: return "avx512";
    }
    return "unknown";
}

}  // namespace tessivane
