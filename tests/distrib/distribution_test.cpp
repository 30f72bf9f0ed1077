// The generic operations of the family, exercised through the standard normal and gamma
// distributions, which replace neither IntervalProbability nor Quantile.

#include "distrib/distribution.h"

#include <gtest/gtest.h>

#include "digits.h"
#include "throws.h"

#include "distrib/argument_checks.h"
#include "distrib/gamma_distribution.h"
#include "distrib/normal_distribution.h"

namespace talvane {
namespace {

using testing::ThrowsWithMessage;

using testing::MatchesDigits;

TEST(Distribution, CdfOutsideTheSupport) {
    const tNormal_distribution normal(0.0L, 1.0L);
    EXPECT_EQ(normal.Cdf(-2147483648.0L), 0.0L);
    EXPECT_EQ(normal.Cdf(2147483648.0L), 1.0L);
    const tGamma_distribution gamma(2.0L, 1.0L);
    EXPECT_EQ(gamma.Cdf(-1.0L), 0.0L);
}

TEST(Distribution, IntervalProbability) {
    const tNormal_distribution normal(0.0L, 1.0L);
    EXPECT_EQ(normal.IntervalProbability(1.0L, 2147483647.0L), 1.0L - normal.Cdf(1.0L));
    EXPECT_EQ(normal.IntervalProbability(1.0L, 5e9L), 1.0L - normal.Cdf(1.0L));
    EXPECT_EQ(normal.IntervalProbability(-2147483647.0L, 1.0L), normal.Cdf(1.0L));
    EXPECT_EQ(normal.IntervalProbability(-1.0L, 1.0L), normal.Cdf(1.0L) - normal.Cdf(-1.0L));
    EXPECT_EQ(normal.IntervalProbability(1.0L, -1.0L), 0.0L) << "a > b";
}

TEST(Quantile, EndsAndErrors) {
    const tNormal_distribution normal(0.0L, 1.0L);
    EXPECT_EQ(normal.Quantile(0.0L), -2147483647.0L);
    EXPECT_EQ(normal.Quantile(4e-12L), -2147483647.0L);
    EXPECT_EQ(normal.Quantile(1.0L), 2147483647.0L);
    EXPECT_EQ(normal.Quantile(1.0L - 4e-12L), 2147483647.0L);
    struct Case {
        long double p;
        const char* message;
    };
    for (const Case& c : {Case{-0.1L, "0"}, Case{1.5L, "1"}}) {
        EXPECT_TRUE(ThrowsWithMessage<EArgumentError>([&] { normal.Quantile(c.p); }, c.message));
    }
}

TEST(Quantile, BracketingAndNewton) {
    const tNormal_distribution normal(0.0L, 1.0L);
    // Bracket [-2, 2] kept, five bisections and four Newton steps. The exact quantile is
    // 1.959963984540054; the difference comes from the cumulative probability.
    EXPECT_TRUE(MatchesDigits(normal.Quantile(0.975L), "1.959963984543606"));
    // Cdf(0) - 0.5 = 0 sets both ends to 0 at the first pass.
    EXPECT_EQ(normal.Quantile(0.5L), 0.0L);
    // The bracket moves up once to [2, 16]; the downward search is skipped.
    EXPECT_TRUE(MatchesDigits(normal.Quantile(0.999L), "3.090232306169431"));
    // Below the mean the downward search moves the bracket.
    EXPECT_NEAR(static_cast<double>(normal.Quantile(0.001L)), -3.090232306169431, 1e-11);
}

TEST(Quantile, InvertsTheGammaCdf) {
    const tChi_square_distribution chi(5.0L);
    const long double x = chi.Quantile(0.95L);
    EXPECT_NEAR(static_cast<double>(chi.Cdf(x)), 0.95, 1e-12);
    EXPECT_NEAR(static_cast<double>(x), 11.0705, 1e-4);
}

TEST(SetParameters, ConstructionReachesTheMostDerivedVersion) {
    // DegreesOfFreedom is set only by the chi-square version, from the shape ν/2.
    const tChi_square_distribution chi(7.0L);
    EXPECT_EQ(chi.DegreesOfFreedom, 7.0L);
    EXPECT_EQ(chi.Shape, 3.5L);
    EXPECT_EQ(chi.Rate, 0.5L);
    EXPECT_EQ(chi.Parameter(1).Value, 3.5L);
    EXPECT_EQ(chi.SupportLow, 0.0L);
}

TEST(SetParameters, FailureKeepsSupportAndConstants) {
    tChi_square_distribution chi(5.0L);
    chi.SupportLow = -1.0L;  // a marker that a completed call would overwrite with 0
    EXPECT_THROW(chi.SetParameters(-1.0L, 0.5L, 0.0L), EArgumentError);
    EXPECT_EQ(chi.Parameter(1).Value, -1.0L) << "values are stored before the checks";
    EXPECT_EQ(chi.SupportLow, -1.0L);
    EXPECT_EQ(chi.Shape, 2.5L);
    EXPECT_EQ(chi.DegreesOfFreedom, 5.0L);
    EXPECT_TRUE(MatchesDigits(chi.SamplerC1, "-0.7232797396568168"));

    tNormal_distribution normal(1.0L, 4.0L);
    EXPECT_THROW(normal.SetParameters(0.0L, 0.0L, 0.0L), EArgumentError);
    EXPECT_EQ(normal.Sigma, 2.0L);
    EXPECT_TRUE(normal.SetParameters(3.0L, 9.0L, 0.0L));
    EXPECT_EQ(normal.Sigma, 3.0L);
    EXPECT_EQ(normal.Mu, 3.0L);
}

TEST(Distribution, StandardDeviationIsTheRootOfTheVariance) {
    const tGamma_distribution gamma(4.0L, 0.5L);
    EXPECT_EQ(gamma.StandardDeviation(), 4.0L);
    EXPECT_TRUE(gamma.HasMean());
    EXPECT_TRUE(gamma.HasVariance());
}

}  // namespace
}  // namespace talvane

namespace talvane {
namespace {

// A probability whose quantile lies beyond the end of the support is refused at once instead
// of widening a bracket that can no longer grow.
TEST(Quantile, BeyondTheSupportIsRefusedNotSearchedForever) {
    EXPECT_TRUE(testing::ThrowsWithMessage<EConvergenceError>(
        [] { tGamma_distribution(2.0L, 1e-9L).Quantile(0.99L); }, QuantileBeyondSupportMessage));
    EXPECT_TRUE(testing::ThrowsWithMessage<EConvergenceError>(
        [] { tNormal_distribution(2147483637.0L, 1e6L).Quantile(0.99L); },
        QuantileBeyondSupportMessage));
    // Within the support the same distributions still give their quantiles.
    EXPECT_NEAR(static_cast<double>(tNormal_distribution(2147480000.0L, 1e6L).Quantile(0.99L)),
                2147480000.0 + 2326.3478740408, 1e-3);
}

}  // namespace
}  // namespace talvane
