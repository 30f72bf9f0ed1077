/*
 * Tests the numeric helpers behind the distributions: an absolute-tolerance comparison, a
 * whole-number test, real-number formatting, integer and real powers, the conversion of
 * floating-point faults into FloatingPointError with fixed texts, and argument checks. When an
 * argument check fails it raises ArgumentError, and the message is the broken bound in the same
 * text as FormatReal, or is empty for CheckArgument.
 */
#include "distrib/numeric_helpers.h"
#include "distrib/ln_exp.h"

#include <gtest/gtest.h>

#include "throws.h"

#include <cmath>
#include <limits>
#include <string>

#include "distrib/argument_checks.h"
#include "distrib/float_faults.h"
#include "support/extended_print.h"

namespace talvane {
namespace {

using testing::ThrowsWithMessage;

// NaN appears in several tables because each helper decides how NaN compares, and the tables
// record that choice.
constexpr ExtendedReal kNaN = std::numeric_limits<ExtendedReal>::quiet_NaN();

TEST(NearlyEqual, IsAStrictAbsoluteTolerance) {
    struct Case {
        ExtendedReal a, b;
        bool expected;
    };
    // The tolerance is absolute and strict near 5e-12: 4.9e-12 passes and 5e-12 fails, a 1e-12 gap
    // at 1e6 still passes, and NaN on either side fails.
    const Case cases[] = {
        {0.0_ext, ExtendedConstant(4.9e-12L, 0xac6746bec1f5dac7, 0x3fd9), true},
        {0.0_ext, ExtendedConstant(5e-12L, 0xafebff0bcb24aaff, 0x3fd9), false},
        {1e6_ext, 1e6_ext + ExtendedConstant(1e-12L, 0x8cbccc096f5088cc, 0x3fd7), true},
        {-3.0_ext, 3.0_ext, false},
        {kNaN, 0.0_ext, false},
        {0.0_ext, kNaN, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NearlyEqual(c.a, c.b), c.expected) << c.a << " " << c.b;
}

TEST(IsWholeNumber, WithinToleranceAndBelowTheIntegerLimit) {
    struct Case {
        ExtendedReal x;
        bool expected;
    };
    // Whole means within tolerance of an integer and below 2147483647 in magnitude. 3.000000000001
    // passes, 2.9999999999 (off by 1e-10) fails, 2147483646 passes, ±2147483647 and 1e300 fail.
    const Case cases[] = {
        {ExtendedConstant(3.000000000001L, 0xc000000000465e66, 0x4000), true},
        {2.5_ext, false},
        {2147483647.0_ext, false},
        {2147483646.0_ext, true},
        {-2147483647.0_ext, false},
        {-7.0_ext, true},
        {kNaN, false},
        {0.0_ext, true},
        {ExtendedConstant(2.9999999999L, 0xbfffffffe4832026, 0x4000), false},
        {ExtendedConstant(1e300L, 0xbf21e44003acdd2d, 0x43e3), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsWholeNumber(c.x), c.expected) << c.x;
}

TEST(FormatReal, PatternWithAtMostTwelveDecimals) {
    struct Case {
        ExtendedReal x;
        const char* expected;
    };
    // Values round to twelve decimals and trailing zeros are dropped, so 0.1234567890124 becomes
    // 0.123456789012 and 0.9999999999999 becomes "1". Whole values beyond the 32-bit range, such
    // as 4294967294, still print without decimals.
    const Case cases[] = {
        {0.0_ext, "0"},
        {1.0_ext, "1"},
        {2147483647.0_ext, "2147483647"},
        {-2147483647.0_ext, "-2147483647"},
        {0.5_ext, "0.5"},
        {-0.25_ext, "-0.25"},
        {ExtendedConstant(0.1234567890124L, 0xfcd6e9ba382d4add, 0x3ffb), "0.123456789012"},
        {ExtendedConstant(0.9999999999999L, 0xffffffffffe3da3e, 0x3ffe), "1"},
        {4294967294.0_ext, "4294967294"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatReal(c.x), c.expected);
}

TEST(IntegerPower, BySquaring) {
    struct Case {
        ExtendedReal base;
        std::int32_t n;
        ExtendedReal expected;
    };
    // A zero exponent gives 1 even for base 0, a negative exponent gives the reciprocal (2^-3 =
    // 0.125), and an odd power keeps a negative sign.
    const Case cases[] = {
        {0.0_ext, 0, 1.0_ext},    {5.0_ext, 0, 1.0_ext},    {2.0_ext, 10, 1024.0_ext},
        {2.0_ext, -3, 0.125_ext}, {-3.0_ext, 3, -27.0_ext}, {10.0_ext, 9, 1e9_ext},
        {1.5_ext, 2, 2.25_ext},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntegerPower(c.base, c.n), c.expected);
}

TEST(RealPower, RulesInOrder) {
    EXPECT_EQ(RealPower(0.0_ext, 0.0_ext), 1.0_ext);
    // A zero base is handled before any logarithm: 0^0 is 1 and 0^2 is 0.
    EXPECT_EQ(RealPower(0.0_ext, 2.0_ext), 0.0_ext);
    EXPECT_EQ(RealPower(2.0_ext, -3.0_ext), 0.125_ext);  // through IntegerPower
    // A fractional exponent must equal exp(y·ln x) exactly, so 8^(1/3) is tested against that
    // expression rather than against 2.
    EXPECT_EQ(RealPower(8.0_ext, 1.0_ext / 3.0_ext), exp((1.0_ext / 3.0_ext) * ln(8.0_ext)));
    EXPECT_EQ(RealPower(-2.0_ext, 3.0_ext), -8.0_ext);  // a whole exponent allows a negative base
}

TEST(FloatingPointFaults, BecomeExceptionsWithTheirTexts) {
    // Clearing first keeps any fault left by an earlier test from showing up in the first case.
    ClearFloatingPointFaults();
    struct Case {
        ExtendedReal base, exponent;
        const char* message;
    };
    // The last case overflows because 10^5000 exceeds the largest extended value, which is about
    // 1.19e4932.
    const Case cases[] = {
        {0.0_ext, -1.0_ext, "Floating point division by zero"},   // 1 / 0 in IntegerPower
        {0.0_ext, -0.5_ext, "Floating point division by zero"},   // ln 0
        {-8.0_ext, 0.5_ext, "Invalid floating point operation"},  // ln of a negative number
        {10.0_ext, 5000.0_ext, "Floating point overflow"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(ThrowsWithMessage<FloatingPointError>([&] { RealPower(c.base, c.exponent); },
                                                           c.message));
    }
    // A fault is reported once: the next operation starts clean.
    EXPECT_EQ(RealPower(2.0_ext, 2.0_ext), 4.0_ext);
}

TEST(CheckBound, FailsWithTheBoundAsMessage) {
    struct Case {
        int code;
        ExtendedReal value, bound;
        const char* message;  // nullptr: the check passes
    };
    // Whether NaN passes depends on the code: 1302 and 1301 pass NaN, while 1303 and 1315 reject
    // it. Codes 1301 and 1305 also reject a value equal to the bound, which 1302 and 1315 accept.
    const Case cases[] = {
        {1302, -0.5_ext, 0.0_ext, "0"},
        {1302, 0.0_ext, 0.0_ext, nullptr},
        {1302, kNaN, 0.0_ext, nullptr},
        {1301, 0.0_ext, 0.0_ext, "0"},
        {1305, 0.0_ext, 0.0_ext, "0"},
        {1309, 1.0_ext, 0.0_ext, nullptr},
        {1301, kNaN, 0.0_ext, nullptr},
        {1303, 2147483647.0_ext, 2147483647.0_ext, "2147483647"},
        {1303, kNaN, 2147483647.0_ext, "2147483647"},
        {1307, 5.0_ext, 4.0_ext, "4"},
        {1315, 1.5_ext, 1.0_ext, "1"},
        {1315, 1.0_ext, 1.0_ext, nullptr},
        {1315, kNaN, 1.0_ext, "1"},
        {1304, 5.0_ext, 0.0_ext, nullptr},
        {1299, -5.0_ext, 0.0_ext, nullptr},
        {1313, -5.0_ext, 0.0_ext, nullptr},
        {1301, -2147483647.0_ext, -2147483647.0_ext, "-2147483647"},
    };
    for (const Case& c : cases) {
        if (c.message == nullptr) {
            EXPECT_TRUE(CheckBound(c.code, c.value, c.bound)) << c.code;
        } else {
            EXPECT_TRUE(ThrowsWithMessage<ArgumentError>(
                [&] { CheckBound(c.code, c.value, c.bound); }, c.message))
                << c.code;
        }
    }
}

TEST(CheckArgument, RaisesWithAnEmptyMessage) {
    // A false condition returns true, and a true condition raises ArgumentError with no text.
    EXPECT_TRUE(CheckArgument(false, 1361));
    EXPECT_TRUE(ThrowsWithMessage<ArgumentError>([&] { CheckArgument(true, 1361); }, ""));
}

}  // namespace
}  // namespace talvane
