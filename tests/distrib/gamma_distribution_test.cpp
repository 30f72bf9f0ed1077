#include "distrib/gamma_distribution.h"
#include "distrib/ln_exp.h"

#include <gtest/gtest.h>

#include "digits.h"
#include "throws.h"

#include <cmath>

#include "distrib/argument_checks.h"
#include "distrib/gamma_functions.h"
#include "distrib/numeric_helpers.h"
#include "generator_state.h"
#include "support/extended_print.h"

namespace talvane {
namespace {

using testing::ThrowsWithMessage;

using testing::MatchesDigits;

using testing::SeedsAfter;
using testing::SeedsOf;

TEST(ChiSquare, FiveDegreesOfFreedom) {
    const ChiSquareDistribution chi(5.0_ext);
    EXPECT_EQ(chi.Shape, 2.5_ext);
    EXPECT_EQ(chi.Rate, 0.5_ext);
    EXPECT_TRUE(MatchesDigits(chi.SamplerC1, "-0.7232797396568168"));
    EXPECT_TRUE(MatchesDigits(chi.SamplerC2, "1.525880324033386"));
    EXPECT_EQ(chi.Mean(), 5.0_ext);
    EXPECT_EQ(chi.Variance(), 10.0_ext);
    EXPECT_EQ(chi.DegreesOfFreedom, 5.0_ext);
}

// Variates from the start-up seeds, with the uniforms each leaves drawn (two a trial, one for
// the exponential branch).
TEST(ChiSquare, SamplesFromStartSeeds) {
    RandomGenerator generator;
    struct Row {
        ExtendedReal nu;
        const char* value;
        int uniformsSoFar;
    };
    const Row rows[] = {
        {5.0_ext, "1.738953009334783", 2},   // one trial
        {5.0_ext, "2.171701630738789", 10},  // four trials
        {5.0_ext, "2.293660772796241", 12},  // one trial
    };
    const ChiSquareDistribution chi5(5.0_ext);
    generator = RandomGenerator();
    for (const Row& row : rows) {
        EXPECT_TRUE(MatchesDigits(chi5.Sample(generator), row.value));
        const auto after = SeedsOf(generator);
        EXPECT_EQ(after, SeedsAfter(row.uniformsSoFar));
    }

    // ν = 2: a = 1, the exponential branch: -2 ln(0.5218831019230361).
    generator = RandomGenerator();
    EXPECT_TRUE(
        MatchesDigits(ChiSquareDistribution(2.0_ext).Sample(generator), "1.300623317709159"));
    EXPECT_EQ(SeedsOf(generator), SeedsAfter(1));

    // ν = 1: a = 0.5, the small-shape branch.
    const ChiSquareDistribution chi1(1.0_ext);
    EXPECT_TRUE(MatchesDigits(chi1.SamplerC1, "1.183939720585721"));
    EXPECT_EQ(chi1.SamplerC2, 2.0_ext);
    generator = RandomGenerator();
    EXPECT_TRUE(MatchesDigits(chi1.Sample(generator), "0.7635467766272930"));
}

TEST(GammaDistribution, RateDividesTheVariate) {
    RandomGenerator generator;
    const ExtendedReal unitRate = GammaDistribution(3.0_ext, 1.0_ext).Sample(generator);
    generator = RandomGenerator();
    EXPECT_EQ(GammaDistribution(3.0_ext, 4.0_ext).Sample(generator), unitRate / 4.0_ext);
}

TEST(GammaDistribution, Cdf) {
    const ChiSquareDistribution chi5(5.0_ext);
    EXPECT_TRUE(MatchesDigits(chi5.Cdf(ExtendedConstant(11.0705L, 0xb120c49ba5e353f8, 0x4002)),
                              "0.9500000445711082"));
    EXPECT_EQ(chi5.Cdf(0.0_ext), 0.0_ext);
    EXPECT_EQ(chi5.Cdf(3e9_ext), 1.0_ext);

    // a = 600 takes the Wilson–Hilferty approximation.
    const GammaDistribution large(600.0_ext, 1.0_ext);
    EXPECT_TRUE(MatchesDigits(large.Cdf(600.0_ext), "0.5054287492444356"));
    EXPECT_TRUE(MatchesDigits(large.Cdf(700.0_ext), "0.9999495060966841"));
    // This value and the next were first worked out at higher precision than 80-bit arithmetic
    // allows (7.824790697054528e-6 and 0.5059407175782756); in extended precision they come out
    // as about 7.824790697054515e-6 and 0.50594071757827544, so they are held to 1e-14 relative.
    EXPECT_NEAR(static_cast<double>(large.Cdf(500.0_ext)), 7.824790697054528e-6,
                7.824790697054528e-6 * 1e-14);
    // a = 500 still uses the incomplete gamma function, whose series stops at its 100-term
    // limit (the exact P(500, 500) is 0.5059471461707469).
    EXPECT_NEAR(static_cast<double>(GammaDistribution(500.0_ext, 1.0_ext).Cdf(500.0_ext)),
                0.5059407175782756, 0.5059407175782756 * 1e-14);
}

TEST(GammaDistribution, CdfBeyondTheIncompleteGammaRange) {
    // λx = 4e9
    EXPECT_TRUE(ThrowsWithMessage<ArgumentError>(
        [] { GammaDistribution(2.0_ext, 2.0_ext).Cdf(2000000000.0_ext); }, ""));
}

TEST(GammaDistribution, SupportAndDensityAtZero) {
    const GammaDistribution small(0.5_ext, 1.0_ext);
    EXPECT_FALSE(small.InSupport(0.0_ext));
    EXPECT_EQ(small.Density(0.0_ext), 0.0_ext);
    EXPECT_EQ(small.Cdf(0.0_ext), 0.0_ext);
    EXPECT_TRUE(GammaDistribution(1.0_ext, 3.0_ext).InSupport(0.0_ext));
    EXPECT_EQ(GammaDistribution(1.0_ext, 3.0_ext).Density(0.0_ext), 3.0_ext);
    EXPECT_EQ(GammaDistribution(2.0_ext, 3.0_ext).Density(0.0_ext), 0.0_ext);
    // The exponential density elsewhere: λ e^(-λx).
    // λ e^(-λx), with the density constant's ln Γ(1) of about -4.6e-12 in it.
    EXPECT_EQ(GammaDistribution(1.0_ext, 3.0_ext).Density(0.5_ext),
              exp(0.0_ext * ln(0.5_ext) + (ln(3.0_ext) - LnGamma(1.0_ext)) - 1.5_ext));
}

TEST(GammaDistribution, ConstructionErrors) {
    struct Case {
        ExtendedReal shape, rate;
        const char* message;
    };
    const Case cases[] = {
        {0.0_ext, 1.0_ext, "0"},
        {-1.0_ext, 1.0_ext, "0"},
        {1.0_ext, 0.0_ext, "0"},
        {2147483647.0_ext, 1.0_ext, "2147483647"},
        {1.0_ext, 2147483647.0_ext, "2147483647"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(ThrowsWithMessage<ArgumentError>(
            [&] { GammaDistribution gamma(c.shape, c.rate); }, c.message));
    }
    for (const Case& c : {Case{0.0_ext, 0, "0"}, Case{4294967294.0_ext, 0, "2147483647"}}) {
        EXPECT_TRUE(ThrowsWithMessage<ArgumentError>(
            [&] { ChiSquareDistribution chi(c.shape); }, c.message));
    }
}

TEST(GammaDistribution, SettingShapeOneKeepsTheSamplerConstants) {
    GammaDistribution gamma(2.5_ext, 0.5_ext);
    const ExtendedReal c1 = gamma.SamplerC1;
    gamma.SetParameters(1.0_ext, 0.5_ext, 0.0_ext);
    EXPECT_EQ(gamma.SamplerC1, c1);
    EXPECT_EQ(GammaDistribution(1.0_ext, 1.0_ext).SamplerC1, 0.0_ext);
}

}  // namespace
}  // namespace talvane
