#include "engine/SimdLevel.h"

#include <cstdlib>
#include <cstring>

namespace tessivane {

namespace {

bool processorHas(SimdLevel level) noexcept
{
    if (level == SimdLevel::reference || level == SimdLevel::generic)
        return true;
#if defined(__x86_64__) && defined(TESSIVANE_X86_KERNELS)
    // The compiler's run-time check also asks the system whether it saves the wide registers.
    __builtin_cpu_init();
    switch (level) {
    case SimdLevel::avx2: return __builtin_cpu_supports("avx2");
    case SimdLevel::avx512:
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq")
            && __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw");
    default: return false;
    }
#else
    return false;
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

SimdLevel simdLevelNamed(const char* name) noexcept
{
    if (name)
        for (SimdLevel level : allSimdLevels)
            if (std::strcmp(name, simdLevelName(level)) == 0 && simdLevelSupported(level))
                return level;
    return bestSimdLevel();
}

SimdLevel startingSimdLevel() noexcept
{
    // The user's choice of a path to fall back to, taken once so that every instance runs the same.
    static const SimdLevel starting = simdLevelNamed(std::getenv("TESSIVANE_SIMD"));
    return starting;
}

const char* simdLevelName(SimdLevel level) noexcept
{
    switch (level) {
    case SimdLevel::reference: return "reference";
    case SimdLevel::generic: return "generic";
    case SimdLevel::avx2: return "avx2";
    case SimdLevel::avx512: return "avx512";
    }
    return "unknown";
}

}  // namespace tessivane
