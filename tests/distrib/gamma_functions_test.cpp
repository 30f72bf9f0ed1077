#include "distrib/gamma_functions.h"

#include <gtest/gtest.h>

#include "digits.h"
#include "throws.h"

#include <limits>

#include "distrib/argument_checks.h"

namespace talvane {
namespace {

using testing::ThrowsWithMessage;

using testing::MatchesDigits;

// Expected values are the doubles nearest to the functions' extended results; the six-term
// approximation differs from the exact ln Γ by up to about 1e-10 relative in Γ, which is why
// ln Γ(0.5) is not exactly ln √π = 0.5723649429247001.
TEST(LnGamma, LanczosValues) {
    struct Case {
        long double x;
        const char* expected;
    };
    const Case cases[] = {
        {0.5L, "0.5723649429209356"},
        {3.0L, "0.6931471805396547"},
        {10.0L, "12.80182748001028"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(MatchesDigits(LnGamma(c.x), c.expected)) << c.x;
}

TEST(LnGamma, AtOneIsNotZero) {
    // ln Γ(1) from the approximation is about -4.5650965646571e-12, not 0. Its last step adds
    // values in [4, 8), so in extended precision only about 1e-18 of it is significant; a
    // higher-precision evaluation gives -4.565096885773002e-12.
    EXPECT_NEAR(static_cast<double>(LnGamma(1.0L)), -4.5650965646571e-12, 1e-18);
}

TEST(IncompleteGamma, SeriesAndContinuedFraction) {
    struct Case {
        long double x, a;
        const char* expected;
    };
    const Case cases[] = {
        {1.0L, 1.0L, "0.6321205588314247"},  // series: x < a + 1
        {2.0L, 0.5L, "0.9544997361032612"},  // continued fraction
        {2.0L, 3.0L, "0.3233235838234326"},
        {5.0L, 3.0L, "0.8753479805143896"},
        // The series stops at its 100-term limit; the exact P(500, 499) is 0.4880969754084128.
        {499.0L, 500.0L, "0.4880917759619600"},
        {0.0L, 0.5L, "0.0"},
        {0.0L, 7.0L, "0.0"},
        {4e-12L, 1.0L, "0.0"},  // within 5e-12 of 0
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(MatchesDigits(IncompleteGamma(c.x, c.a), c.expected))
            << "x=" << c.x << " a=" << c.a;
    }
}

TEST(IncompleteGamma, SuppliedLogGammaGivesTheSameBits) {
    for (long double x : {0.3L, 1.0L, 2.0L, 7.5L, 40.0L}) {
        EXPECT_EQ(IncompleteGamma(x, 0.5L, LnGamma(0.5L)), IncompleteGamma(x, 0.5L));
    }
}

TEST(IncompleteGamma, ArgumentChecks) {
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    struct Case {
        long double x, a;
        const char* message;
    };
    const Case cases[] = {
        {-1.0L, 1.0L, "0"},        {1.0L, 0.0L, "0"}, {1.0L, -2.0L, "0"}, {3000000000.0L, 1.0L, ""},
        {1.0L, 3000000000.0L, ""}, {nan, 1.0L, ""},   {1.0L, nan, ""},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(
            ThrowsWithMessage<EArgumentError>([&] { IncompleteGamma(c.x, c.a); }, c.message))
            << "x=" << c.x << " a=" << c.a;
    }
}

}  // namespace
}  // namespace talvane
