#pragma once
// The one source of randomness: a combined multiplicative congruential generator of two
// components with prime moduli, advanced together and combined by subtraction. Its whole
// state is the two seeds, which the analysis resets before every run.

#include <cstdint>

namespace talvane {

inline constexpr std::int32_t StartSeed1 = 897183450;   // 0x3579EEDA
inline constexpr std::int32_t StartSeed2 = 1841323562;  // 0x6DC05E2A

// The generator's state. Between calls RandomSeed1 lies in 1 .. 2147483562 and RandomSeed2
// in 1 .. 2147483398. Each thread has its own pair, so analyses on different threads do not
// disturb each other; within a thread they behave as plain globals.
extern thread_local std::int32_t RandomSeed1;
extern thread_local std::int32_t RandomSeed2;

// Advances both components by one step and returns a value in the open interval (0, 1):
// at least 4.656613e-10, at most 0.9999999872095506.
long double UniformRandom();

}  // namespace talvane
