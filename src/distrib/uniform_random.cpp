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

namespace {

// seed × multiplier^steps mod modulus; every product is below 2^62.
std::int32_t Jumped(std::int32_t seed, std::uint64_t multiplier, std::uint64_t modulus,
                    std::uint64_t steps) {
    std::uint64_t result = static_cast<std::uint64_t>(seed);
    std::uint64_t power = multiplier;
    for (; steps != 0; steps >>= 1) {
        if ((steps & 1) != 0)
            result = result * power % modulus;
        power = power * power % modulus;
    }
    return static_cast<std::int32_t>(result);
}

}  // namespace

RandomGenerator RandomGenerator::JumpedAhead(std::uint64_t steps) const {
    return RandomGenerator(Jumped(seed1_, 40014, 2147483563, steps),
                           Jumped(seed2_, 40692, 2147483399, steps));
}

}  // namespace talvane
