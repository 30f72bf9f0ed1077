#include "validation/number_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>

#include "extended/extended_real.h"

namespace talvane {
namespace {

struct PowerCase {
    std::int32_t base;
    std::int32_t exponent;
    std::int32_t expected;
};

class WholePowerTable : public ::testing::TestWithParam<PowerCase> {};

TEST_P(WholePowerTable, MultipliesRepeatedlyIn32Bits) {
    const PowerCase& c = GetParam();
    EXPECT_EQ(WholePower(c.base, c.exponent), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WholePowerTable,
    ::testing::Values(
        PowerCase{10, 0, 1}, PowerCase{10, -3, 1}, PowerCase{0, 0, 1}, PowerCase{10, 1, 10},
        PowerCase{10, 9, 1000000000}, PowerCase{-3, 3, -27}, PowerCase{2, 30, 1073741824},
        // Beyond the 32-bit range the product wraps: 10^10 mod 2^32 = 1410065408,
        // 2^31 is the bit pattern of the most negative value, 2^32 wraps to 0.
        PowerCase{10, 10, 1410065408}, PowerCase{2, 31, std::numeric_limits<std::int32_t>::min()},
        PowerCase{-2, 31, std::numeric_limits<std::int32_t>::min()}, PowerCase{2, 32, 0}));

struct ReadCase {
    const char* text;
    double expected;
};

class AcceptedNumbers : public ::testing::TestWithParam<ReadCase> {};

TEST_P(AcceptedNumbers, ReadAsTheirValue) {
    const ReadCase& c = GetParam();
    const NumberReading reading = ReadNumber(c.text);
    EXPECT_TRUE(reading.accepted);
    EXPECT_EQ(reading.value, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, AcceptedNumbers,
                         ::testing::Values(ReadCase{"12.5", 12.5}, ReadCase{"-0.25", -0.25},
                                           ReadCase{" 7", 7}, ReadCase{"7 ", 7},
                                           ReadCase{"1 000", 1000}, ReadCase{"  ", 0},
                                           ReadCase{"007", 7}, ReadCase{"-.5", -0.5},
                                           ReadCase{"30", 30}, ReadCase{"100.", 100},
                                           ReadCase{"999999", 999999}, ReadCase{"0.6", 0.6},
                                           ReadCase{"-1 2. 5", -12.5}, ReadCase{".", 0}));

TEST(ReadNumber, LoneMinusIsNegativeZero) {
    const NumberReading reading = ReadNumber("-");
    EXPECT_TRUE(reading.accepted);
    EXPECT_EQ(reading.value, 0.0);
    EXPECT_TRUE(std::signbit(reading.value));

    EXPECT_FALSE(std::signbit(ReadNumber(".").value));
    EXPECT_TRUE(std::signbit(ReadNumber("-0").value));
}

class RefusedTexts : public ::testing::TestWithParam<const char*> {};

TEST_P(RefusedTexts, AreNotAccepted) {
    EXPECT_FALSE(ReadNumber(GetParam()).accepted);
}

INSTANTIATE_TEST_SUITE_P(Table, RefusedTexts,
                         ::testing::Values(" -5", "5-", "--5", "+5", "1e3", "1,5", "1.2.3", "..",
                                           "\t7", "7\t", "7a", "abc", "0x10", "1/2"));

// The reader adds each fraction digit in extended precision and rounds the running value to a
// double after every character, so some texts come out one bit away from the correctly
// rounded value that strtod gives.
//
// "0.12": after the "1" the value is the double 0.1 = 0.1000000000000000055511151231...;
// adding 2/100 keeps that excess, giving 0.1200000000000000055511..., which lies above the
// midpoint 0.1200000000000000024980... between the doubles 0.11999999999999999555910...
// (strtod's value, 0x1.eb851eb851eb8p-4) and 0.12000000000000000943689... (0x1.eb851eb851eb9p-4),
// so the reader keeps the upper one.
//
// "0.49" shows why the steps must be extended: after the "4" the value is the double
// 0.4 = 0.40000000000000002220446...; adding 9/100 in extended precision gives
// 0.49000000000000002220446..., above the midpoint 0.49000000000000001887379... between the
// doubles 0x1.f5c28f5c28f5cp-2 (strtod's) and 0x1.f5c28f5c28f5dp-2, so the upper one is kept.
// Adding the double 0.09 = 0.08999999999999999666933... in double arithmetic instead would land
// exactly on that midpoint and go to the even, lower one.
//
// The other rows were worked out the same way with exact rational arithmetic, rounding to a
// 64-bit significand after every operation and to 53 bits after every character.
struct BitCase {
    const char* text;
    double expected;
    double strtodValue;
};

class ExtendedStepsPerCharacter : public ::testing::TestWithParam<BitCase> {};

TEST_P(ExtendedStepsPerCharacter, CanDifferFromCorrectRounding) {
    const BitCase& c = GetParam();
    ASSERT_EQ(std::strtod(c.text, nullptr), c.strtodValue);
    EXPECT_EQ(ReadNumber(c.text).value, c.expected);
    EXPECT_NE(c.expected, c.strtodValue);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExtendedStepsPerCharacter,
    ::testing::Values(BitCase{"0.12", 0x1.eb851eb851eb9p-4, 0x1.eb851eb851eb8p-4},
                      BitCase{"0.49", 0x1.f5c28f5c28f5dp-2, 0x1.f5c28f5c28f5cp-2},
                      BitCase{"0.96", 0x1.eb851eb851eb9p-1, 0x1.eb851eb851eb8p-1},
                      BitCase{"0.77", 0x1.8a3d70a3d70a3p-1, 0x1.8a3d70a3d70a4p-1},
                      BitCase{"0.85", 0x1.b333333333334p-1, 0x1.b333333333333p-1},
                      BitCase{".41", 0x1.a3d70a3d70a3ep-2, 0x1.a3d70a3d70a3dp-2},
                      BitCase{"1.15", 0x1.2666666666667p+0, 0x1.2666666666666p+0},
                      BitCase{".123456789", 0x1.f9add37396360p-4, 0x1.f9add3739635fp-4}));

TEST(ReadNumber, DigitsAfterTheNinthBehindThePointAddNothing) {
    EXPECT_EQ(ReadNumber("0.1234567891").value, ReadNumber("0.123456789").value);
    EXPECT_EQ(ReadNumber("5.0000000009999").value, 5.0);
    EXPECT_TRUE(ReadNumber("5.0000000009999").accepted);
    // The ninth digit still counts: 9 / 10^9 in extended precision, stored as a double.
    EXPECT_EQ(ReadNumber(".000000009").value, static_cast<double>(9.0_ext / 1000000000.0_ext));
    // A long run of fraction digits is read to its end without trouble.
    EXPECT_EQ(ReadNumber("0." + std::string(100000, '7')).value, ReadNumber("0.777777777").value);
}

TEST(ReadNumber, RunningValueBeyondTheDoubleRangeIsAnOverflow) {
    const double largest = ReadNumber("1" + std::string(308, '0')).value;
    EXPECT_TRUE(std::isfinite(largest));
    EXPECT_NEAR(largest / 1e308, 1.0, 1e-12);
    try {
        ReadNumber(std::string(310, '9'));
        FAIL() << "no overflow";
    } catch (const std::overflow_error& error) {
        EXPECT_STREQ(error.what(), "Floating point overflow");
    }
}

}  // namespace
}  // namespace talvane
