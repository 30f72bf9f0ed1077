#include "distrib/uniform_random.h"

#include "extended/extended_real.h"

namespace talvane {

namespace {
// The generator multiplies by this decimal, not by 1/2147483563.
constexpr ExtendedReal kOutputScale = ExtendedConstant(4.656613e-10L, 0x8000003a88606e1d, 0x3fe0);
}  // namespace

ExtendedReal RandomGenerator::UniformRandom() {
    // Schrage's decomposition of seed * a mod m, within signed 32-bit arithmetic.
    std::int32_t k = seed1_ / 53668;
    seed1_ = 40014 * (seed1_ - k * 53668) - 12211 * k;
    if (seed1_ < 0)
        seed1_ += 2147483563;

    k = seed2_ / 52774;
    seed2_ = 40692 * (seed2_ - k * 52774) - 3791 * k;
    if (seed2_ < 0)
        seed2_ += 2147483399;

    std::int32_t z = seed1_ - seed2_;
    if (z < 1)
        z += 2147483562;
    return static_cast<ExtendedReal>(z) * kOutputScale;
}

}  // namespace talvane
