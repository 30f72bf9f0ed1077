#include "distrib/uniform_random.h"

namespace talvane {

thread_local std::int32_t RandomSeed1 = StartSeed1;
thread_local std::int32_t RandomSeed2 = StartSeed2;

namespace {
// The generator multiplies by this decimal, not by 1/2147483563.
constexpr long double kOutputScale = 4.656613e-10L;
}  // namespace

long double UniformRandom() {
    // Schrage's decomposition of seed * a mod m, within signed 32-bit arithmetic.
    std::int32_t k = RandomSeed1 / 53668;
    RandomSeed1 = 40014 * (RandomSeed1 - k * 53668) - 12211 * k;
    if (RandomSeed1 < 0)
        RandomSeed1 += 2147483563;

    k = RandomSeed2 / 52774;
    RandomSeed2 = 40692 * (RandomSeed2 - k * 52774) - 3791 * k;
    if (RandomSeed2 < 0)
        RandomSeed2 += 2147483399;

    std::int32_t z = RandomSeed1 - RandomSeed2;
    if (z < 1)
        z += 2147483562;
    return static_cast<long double>(z) * kOutputScale;
}

}  // namespace talvane
