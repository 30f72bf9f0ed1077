#pragma once
// Helpers for tests that follow the uniform generator's state.

#include <cstdint>

#include "distrib/uniform_random.h"

namespace talvane::testing {

inline void ResetSeeds() {
    RandomSeed1 = StartSeed1;
    RandomSeed2 = StartSeed2;
}

struct Seeds {
    std::int32_t s1, s2;
    bool operator==(const Seeds&) const = default;
};

inline Seeds CurrentSeeds() {
    return {RandomSeed1, RandomSeed2};
}

// The seeds after `draws` uniforms from the start-up seeds (leaves the generator there).
inline Seeds SeedsAfter(int draws) {
    ResetSeeds();
    for (int i = 0; i < draws; ++i)
        UniformRandom();
    return CurrentSeeds();
}

}  // namespace talvane::testing
