/*
 * Tests NormalDistribution: its fixed constants and density at zero, the cumulative probability at
 * chosen points, the sample sequence drawn from start-up seeds, scaling by mean and variance, and
 * the ArgumentError messages. The sampling tests compare generator seeds after each draw with
 * SeedsAfter, so they fix how many uniforms each sample uses as well as its value.
 */
#include "distrib/normal_distribution.h"

#include <gtest/gtest.h>

#include "digits.h"
#include "throws.h"

#include "distrib/argument_checks.h"
#include "generator_state.h"
#include "support/extended_print.h"

namespace talvane {
namespace {

using testing::ThrowsWithMessage;

using testing::MatchesDigits;

using testing::SeedsAfter;
using testing::SeedsOf;

TEST(NormalDistribution, Constants) {
    const NormalDistribution normal(0.0_ext, 1.0_ext);
    EXPECT_TRUE(MatchesDigits(normal.RatioBound, "0.8577638849607068"));
    EXPECT_EQ(normal.Sigma, 1.0_ext);
    EXPECT_EQ(normal.ParameterCount, 2);
    // The support is the finite range of ±2147483647, not an unbounded interval.
    EXPECT_EQ(normal.SupportLow, -2147483647.0_ext);
    EXPECT_EQ(normal.SupportHigh, 2147483647.0_ext);
    // At zero the standard density is 1/sqrt(2π), about 0.3989.
    EXPECT_TRUE(MatchesDigits(normal.Density(0.0_ext), "0.3989422804014327"));
}

// The cumulative probability through P(1/2, z²/2). The values differ from the exact normal
// probabilities by up to about 2e-12, the error of the log-gamma approximation.
TEST(NormalDistribution, Cdf) {
    const NormalDistribution normal(0.0_ext, 1.0_ext);
    struct Case {
        ExtendedReal x;
        const char* expected;
    };
    const Case cases[] = {
        {0.0_ext, "0.5"},
        {ExtendedConstant(1.959963984540054L, 0xfae0198f77fc1e38, 0x3fff), "0.9749999999997924"},
        {-ExtendedConstant(1.959963984540054L, 0xfae0198f77fc1e38, 0x3fff), "0.0250000000002076"},
        {1.0_ext, "0.8413447460697961"},
        {2147483648.0_ext, "1.0"},
        {-2147483648.0_ext, "0.0"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(MatchesDigits(normal.Cdf(c.x), c.expected)) << c.x;
    // Cdf at the mean must be exact for non-standard parameters too, here mean 3 and variance 2.
    EXPECT_EQ(NormalDistribution(3.0_ext, 2.0_ext).Cdf(3.0_ext), 0.5_ext)
        << "Cdf(Mu) is exactly 0.5";
}

TEST(NormalDistribution, CdfOfAnExtremeStatisticHasAnEmptyMessage) {
    const NormalDistribution normal(0.0_ext, 1.0_ext);
    // The test checks only the type and the empty message text, not which code the check used.
    EXPECT_TRUE(ThrowsWithMessage<ArgumentError>([&] { normal.Cdf(70000.0_ext); }, ""));
}

TEST(NormalDistribution, SamplesFromStartSeeds) {
    RandomGenerator generator;
    const NormalDistribution normal(0.0_ext, 1.0_ext);
    // One trial (first squeeze), four trials, one trial: twelve uniforms in all.
    struct Row {
        const char* value;
        int uniformsSoFar;
    };
    const Row rows[] = {
        {"-1.067434031253742", 2}, {"-1.147917739916808", 10}, {"-1.037689780103698", 12}};
    // drawn keeps the last row's uniform count, so the final check confirms the rows total twelve
    // uniforms.
    int drawn = 0;
    generator = RandomGenerator();
    for (const Row& row : rows) {
        const ExtendedReal value = normal.Sample(generator);
        const auto after = SeedsOf(generator);
        EXPECT_TRUE(MatchesDigits(value, row.value));
        // The counts 2, 10 and 12 show each trial uses two uniforms: one trial, then four trials
        // (8 uniforms), then one.
        EXPECT_EQ(after, SeedsAfter(row.uniformsSoFar)) << "uniforms after " << row.value;
        drawn = row.uniformsSoFar;
    }
    EXPECT_EQ(drawn, 12);
}

TEST(NormalDistribution, MeanAndVarianceScaleTheVariate) {
    RandomGenerator generator;
    const ExtendedReal standard = NormalDistribution(0.0_ext, 1.0_ext).Sample(generator);
    // Both samples start from the same start-up seeds, so they use the same uniforms.
    generator = RandomGenerator();
    // Variance 4 gives sigma 2, so the expected sample is 2·z + 10, and the test requires exact
    // equality with it.
    EXPECT_EQ(NormalDistribution(10.0_ext, 4.0_ext).Sample(generator),
              2.0_ext * standard + 10.0_ext);
}

TEST(NormalDistribution, ConstructionErrors) {
    struct Case {
        ExtendedReal mean, variance;
        const char* message;
    };
    // The message is the bound that was broken: a variance of 0 or below reports "0", and too
    // large a variance or mean reports the limit with its sign.
    const Case cases[] = {
        {0.0_ext, 0.0_ext, "0"},
        {0.0_ext, -1.0_ext, "0"},
        {0.0_ext, 2147483647.0_ext, "2147483647"},
        {2147483647.0_ext, 1.0_ext, "2147483647"},
        {-2147483647.0_ext, 1.0_ext, "-2147483647"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(ThrowsWithMessage<ArgumentError>(
            [&] { NormalDistribution normal(c.mean, c.variance); }, c.message));
    }
}

}  // namespace
}  // namespace talvane
