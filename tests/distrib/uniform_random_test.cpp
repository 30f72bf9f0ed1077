#include "distrib/uniform_random.h"

#include <gtest/gtest.h>

#include "digits.h"

#include <cstdint>

#include "generator_state.h"
#include "support/extended_print.h"

namespace talvane {
namespace {

using testing::MatchesDigits;

// The first five draws from the start-up seeds. The seeds follow from 40014·s mod 2147483563
// and 40692·s mod 2147483399; z is their difference, with 2147483562 added when it is below 1
// (call 3 takes that wrap: -1899038197 + 2147483562); the result is z · 4.656613e-10 in
// extended precision, shown as the nearest double.
struct DrawRow {
    std::int32_t seed1, seed2, z;
    const char* result;
};
const DrawRow kFirstDraws[] = {
    {415845629, 1442593794, 1120735397, "0.5218831019230361"},
    {944352682, 567953783, 376398899, "0.1752744006269087"},
    {207443000, 2106481197, 248445365, "0.1156913916448745"},
    {600231005, 132997239, 467233766, "0.2175726828794558"},
    {187265478, 265483908, 2069265132, "0.9635766914117916"},
};

TEST(UniformRandom, FirstFiveDrawsFromStartSeeds) {
    RandomGenerator generator;
    for (const DrawRow& row : kFirstDraws) {
        const ExtendedReal u = generator.UniformRandom();
        EXPECT_EQ(generator.Seed1(), row.seed1);
        EXPECT_EQ(generator.Seed2(), row.seed2);
        EXPECT_EQ(u, static_cast<ExtendedReal>(row.z) *
                         ExtendedConstant(4.656613e-10L, 0x8000003a88606e1d, 0x3fe0));
        EXPECT_TRUE(MatchesDigits(u, row.result));
    }
}

// The seed whose next step is `target`: target · a^(m-2) mod m, a^(m-2) being a's inverse
// modulo the prime m. Computed here in 64-bit arithmetic, independently of Schrage's method.
std::int32_t PreviousSeed(std::int64_t target, std::int64_t a, std::int64_t m) {
    std::int64_t inverse = 1, base = a % m;
    for (std::int64_t e = m - 2; e > 0; e >>= 1) {
        if (e & 1)
            inverse = inverse * base % m;
        base = base * base % m;
    }
    return static_cast<std::int32_t>(target * inverse % m);
}

TEST(UniformRandom, ExtremesOfTheCombination) {
    struct Case {
        std::int32_t next1, next2;
        const char* expected;
    };
    // Equal seeds give z = 0, taken as 2147483562: the largest value. z = 1 gives the
    // smallest, the scale itself.
    const Case cases[] = {
        {1000, 1000, "0.9999999872095506"},
        {1001, 1000, "4.656613e-10"},
    };
    for (const Case& c : cases) {
        RandomGenerator generator(PreviousSeed(c.next1, 40014, 2147483563),
                                  PreviousSeed(c.next2, 40692, 2147483399));
        const ExtendedReal u = generator.UniformRandom();
        EXPECT_EQ(generator.Seed1(), c.next1);
        EXPECT_EQ(generator.Seed2(), c.next2);
        EXPECT_TRUE(MatchesDigits(u, c.expected));
    }
}

TEST(UniformRandom, StaysInsideTheOpenIntervalAndRepeats) {
    RandomGenerator generator;
    ExtendedReal first[1000];
    for (ExtendedReal& u : first) {
        u = generator.UniformRandom();
        ASSERT_GT(u, 0.0_ext);
        ASSERT_LT(u, 1.0_ext);
    }
    generator = RandomGenerator();
    for (ExtendedReal u : first)
        ASSERT_EQ(generator.UniformRandom(), u);
}

// A jump of k steps leaves the generator where k draws leave it, from any seeds; jumps add up;
// and a jump by a component's period (its modulus less 1, Fermat) leaves that component as it
// was.
TEST(UniformRandom, JumpAheadIsThatManyDraws) {
    for (const RandomGenerator start : {RandomGenerator(), RandomGenerator(1, 1),
                                        RandomGenerator(2147483562, 2147483398)}) {
        RandomGenerator stepped = start;
        for (std::uint64_t k = 0; k <= 3000; ++k) {
            const RandomGenerator jumped = start.JumpedAhead(k);
            ASSERT_EQ(jumped.Seed1(), stepped.Seed1()) << k;
            ASSERT_EQ(jumped.Seed2(), stepped.Seed2()) << k;
            stepped.UniformRandom();
        }
    }
    const RandomGenerator start;
    const std::uint64_t far = std::uint64_t{1} << 40;
    const RandomGenerator once = start.JumpedAhead(3 * far + 17);
    const RandomGenerator inSteps = start.JumpedAhead(far).JumpedAhead(2 * far).JumpedAhead(17);
    EXPECT_EQ(once.Seed1(), inSteps.Seed1());
    EXPECT_EQ(once.Seed2(), inSteps.Seed2());
    EXPECT_EQ(start.JumpedAhead(2147483562).Seed1(), start.Seed1());
    EXPECT_EQ(start.JumpedAhead(2147483398).Seed2(), start.Seed2());
    EXPECT_NE(start.JumpedAhead(2147483562).Seed2(), start.Seed2());
}

}  // namespace
}  // namespace talvane
