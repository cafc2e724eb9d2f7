#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace tessivane::testing {

/// n values uniform in -1..1 from a seeded Mersenne Twister: the same signal on every run.
inline std::vector<float> uniformNoise(std::size_t n, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> x(n);
    for (float& v : x)
        v = uniform(random);
    return x;
}

}  // namespace tessivane::testing
