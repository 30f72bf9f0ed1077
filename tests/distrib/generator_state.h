#pragma once
// Helpers for tests that follow a generator's state.

#include <cstdint>

#include "distrib/uniform_random.h"

namespace talvane::testing {

struct Seeds {
    std::int32_t s1, s2;
    bool operator==(const Seeds&) const = default;
};

inline Seeds SeedsOf(const RandomGenerator& generator) {
    return {generator.Seed1(), generator.Seed2()};
}

// The seeds after `draws` uniforms from the start seeds.
inline Seeds SeedsAfter(int draws) {
    RandomGenerator generator;
    for (int i = 0; i < draws; ++i)
        generator.UniformRandom();
    return SeedsOf(generator);
}

}  // namespace talvane::testing
