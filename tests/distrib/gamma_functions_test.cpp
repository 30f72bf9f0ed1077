#include "distrib/gamma_functions.h"

#include <gtest/gtest.h>

#include "digits.h"
#include "throws.h"

#include <limits>

#include "distrib/argument_checks.h"
#include "support/extended_print.h"

namespace talvane {
namespace {

using testing::ThrowsWithMessage;

using testing::MatchesDigits;

// Expected values are the doubles nearest to the functions' extended results; the six-term
// approximation differs from the exact ln Γ by up to about 1e-10 relative in Γ, which is why
// ln Γ(0.5) is not exactly ln √π = 0.5723649429247001.
TEST(LnGamma, LanczosValues) {
    struct Case {
        ExtendedReal x;
        const char* expected;
    };
    const Case cases[] = {
        {0.5_ext, "0.5723649429209356"},
        {3.0_ext, "0.6931471805396547"},
        {10.0_ext, "12.80182748001028"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(MatchesDigits(LnGamma(c.x), c.expected)) << c.x;
}

TEST(LnGamma, AtOneIsNotZero) {
    // ln Γ(1) from the approximation is about -4.5650965646571e-12, not 0. Its last step adds
    // values in [4, 8), so in extended precision only about 1e-18 of it is significant; a
    // higher-precision evaluation gives -4.565096885773002e-12.
    EXPECT_NEAR(static_cast<double>(LnGamma(1.0_ext)), -4.5650965646571e-12, 1e-18);
}

TEST(IncompleteGamma, SeriesAndContinuedFraction) {
    struct Case {
        ExtendedReal x, a;
        const char* expected;
    };
    const Case cases[] = {
        {1.0_ext, 1.0_ext, "0.6321205588314247"},  // series: x < a + 1
        {2.0_ext, 0.5_ext, "0.9544997361032612"},  // continued fraction
        {2.0_ext, 3.0_ext, "0.3233235838234326"},
        {5.0_ext, 3.0_ext, "0.8753479805143896"},
        // The series stops at its 100-term limit; the exact P(500, 499) is 0.4880969754084128.
        {499.0_ext, 500.0_ext, "0.4880917759619600"},
        {0.0_ext, 0.5_ext, "0.0"},
        {0.0_ext, 7.0_ext, "0.0"},
        // within 5e-12 of 0
        {ExtendedConstant(4e-12L, 0x8cbccc096f5088cc, 0x3fd9), 1.0_ext, "0.0"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(MatchesDigits(IncompleteGamma(c.x, c.a), c.expected))
            << "x=" << c.x << " a=" << c.a;
    }
}

TEST(IncompleteGamma, SuppliedLogGammaGivesTheSameBits) {
    for (ExtendedReal x : {ExtendedConstant(0.3L, 0x999999999999999a, 0x3ffd), 1.0_ext, 2.0_ext,
                           7.5_ext, 40.0_ext}) {
        EXPECT_EQ(IncompleteGamma(x, 0.5_ext, LnGamma(0.5_ext)), IncompleteGamma(x, 0.5_ext));
    }
}

TEST(IncompleteGamma, ArgumentChecks) {
    const ExtendedReal nan = std::numeric_limits<ExtendedReal>::quiet_NaN();
    struct Case {
        ExtendedReal x, a;
        const char* message;
    };
    const Case cases[] = {
        {-1.0_ext, 1.0_ext, "0"},
        {1.0_ext, 0.0_ext, "0"},
        {1.0_ext, -2.0_ext, "0"},
        {3000000000.0_ext, 1.0_ext, ""},
        {1.0_ext, 3000000000.0_ext, ""},
        {nan, 1.0_ext, ""},
        {1.0_ext, nan, ""},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(
            ThrowsWithMessage<ArgumentError>([&] { IncompleteGamma(c.x, c.a); }, c.message))
            << "x=" << c.x << " a=" << c.a;
    }
}

}  // namespace
}  // namespace talvane
