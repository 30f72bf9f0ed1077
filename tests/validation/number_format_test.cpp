#include "validation/number_format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <stdexcept>
#include <string>

namespace talvane {
namespace {

struct FixedCase {
    long double value;
    int width;
    int decimals;
    const char* expected;
};

class FormatFixedTable : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FormatFixedTable, PrintsTheRoundedValue) {
    const FixedCase& c = GetParam();
    EXPECT_EQ(FormatFixed(c.value, c.width, c.decimals, '.'), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    HalfRoundsAwayFromZero, FormatFixedTable,
    ::testing::Values(FixedCase{0.0625L, 1, 3, "0.063"}, FixedCase{-0.0625L, 1, 3, "-0.063"},
                      FixedCase{0.0625L, 1, 4, "0.0625"}, FixedCase{2.5L, 1, 0, "3"},
                      FixedCase{-2.5L, 1, 0, "-3"}, FixedCase{0.5L, 1, 0, "1"},
                      FixedCase{0.4999L, 1, 0, "0"}, FixedCase{1.25L, 1, 1, "1.3"},
                      FixedCase{1.2499L, 1, 1, "1.2"}));

INSTANTIATE_TEST_SUITE_P(
    ZeroHasNoSign, FormatFixedTable,
    ::testing::Values(FixedCase{-0.0004L, 1, 3, "0.000"}, FixedCase{-0.0004L, 1, 4, "-0.0004"},
                      FixedCase{-0.0L, 1, 3, "0.000"}, FixedCase{0.0L, 3, 3, "0.000"},
                      FixedCase{-0.4L, 1, 0, "0"},
                      FixedCase{-std::numeric_limits<long double>::denorm_min(), 1, 3, "0.000"},
                      FixedCase{std::numeric_limits<long double>::denorm_min(), 1, 3, "0.000"}));

INSTANTIATE_TEST_SUITE_P(
    WidthAndCarry, FormatFixedTable,
    ::testing::Values(FixedCase{2.5L, 2, 3, "2.500"}, FixedCase{2.5L, 8, 3, "   2.500"},
                      FixedCase{-2.5L, 8, 3, "  -2.500"}, FixedCase{1234.5L, 2, 1, "1234.5"},
                      FixedCase{7.0L, 0, 2, "7.00"}, FixedCase{0.05L, 2, 5, "0.05000"},
                      FixedCase{999.9996L, 1, 3, "1000.000"}, FixedCase{-9.96L, 5, 1, "-10.0"},
                      FixedCase{0.0006L, 1, 3, "0.001"}, FixedCase{12.0L, 1, 0, "12"}));

// Values whose exact binary expansion lies just below a rounding half but whose reduction to
// 18 significant digits reaches it, so they round up. The exact expansions, from exact
// rational arithmetic:
//   0.1245 (double)  = 0.124499999999999999555910790149937383830547332763671875
//   0.0195 (double)  = 0.0194999999999999999722444243843710864894092082977294921875
//   0.0015L          = 0.0014999999999999999999906826375802026962702484524925239384174346923828125
// A correctly rounded conversion of the exact value would give 0.124, 0.019 and 0.001.
INSTANTIATE_TEST_SUITE_P(EighteenDigitsFirst, FormatFixedTable,
                         ::testing::Values(FixedCase{0.1245, 1, 3, "0.125"},
                                           FixedCase{0.0195, 1, 3, "0.020"},
                                           FixedCase{0.0015L, 1, 3, "0.002"},
                                           FixedCase{-0.1245, 1, 3, "-0.125"},
                                           // 1.0005 as a double is 1.000499999999999944932..., too
                                           // far below the half for 18 digits to reach it.
                                           FixedCase{1.0005, 1, 3, "1.000"}));

// Large values keep 18 significant digits and show zeros after them:
//   123456789012345678901 as a double is exactly 123456789012345683968;
//   1000000000000000005 and 1000000000000000015 are exact extended values whose 19th digit is
//   a 5 with nothing after it, so the 18-digit reduction goes to the even neighbour.
INSTANTIATE_TEST_SUITE_P(
    LargeValues, FormatFixedTable,
    ::testing::Values(FixedCase{123456789012345678901.0, 1, 0, "123456789012345684000"},
                      FixedCase{1e20L, 1, 2, "100000000000000000000.00"},
                      FixedCase{1000000000000000005.0L, 1, 0, "1000000000000000000"},
                      FixedCase{1000000000000000015.0L, 1, 0, "1000000000000000020"},
                      FixedCase{2147483648.0L, 3, 3, "2147483648.000"}));

TEST(FormatFixed, UsesTheGivenDecimalSeparator) {
    EXPECT_EQ(FormatFixed(0.0625L, 1, 3, ','), "0,063");
    EXPECT_EQ(FormatFixed(-12.5L, 8, 2, ','), "  -12,50");
    EXPECT_EQ(FormatFixed(12.5L, 1, 0, ','), "13");
}

TEST(FormatFixed, PrintsTheLargestExtendedValueInFull) {
    // LDBL_MAX = 1.18973149535723176502...e4932; 18 digits round its 19th digit 5 (with a
    // non-zero digit after it) up.
    const std::string text = FormatFixed(LDBL_MAX, 1, 1, '.');
    EXPECT_EQ(text.size(), 4933u + 2u);
    EXPECT_EQ(text.substr(0, 18), "118973149535723177");
    EXPECT_EQ(text.substr(18), std::string(4933 - 18, '0') + ".0");
}

TEST(FormatFixed, RefusesWhatItCannotPrint) {
    EXPECT_THROW(FormatFixed(std::numeric_limits<long double>::infinity(), 1, 3, '.'),
                 std::invalid_argument);
    EXPECT_THROW(FormatFixed(-std::numeric_limits<long double>::infinity(), 1, 3, '.'),
                 std::invalid_argument);
    EXPECT_THROW(FormatFixed(std::numeric_limits<long double>::quiet_NaN(), 1, 3, '.'),
                 std::invalid_argument);
    EXPECT_THROW(FormatFixed(1.0L, 1, -1, '.'), std::invalid_argument);
}

struct FormatCase {
    const char* format;
    long double value;
    const char* expected;
};

class FormatNumberTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatNumberTable, ExpandsTheFormat) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(FormatNumber(c.format, c.value, '.'), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormatNumberTable,
    ::testing::Values(FormatCase{" p = %2.5f ", 0.05L, " p = 0.05000 "},
                      FormatCase{" Bayesian point estimate    = %2.3f%%", 2.5L,
                                 " Bayesian point estimate    = 2.500%"},
                      FormatCase{" Bayesian 95%% lower limit   = %3.3f%%", 11.218123138520212,
                                 " Bayesian 95% lower limit   = 11.218%"},
                      FormatCase{"%%%1.3f%%%%", -0.0625L, "%-0.063%%"},
                      FormatCase{"%f", 1.5L, "1.500000"}, FormatCase{"%.0f", 2.5L, "3"},
                      FormatCase{"%.f", 2.5L, "3"}, FormatCase{"[%8f]", 1.0L, "[1.000000]"},
                      FormatCase{"[%10.2f]", -3.14159L, "[     -3.14]"}));

TEST(FormatNumber, UsesTheGivenDecimalSeparator) {
    EXPECT_EQ(FormatNumber(" z = %1.3f", 0.0625L, ','), " z = 0,063");
}

TEST(FormatNumber, RefusesFormatsWithoutExactlyOneFixedConversion) {
    for (const char* format : {"no conversion", "100%%", "%1.3f and %1.3f", "%d", "%1.3e", "%1.3",
                               "trailing %", "%-5.2f", "%+1.3f"}) {
        EXPECT_THROW(FormatNumber(format, 1.0L, '.'), std::invalid_argument) << format;
    }
}

}  // namespace
}  // namespace talvane
