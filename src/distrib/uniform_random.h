#pragma once
// The one source of randomness: a combined multiplicative congruential generator of two
// components with prime moduli, advanced together and combined by subtraction. Its whole
// state is the two seeds of a generator value; each analysis makes a fresh one from the start
// seeds and hands it to the samplers, so analyses never share a state.

#include <cstdint>

#include "extended/extended_real.h"

namespace talvane {

inline constexpr std::int32_t StartSeed1 = 897183450;   // 0x3579EEDA
inline constexpr std::int32_t StartSeed2 = 1841323562;  // 0x6DC05E2A

class RandomGenerator {
  public:
    // At the start seeds.
    RandomGenerator() = default;
    // At the given seeds: seed1 in 1 .. 2147483562, seed2 in 1 .. 2147483398.
    RandomGenerator(std::int32_t seed1, std::int32_t seed2) : seed1_(seed1), seed2_(seed2) {}

    // Advances both components by one step and returns a value in the open interval (0, 1):
    // at least 4.656613e-10, at most 0.9999999872095506.
    ExtendedReal UniformRandom();

    // The generator as `steps` calls of UniformRandom would leave it: each component's seed
    // times its multiplier to the power `steps`, modulo the component's modulus.
    RandomGenerator JumpedAhead(std::uint64_t steps) const;

    std::int32_t Seed1() const { return seed1_; }
    std::int32_t Seed2() const { return seed2_; }

  private:
    std::int32_t seed1_ = StartSeed1;
    std::int32_t seed2_ = StartSeed2;
};

}  // namespace talvane
