// The generic operations of the family, exercised through the standard normal and gamma
// distributions, which replace neither IntervalProbability nor Quantile.

#include "distrib/distribution.h"

#include <gtest/gtest.h>

#include "digits.h"
#include "throws.h"

#include "distrib/argument_checks.h"
#include "distrib/gamma_distribution.h"
#include "distrib/normal_distribution.h"
#include "support/extended_print.h"

namespace talvane {
namespace {

using testing::ThrowsWithMessage;

using testing::MatchesDigits;

TEST(Distribution, CdfOutsideTheSupport) {
    const NormalDistribution normal(0.0_ext, 1.0_ext);
    EXPECT_EQ(normal.Cdf(-2147483648.0_ext), 0.0_ext);
    EXPECT_EQ(normal.Cdf(2147483648.0_ext), 1.0_ext);
    const GammaDistribution gamma(2.0_ext, 1.0_ext);
    EXPECT_EQ(gamma.Cdf(-1.0_ext), 0.0_ext);
}

TEST(Distribution, IntervalProbability) {
    const NormalDistribution normal(0.0_ext, 1.0_ext);
    EXPECT_EQ(normal.IntervalProbability(1.0_ext, 2147483647.0_ext), 1.0_ext - normal.Cdf(1.0_ext));
    EXPECT_EQ(normal.IntervalProbability(1.0_ext, 5e9_ext), 1.0_ext - normal.Cdf(1.0_ext));
    EXPECT_EQ(normal.IntervalProbability(-2147483647.0_ext, 1.0_ext), normal.Cdf(1.0_ext));
    EXPECT_EQ(normal.IntervalProbability(-1.0_ext, 1.0_ext),
              normal.Cdf(1.0_ext) - normal.Cdf(-1.0_ext));
    EXPECT_EQ(normal.IntervalProbability(1.0_ext, -1.0_ext), 0.0_ext) << "a > b";
}

TEST(Quantile, EndsAndErrors) {
    const NormalDistribution normal(0.0_ext, 1.0_ext);
    EXPECT_EQ(normal.Quantile(0.0_ext), -2147483647.0_ext);
    const ExtendedReal withinTolerance = ExtendedConstant(4e-12L, 0x8cbccc096f5088cc, 0x3fd9);
    EXPECT_EQ(normal.Quantile(withinTolerance), -2147483647.0_ext);
    EXPECT_EQ(normal.Quantile(1.0_ext), 2147483647.0_ext);
    EXPECT_EQ(normal.Quantile(1.0_ext - withinTolerance), 2147483647.0_ext);
    struct Case {
        ExtendedReal p;
        const char* message;
    };
    for (const Case& c :
         {Case{-ExtendedConstant(0.1L, 0xcccccccccccccccd, 0x3ffb), "0"}, Case{1.5_ext, "1"}}) {
        EXPECT_TRUE(ThrowsWithMessage<ArgumentError>([&] { normal.Quantile(c.p); }, c.message));
    }
}

TEST(Quantile, BracketingAndNewton) {
    const NormalDistribution normal(0.0_ext, 1.0_ext);
    // Bracket [-2, 2] kept, five bisections and four Newton steps. The exact quantile is
    // 1.959963984540054; the difference comes from the cumulative probability.
    EXPECT_TRUE(MatchesDigits(normal.Quantile(ExtendedConstant(0.975L, 0xf99999999999999a, 0x3ffe)),
                              "1.959963984543606"));
    // Cdf(0) - 0.5 = 0 sets both ends to 0 at the first pass.
    EXPECT_EQ(normal.Quantile(0.5_ext), 0.0_ext);
    // The bracket moves up once to [2, 16]; the downward search is skipped.
    EXPECT_TRUE(MatchesDigits(normal.Quantile(ExtendedConstant(0.999L, 0xffbe76c8b4395810, 0x3ffe)),
                              "3.090232306169431"));
    // Below the mean the downward search moves the bracket.
    EXPECT_NEAR(
        static_cast<double>(normal.Quantile(ExtendedConstant(0.001L, 0x83126e978d4fdf3b, 0x3ff5))),
        -3.090232306169431, 1e-11);
}

TEST(Quantile, InvertsTheGammaCdf) {
    const ChiSquareDistribution chi(5.0_ext);
    const ExtendedReal x = chi.Quantile(ExtendedConstant(0.95L, 0xf333333333333333, 0x3ffe));
    EXPECT_NEAR(static_cast<double>(chi.Cdf(x)), 0.95, 1e-12);
    EXPECT_NEAR(static_cast<double>(x), 11.0705, 1e-4);
}

TEST(SetParameters, ConstructionReachesTheMostDerivedVersion) {
    // DegreesOfFreedom is set only by the chi-square version, from the shape ν/2.
    const ChiSquareDistribution chi(7.0_ext);
    EXPECT_EQ(chi.DegreesOfFreedom, 7.0_ext);
    EXPECT_EQ(chi.Shape, 3.5_ext);
    EXPECT_EQ(chi.Rate, 0.5_ext);
    EXPECT_EQ(chi.Parameter(1).Value, 3.5_ext);
    EXPECT_EQ(chi.SupportLow, 0.0_ext);
}

TEST(SetParameters, FailureKeepsSupportAndConstants) {
    ChiSquareDistribution chi(5.0_ext);
    chi.SupportLow = -1.0_ext;  // a marker that a completed call would overwrite with 0
    EXPECT_THROW(chi.SetParameters(-1.0_ext, 0.5_ext, 0.0_ext), ArgumentError);
    EXPECT_EQ(chi.Parameter(1).Value, -1.0_ext) << "values are stored before the checks";
    EXPECT_EQ(chi.SupportLow, -1.0_ext);
    EXPECT_EQ(chi.Shape, 2.5_ext);
    EXPECT_EQ(chi.DegreesOfFreedom, 5.0_ext);
    EXPECT_TRUE(MatchesDigits(chi.SamplerC1, "-0.7232797396568168"));

    NormalDistribution normal(1.0_ext, 4.0_ext);
    EXPECT_THROW(normal.SetParameters(0.0_ext, 0.0_ext, 0.0_ext), ArgumentError);
    EXPECT_EQ(normal.Sigma, 2.0_ext);
    EXPECT_TRUE(normal.SetParameters(3.0_ext, 9.0_ext, 0.0_ext));
    EXPECT_EQ(normal.Sigma, 3.0_ext);
    EXPECT_EQ(normal.Mu, 3.0_ext);
}

TEST(Distribution, StandardDeviationIsTheRootOfTheVariance) {
    const GammaDistribution gamma(4.0_ext, 0.5_ext);
    EXPECT_EQ(gamma.StandardDeviation(), 4.0_ext);
    EXPECT_TRUE(gamma.HasMean());
    EXPECT_TRUE(gamma.HasVariance());
}

}  // namespace
}  // namespace talvane

namespace talvane {
namespace {

constexpr ExtendedReal kP99 = ExtendedConstant(0.99L, 0xfd70a3d70a3d70a4, 0x3ffe);

// A probability whose quantile lies beyond the end of the support is refused at once instead
// of widening a bracket that can no longer grow.
TEST(Quantile, BeyondTheSupportIsRefusedNotSearchedForever) {
    EXPECT_TRUE(testing::ThrowsWithMessage<ConvergenceError>(
        [] {
            GammaDistribution(2.0_ext, ExtendedConstant(1e-9L, 0x89705f4136b4a597, 0x3fe1))
                .Quantile(kP99);
        },
        QuantileBeyondSupportMessage));
    EXPECT_TRUE(testing::ThrowsWithMessage<ConvergenceError>(
        [] { NormalDistribution(2147483637.0_ext, 1e6_ext).Quantile(kP99); },
        QuantileBeyondSupportMessage));
    // Within the support the same distributions still give their quantiles.
    EXPECT_NEAR(static_cast<double>(NormalDistribution(2147480000.0_ext, 1e6_ext).Quantile(kP99)),
                2147480000.0 + 2326.3478740408, 1e-3);
}

}  // namespace
}  // namespace talvane
