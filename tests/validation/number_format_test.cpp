/*
 * Pins fixed-point printing of extended values, both FormatFixed(value, width, decimals,
 * separator) and FormatNumber, which expands a printf-like format around a single %f conversion.
 * Table rows cover halves rounding away from zero, the sign of results that round to zero, field
 * width and carry into a new digit, the 18-significant-digit reduction ahead of rounding, and
 * zeros beyond the 18th digit of large values. Separate tests cover the decimal separator, the
 * largest extended value and the inputs that throw.
 */
#include "validation/number_format.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>

namespace talvane {
namespace {

// width is a minimum: shorter results get leading blanks, while longer ones, such as 1234.5 in
// width 2, are not cut.
struct FixedCase {
    ExtendedReal value;
    int width;
    int decimals;
    const char* expected;
};

class FormatFixedTable : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FormatFixedTable, PrintsTheRoundedValue) {
    const FixedCase& c = GetParam();
    EXPECT_EQ(FormatFixed(c.value, c.width, c.decimals, '.'), c.expected);
}

// Exact halves round away from zero in both signs: 0.0625 at 3 decimals gives 0.063 and -2.5 at 0
// decimals gives -3. Values just under a half round down.
INSTANTIATE_TEST_SUITE_P(
    HalfRoundsAwayFromZero, FormatFixedTable,
    ::testing::Values(FixedCase{0.0625_ext, 1, 3, "0.063"}, FixedCase{-0.0625_ext, 1, 3, "-0.063"},
                      FixedCase{0.0625_ext, 1, 4, "0.0625"}, FixedCase{2.5_ext, 1, 0, "3"},
                      FixedCase{-2.5_ext, 1, 0, "-3"}, FixedCase{0.5_ext, 1, 0, "1"},
                      FixedCase{ExtendedConstant(0.4999L, 0xfff2e48e8a71de6a, 0x3ffd), 1, 0, "0"},
                      FixedCase{1.25_ext, 1, 1, "1.3"},
                      FixedCase{ExtendedConstant(1.2499L, 0x9ffcb923a29c779a, 0x3fff), 1, 1,
                                "1.2"}));

// A negative value that rounds to zero prints without its minus, as -0.0004 does at 3 decimals,
// yet at 4 decimals the same value keeps "-0.0004".
INSTANTIATE_TEST_SUITE_P(
    ZeroHasNoSign, FormatFixedTable,
    ::testing::Values(
        FixedCase{-ExtendedConstant(0.0004L, 0xd1b71758e219652c, 0x3ff3), 1, 3, "0.000"},
        FixedCase{-ExtendedConstant(0.0004L, 0xd1b71758e219652c, 0x3ff3), 1, 4, "-0.0004"},
        FixedCase{-0.0_ext, 1, 3, "0.000"}, FixedCase{0.0_ext, 3, 3, "0.000"},
        FixedCase{-ExtendedConstant(0.4L, 0xcccccccccccccccd, 0x3ffd), 1, 0, "0"},
        FixedCase{-std::numeric_limits<ExtendedReal>::denorm_min(), 1, 3, "0.000"},
        FixedCase{std::numeric_limits<ExtendedReal>::denorm_min(), 1, 3, "0.000"}));

// Rounding can carry into a new digit: 999.9996 at 3 decimals becomes "1000.000", and -9.96 at 1
// decimal fills width 5 exactly as "-10.0".
INSTANTIATE_TEST_SUITE_P(
    WidthAndCarry, FormatFixedTable,
    ::testing::Values(
        FixedCase{2.5_ext, 2, 3, "2.500"}, FixedCase{2.5_ext, 8, 3, "   2.500"},
        FixedCase{-2.5_ext, 8, 3, "  -2.500"}, FixedCase{1234.5_ext, 2, 1, "1234.5"},
        FixedCase{7.0_ext, 0, 2, "7.00"},
        FixedCase{ExtendedConstant(0.05L, 0xcccccccccccccccd, 0x3ffa), 2, 5, "0.05000"},
        FixedCase{ExtendedConstant(999.9996L, 0xf9fff972474538ef, 0x4008), 1, 3, "1000.000"},
        FixedCase{-ExtendedConstant(9.96L, 0x9f5c28f5c28f5c29, 0x4002), 5, 1, "-10.0"},
        FixedCase{ExtendedConstant(0.0006L, 0x9d495182a9930be1, 0x3ff4), 1, 3, "0.001"},
        FixedCase{12.0_ext, 1, 0, "12"}));

// Values whose exact binary expansion lies just below a rounding half but whose reduction to
// 18 significant digits reaches it, so they round up. The exact expansions, from exact
// rational arithmetic:
//   0.1245 (double)  = 0.124499999999999999555910790149937383830547332763671875
//   0.0195 (double)  = 0.0194999999999999999722444243843710864894092082977294921875
//   0.0015L          = 0.0014999999999999999999906826375802026962702484524925239384174346923828125
// A correctly rounded conversion of the exact value would give 0.124, 0.019 and 0.001.
INSTANTIATE_TEST_SUITE_P(
    EighteenDigitsFirst, FormatFixedTable,
    ::testing::Values(
        FixedCase{0.1245, 1, 3, "0.125"}, FixedCase{0.0195, 1, 3, "0.020"},
        FixedCase{ExtendedConstant(0.0015L, 0xc49ba5e353f7ced9, 0x3ff5), 1, 3, "0.002"},
        FixedCase{-0.1245, 1, 3, "-0.125"},
        // 1.0005 as a double is 1.000499999999999944932..., too far below the half for 18
        // digits to reach it.
        FixedCase{1.0005, 1, 3, "1.000"}));

// Large values keep 18 significant digits and show zeros after them:
//   123456789012345678901 as a double is exactly 123456789012345683968;
//   1000000000000000005 and 1000000000000000015 are exact extended values whose 19th digit is
//   a 5 with nothing after it, so the 18-digit reduction goes to the even neighbour.
INSTANTIATE_TEST_SUITE_P(
    LargeValues, FormatFixedTable,
    ::testing::Values(
        FixedCase{123456789012345678901.0, 1, 0, "123456789012345684000"},
        FixedCase{1e20_ext, 1, 2, "100000000000000000000.00"},
        FixedCase{ExtendedConstant(1000000000000000005.0L, 0xde0b6b3a76400050, 0x403a), 1, 0,
                  "1000000000000000000"},
        FixedCase{ExtendedConstant(1000000000000000015.0L, 0xde0b6b3a764000f0, 0x403a), 1, 0,
                  "1000000000000000020"},
        FixedCase{2147483648.0_ext, 3, 3, "2147483648.000"}));

// Only the separator changes; with 0 decimals none appears, so 12.5 gives "13".
TEST(FormatFixed, UsesTheGivenDecimalSeparator) {
    EXPECT_EQ(FormatFixed(0.0625_ext, 1, 3, ','), "0,063");
    EXPECT_EQ(FormatFixed(-12.5_ext, 8, 2, ','), "  -12,50");
    EXPECT_EQ(FormatFixed(12.5_ext, 1, 0, ','), "13");
}

TEST(FormatFixed, PrintsTheLargestExtendedValueInFull) {
    // The largest value is 1.18973149535723176502...e4932; 18 digits round its 19th digit 5
    // (with a non-zero digit after it) up.
    const std::string text = FormatFixed(std::numeric_limits<ExtendedReal>::max(), 1, 1, '.');
    // 4933 integer digits, then the separator and one decimal.
    EXPECT_EQ(text.size(), 4933u + 2u);
    EXPECT_EQ(text.substr(0, 18), "118973149535723177");
    // Digits past the 18th are printed as zeros, not as the value's exact digits.
    EXPECT_EQ(text.substr(18), std::string(4933 - 18, '0') + ".0");
}

// Infinities, NaN and a negative count of decimals throw std::invalid_argument instead of
// printing.
TEST(FormatFixed, RefusesWhatItCannotPrint) {
    EXPECT_THROW(FormatFixed(std::numeric_limits<ExtendedReal>::infinity(), 1, 3, '.'),
                 std::invalid_argument);
    EXPECT_THROW(FormatFixed(-std::numeric_limits<ExtendedReal>::infinity(), 1, 3, '.'),
                 std::invalid_argument);
    EXPECT_THROW(FormatFixed(std::numeric_limits<ExtendedReal>::quiet_NaN(), 1, 3, '.'),
                 std::invalid_argument);
    EXPECT_THROW(FormatFixed(1.0_ext, 1, -1, '.'), std::invalid_argument);
}

// One printf-like format holding its %f conversion, the value to put in it, and the text expected.
struct FormatCase {
    const char* format;
    ExtendedReal value;
    const char* expected;
};

class FormatNumberTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatNumberTable, ExpandsTheFormat) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(FormatNumber(c.format, c.value, '.'), c.expected);
}

// "%%" prints one percent sign. "%f" without a precision gives 6 decimals and "%.f" gives none.
// The width pads with blanks, as "[%10.2f]" shows.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatNumberTable,
    ::testing::Values(FormatCase{" p = %2.5f ", ExtendedConstant(0.05L, 0xcccccccccccccccd, 0x3ffa),
                                 " p = 0.05000 "},
                      FormatCase{" Bayesian point estimate    = %2.3f%%", 2.5_ext,
                                 " Bayesian point estimate    = 2.500%"},
                      FormatCase{" Bayesian 95%% lower limit   = %3.3f%%", 11.218123138520212,
                                 " Bayesian 95% lower limit   = 11.218%"},
                      FormatCase{"%%%1.3f%%%%", -0.0625_ext, "%-0.063%%"},
                      FormatCase{"%f", 1.5_ext, "1.500000"}, FormatCase{"%.0f", 2.5_ext, "3"},
                      FormatCase{"%.f", 2.5_ext, "3"}, FormatCase{"[%8f]", 1.0_ext, "[1.000000]"},
                      FormatCase{"[%10.2f]",
                                 -ExtendedConstant(3.14159L, 0xc90fcf80dc33721d, 0x4000),
                                 "[     -3.14]"}));

TEST(FormatNumber, UsesTheGivenDecimalSeparator) {
    EXPECT_EQ(FormatNumber(" z = %1.3f", 0.0625_ext, ','), " z = 0,063");
}

// Refused formats: no conversion, two conversions, other conversion letters, a missing letter, a
// lone trailing percent sign, and the '-' or '+' flags.
TEST(FormatNumber, RefusesFormatsWithoutExactlyOneFixedConversion) {
    for (const char* format : {"no conversion", "100%%", "%1.3f and %1.3f", "%d", "%1.3e", "%1.3",
                               "trailing %", "%-5.2f", "%+1.3f"}) {
        EXPECT_THROW(FormatNumber(format, 1.0_ext, '.'), std::invalid_argument) << format;
    }
}

}  // namespace
}  // namespace talvane
