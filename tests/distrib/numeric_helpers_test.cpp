#include "distrib/numeric_helpers.h"
#include "distrib/ln_exp.h"

#include <gtest/gtest.h>

#include "throws.h"

#include <cmath>
#include <limits>
#include <string>

#include "distrib/argument_checks.h"
#include "distrib/float_faults.h"

namespace talvane {
namespace {

using testing::ThrowsWithMessage;

constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();

TEST(NearlyEqual, IsAStrictAbsoluteTolerance) {
    struct Case {
        long double a, b;
        bool expected;
    };
    const Case cases[] = {
        {0.0L, 4.9e-12L, true}, {0.0L, 5e-12L, false}, {1e6L, 1e6L + 1e-12L, true},
        {-3.0L, 3.0L, false},   {kNaN, 0.0L, false},   {0.0L, kNaN, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NearlyEqual(c.a, c.b), c.expected) << c.a << " " << c.b;
}

TEST(IsWholeNumber, WithinToleranceAndBelowTheIntegerLimit) {
    struct Case {
        long double x;
        bool expected;
    };
    const Case cases[] = {
        {3.000000000001L, true}, {2.5L, false},   {2147483647.0L, false}, {2147483646.0L, true},
        {-2147483647.0L, false}, {-7.0L, true},   {kNaN, false},          {0.0L, true},
        {2.9999999999L, false},  {1e300L, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsWholeNumber(c.x), c.expected) << c.x;
}

TEST(FormatReal, PatternWithAtMostTwelveDecimals) {
    struct Case {
        long double x;
        const char* expected;
    };
    const Case cases[] = {
        {0.0L, "0"},
        {1.0L, "1"},
        {2147483647.0L, "2147483647"},
        {-2147483647.0L, "-2147483647"},
        {0.5L, "0.5"},
        {-0.25L, "-0.25"},
        {0.1234567890124L, "0.123456789012"},
        {0.9999999999999L, "1"},
        {4294967294.0L, "4294967294"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatReal(c.x), c.expected);
}

TEST(IntegerPower, BySquaring) {
    struct Case {
        long double base;
        std::int32_t n;
        long double expected;
    };
    const Case cases[] = {
        {0.0L, 0, 1.0L},    {5.0L, 0, 1.0L},  {2.0L, 10, 1024.0L}, {2.0L, -3, 0.125L},
        {-3.0L, 3, -27.0L}, {10.0L, 9, 1e9L}, {1.5L, 2, 2.25L},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntegerPower(c.base, c.n), c.expected);
}

TEST(RealPower, RulesInOrder) {
    EXPECT_EQ(RealPower(0.0L, 0.0L), 1.0L);
    EXPECT_EQ(RealPower(0.0L, 2.0L), 0.0L);
    EXPECT_EQ(RealPower(2.0L, -3.0L), 0.125L);  // through IntegerPower
    EXPECT_EQ(RealPower(8.0L, 1.0L / 3.0L), exp((1.0L / 3.0L) * ln(8.0L)));
    EXPECT_EQ(RealPower(-2.0L, 3.0L), -8.0L);  // a whole exponent allows a negative base
}

TEST(FloatingPointFaults, BecomeExceptionsWithTheirTexts) {
    ClearFloatingPointFaults();
    struct Case {
        long double base, exponent;
        const char* message;
    };
    const Case cases[] = {
        {0.0L, -1.0L, "Floating point division by zero"},   // 1 / 0 in IntegerPower
        {0.0L, -0.5L, "Floating point division by zero"},   // ln 0
        {-8.0L, 0.5L, "Invalid floating point operation"},  // ln of a negative number
        {10.0L, 5000.0L, "Floating point overflow"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(ThrowsWithMessage<EFloatingPointError>([&] { RealPower(c.base, c.exponent); },
                                                           c.message));
    }
    // A fault is reported once: the next operation starts clean.
    EXPECT_EQ(RealPower(2.0L, 2.0L), 4.0L);
}

TEST(CheckBound, FailsWithTheBoundAsMessage) {
    struct Case {
        int code;
        long double value, bound;
        const char* message;  // nullptr: the check passes
    };
    const Case cases[] = {
        {1302, -0.5L, 0.0L, "0"},
        {1302, 0.0L, 0.0L, nullptr},
        {1302, kNaN, 0.0L, nullptr},
        {1301, 0.0L, 0.0L, "0"},
        {1305, 0.0L, 0.0L, "0"},
        {1309, 1.0L, 0.0L, nullptr},
        {1301, kNaN, 0.0L, nullptr},
        {1303, 2147483647.0L, 2147483647.0L, "2147483647"},
        {1303, kNaN, 2147483647.0L, "2147483647"},
        {1307, 5.0L, 4.0L, "4"},
        {1315, 1.5L, 1.0L, "1"},
        {1315, 1.0L, 1.0L, nullptr},
        {1315, kNaN, 1.0L, "1"},
        {1304, 5.0L, 0.0L, nullptr},
        {1299, -5.0L, 0.0L, nullptr},
        {1313, -5.0L, 0.0L, nullptr},
        {1301, -2147483647.0L, -2147483647.0L, "-2147483647"},
    };
    for (const Case& c : cases) {
        if (c.message == nullptr) {
            EXPECT_TRUE(CheckBound(c.code, c.value, c.bound)) << c.code;
        } else {
            EXPECT_TRUE(ThrowsWithMessage<EArgumentError>(
                [&] { CheckBound(c.code, c.value, c.bound); }, c.message))
                << c.code;
        }
    }
}

TEST(CheckArgument, RaisesWithAnEmptyMessage) {
    EXPECT_TRUE(CheckArgument(false, 1361));
    EXPECT_TRUE(ThrowsWithMessage<EArgumentError>([&] { CheckArgument(true, 1361); }, ""));
}

}  // namespace
}  // namespace talvane
