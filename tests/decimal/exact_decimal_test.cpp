#include "decimal/exact_decimal.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>

namespace talvane {
namespace {

struct ExpansionCase {
    ExtendedReal value;
    bool negative;
    const char* digits;
    int exponent;
};

class ExactDecimalExpansion : public ::testing::TestWithParam<ExpansionCase> {};

TEST_P(ExactDecimalExpansion, GivesEveryDigitOfTheBinaryValue) {
    const ExpansionCase& c = GetParam();
    const DecimalDigits d = ExactDecimal(c.value);
    EXPECT_EQ(d.negative, c.negative);
    EXPECT_EQ(d.digits, c.digits);
    EXPECT_EQ(d.exponent, c.exponent);
}

// 0.1L is 14757395258967641293 / 2^67 (the nearest value with a 64-bit significand); its
// digits were worked out with exact rational arithmetic.
INSTANTIATE_TEST_SUITE_P(
    Table, ExactDecimalExpansion,
    ::testing::Values(
        ExpansionCase{0.0_ext, false, "", 0}, ExpansionCase{-0.0_ext, true, "", 0},
        ExpansionCase{0.5_ext, false, "5", 0}, ExpansionCase{-1234.5_ext, true, "12345", 4},
        ExpansionCase{0.0625_ext, false, "625", -1}, ExpansionCase{100.0_ext, false, "1", 3},
        ExpansionCase{0x1p70_ext, false, "1180591620717411303424", 22},
        ExpansionCase{ExtendedConstant(0.1L, 0xcccccccccccccccd, 0x3ffb), false,
                      "1000000000000000000013552527156068805425093160010874271392822265625", 0},
        ExpansionCase{0.1, false, "1000000000000000055511151231257827021181583404541015625", 0}));

TEST(ExactDecimal, ReachesBothEndsOfTheExtendedRange) {
    // 2^-16445 = 5^16445 / 10^16445, and 5^16445 has 11495 digits.
    const DecimalDigits smallest = ExactDecimal(std::numeric_limits<ExtendedReal>::denorm_min());
    EXPECT_EQ(smallest.digits.size(), 11495u);
    EXPECT_EQ(smallest.exponent, -4950);
    EXPECT_EQ(smallest.digits.substr(0, 25), "3645199531882474602528405");
    EXPECT_EQ(smallest.digits.back(), '5');

    // (2^64 - 1) × 2^16320 has 4933 digits before the point.
    const DecimalDigits largest = ExactDecimal(std::numeric_limits<ExtendedReal>::max());
    EXPECT_EQ(largest.exponent, 4933);
    EXPECT_EQ(largest.digits.substr(0, 25), "1189731495357231765021263");
    EXPECT_NE(largest.digits.back(), '0');
}

TEST(ExactDecimal, AgreesWithTheLibraryOnRandomDoubles) {
    // A double widens to the extended type exactly, and the library's scientific conversion
    // with enough digits is exact as well, so the two expansions must match digit for digit.
    std::mt19937_64 random(12345);
    for (int i = 0; i < 2000; ++i) {
        std::uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value) || value == 0)
            continue;

        char buffer[1200];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value,
                                       std::chars_format::scientific, 1100)
                             .ptr;
        const std::string text(buffer, end);
        const std::size_t e = text.find('e');
        std::string digits = text.substr(value < 0 ? 1 : 0, e - (value < 0 ? 1 : 0));
        digits.erase(digits.find('.'), 1);
        digits.erase(digits.find_last_not_of('0') + 1);
        const int exponent = std::stoi(text.substr(e + 1)) + 1;

        const DecimalDigits d = ExactDecimal(value);
        ASSERT_EQ(d.digits, digits) << text;
        ASSERT_EQ(d.exponent, exponent) << text;
        ASSERT_EQ(d.negative, value < 0) << text;
    }
}

TEST(ExactDecimal, RefusesValuesWithoutDigits) {
    EXPECT_THROW(ExactDecimal(std::numeric_limits<ExtendedReal>::infinity()),
                 std::invalid_argument);
    EXPECT_THROW(ExactDecimal(-std::numeric_limits<ExtendedReal>::infinity()),
                 std::invalid_argument);
    EXPECT_THROW(ExactDecimal(std::numeric_limits<ExtendedReal>::quiet_NaN()),
                 std::invalid_argument);
}

struct RoundingCase {
    const char* digits;
    int exponent;
    int significant;
    const char* expectedDigits;
    int expectedExponent;
};

class SignificantDigitRounding : public ::testing::TestWithParam<RoundingCase> {};

TEST_P(SignificantDigitRounding, RoundsToNearestWithTiesToEven) {
    const RoundingCase& c = GetParam();
    const DecimalDigits rounded =
        RoundToSignificantDigits(DecimalDigits{true, c.digits, c.exponent}, c.significant);
    EXPECT_TRUE(rounded.negative);
    EXPECT_EQ(rounded.digits, c.expectedDigits);
    EXPECT_EQ(rounded.exponent, c.expectedExponent);
}

class SignificantDigitRoundingAway : public ::testing::TestWithParam<RoundingCase> {};

TEST_P(SignificantDigitRoundingAway, RoundsToNearestWithTiesAwayFromZero) {
    const RoundingCase& c = GetParam();
    const DecimalDigits rounded = RoundToSignificantDigits(
        DecimalDigits{false, c.digits, c.exponent}, c.significant, TieRule::AwayFromZero);
    EXPECT_FALSE(rounded.negative);
    EXPECT_EQ(rounded.digits, c.expectedDigits);
    EXPECT_EQ(rounded.exponent, c.expectedExponent);
}

INSTANTIATE_TEST_SUITE_P(Table, SignificantDigitRounding,
                         ::testing::Values(
                             // Short enough already: unchanged.
                             RoundingCase{"12345", 2, 18, "12345", 2},
                             // Below and above the half.
                             RoundingCase{"1234567890123456784", 1, 18, "123456789012345678", 1},
                             RoundingCase{"1234567890123456786", 1, 18, "123456789012345679", 1},
                             // Exactly half: to the even digit.
                             RoundingCase{"1000000000000000005", 19, 18, "1", 19},
                             RoundingCase{"1000000000000000015", 19, 18, "100000000000000002", 19},
                             // A digit beyond the five makes it more than half.
                             RoundingCase{"10000000000000000051", 19, 18, "100000000000000001", 19},
                             // The carry runs through every nine and adds a digit in front.
                             RoundingCase{"9999999999999999995", -3, 18, "1", -2},
                             // Rounding that leaves trailing zeros drops them.
                             RoundingCase{"1299", 0, 3, "13", 0}));

// Half away from zero decides only exact ties; below and above the half both rules agree.
INSTANTIATE_TEST_SUITE_P(TiesAwayFromZero, SignificantDigitRoundingAway,
                         ::testing::Values(RoundingCase{"125", 1, 2, "13", 1},
                                           RoundingCase{"135", 1, 2, "14", 1},
                                           RoundingCase{"1249", 1, 2, "12", 1},
                                           RoundingCase{"99995", 0, 4, "1", 1}));

struct DecimalsCase {
    const char* digits;
    int exponent;
    int decimals;
    TieRule ties;
    const char* expectedDigits;  // "" for zero
    int expectedExponent;
    const char* fixed;  // FixedDigits of the result with `decimals` decimals (at least 0)
};

void PrintTo(const DecimalsCase& c, std::ostream* out) {
    *out << "0." << c.digits << "e" << c.exponent << " to " << c.decimals << " decimals";
}

class DecimalPlaceRounding : public ::testing::TestWithParam<DecimalsCase> {};

TEST_P(DecimalPlaceRounding, RoundsAtThePlaceValueAndWritesFixedDigits) {
    const DecimalsCase& c = GetParam();
    const DecimalDigits rounded =
        RoundToDecimals(DecimalDigits{true, c.digits, c.exponent}, c.decimals, c.ties);
    EXPECT_TRUE(rounded.negative);
    EXPECT_EQ(rounded.digits, c.expectedDigits);
    EXPECT_EQ(rounded.exponent, c.expectedExponent);
    EXPECT_EQ(FixedDigits(rounded, std::max(c.decimals, 0), ','), c.fixed);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DecimalPlaceRounding,
    ::testing::Values(
        // 1.2345 to three decimals: 1.235 away from zero, 1.234 to even.
        DecimalsCase{"12345", 1, 3, TieRule::AwayFromZero, "1235", 1, "1,235"},
        DecimalsCase{"12345", 1, 3, TieRule::ToEven, "1234", 1, "1,234"},
        // Already short enough: unchanged, padded with zeros.
        DecimalsCase{"125", 1, 5, TieRule::ToEven, "125", 1, "1,25000"},
        // 0.0005 to three decimals: the first dropped digit is the first digit.
        DecimalsCase{"5", -3, 3, TieRule::AwayFromZero, "1", -2, "0,001"},
        DecimalsCase{"5", -3, 3, TieRule::ToEven, "", 0, "0,000"},
        // 0.00049 to three decimals: below the half, so zero.
        DecimalsCase{"49", -3, 3, TieRule::AwayFromZero, "", 0, "0,000"},
        // 0.00009 to three decimals: a whole place short of the half.
        DecimalsCase{"9", -4, 3, TieRule::AwayFromZero, "", 0, "0,000"},
        // 999.96 to one decimal: the carry adds a digit.
        DecimalsCase{"99996", 3, 1, TieRule::AwayFromZero, "1", 4, "1000,0"},
        // 1250 to the hundreds (decimals -2): 1300, or 1200 to even.
        DecimalsCase{"125", 4, -2, TieRule::AwayFromZero, "13", 4, "1300"},
        DecimalsCase{"125", 4, -2, TieRule::ToEven, "12", 4, "1200"},
        // Zero stays zero.
        DecimalsCase{"", 0, 2, TieRule::AwayFromZero, "", 0, "0,00"}));

}  // namespace
}  // namespace talvane

namespace talvane {
namespace {

// The oracle: the library's own conversion of the x87 long double with the same bits. Only
// where long double is the x87 type is that the same value; the tests that ask it skip
// elsewhere.
std::string LibraryGeneralText(ExtendedBits bits, int precision) {
    long double value = 0;
    std::memcpy(&value, &bits.significand, sizeof bits.significand);
    std::memcpy(reinterpret_cast<char*>(&value) + 8, &bits.signExponent,
                sizeof bits.signExponent);
    char buffer[128];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision)
            .ptr;
    return std::string(buffer, end);
}

void ExpectLibraryText(ExtendedBits bits, int precision) {
    ASSERT_EQ(GeneralText(ExtendedFromBits(bits), precision), LibraryGeneralText(bits, precision))
        << std::hex << bits.significand << " " << bits.signExponent << std::dec << " at "
        << precision << " digits";
}

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

constexpr const char* kNoX87Oracle =
    "the library's text of a long double is the oracle only where long double is the x87 type";

TEST(GeneralText, MatchesTheLibraryOnEveryKindOfValue) {
    if (!kLongDoubleIsX87)
        GTEST_SKIP() << kNoX87Oracle;
    // Zeros, infinities, a NaN, denormals, the smallest normal, the largest finite value, and
    // the values at the edges of the fixed-point form (1e-4, 1e-5, 1e20, 1e21 and their
    // neighbours, with 21 digits).
    const ExtendedBits table[] = {
        {0, 0x0000}, {0, 0x8000}, {kTop, 0x7fff}, {kTop, 0xffff}, {0xc000000000000000, 0x7fff},
        {1, 0x0000}, {0x7fffffffffffffff, 0x0000}, {kTop, 0x0001}, {~std::uint64_t{0}, 0x7ffe},
        {~std::uint64_t{0}, 0xfffe}, {kTop, 0x3fff}, {0xd1b71758e219652c, 0x3ff1},
        {0xd1b71758e219652b, 0x3ff1}, {0xa7c5ac471b478423, 0x3fee}, {0xad78ebc5ac620000, 0x4041},
        {0xad78ebc5ac61ffff, 0x4041}, {0xd8d726b7177a8000, 0x4044}, {0xd8d726b7177a7fff, 0x4044},
        {0xcccccccccccccccd, 0x3ffb}, {0xf99999999999999a, 0x3ffe},
    };
    for (const ExtendedBits& bits : table)
        for (const int precision : {1, 6, 17, 21})
            ExpectLibraryText(bits, precision);
}

TEST(GeneralText, MatchesTheLibraryOnRandomValuesAcrossTheRange) {
    if (!kLongDoubleIsX87)
        GTEST_SKIP() << kNoX87Oracle;
    std::mt19937_64 random(2026);
    for (int i = 0; i < 8000; ++i) {
        ExtendedBits bits;
        bits.significand = random() | kTop;
        // Half of them near 1 (the program's own values), half anywhere in the range.
        const auto biased = i % 2 == 0 ? static_cast<std::uint16_t>(16383 - 40 + random() % 80)
                                       : static_cast<std::uint16_t>(1 + random() % 0x7ffe);
        bits.signExponent = static_cast<std::uint16_t>(biased | (random() % 2 ? 0x8000 : 0));
        ExpectLibraryText(bits, 21);
        if (i % 8 == 0)
            ExpectLibraryText(bits, static_cast<int>(1 + random() % 25));
    }
}

TEST(GeneralText, RoundsExactTiesToEvenAsTheLibraryDoes) {
    if (!kLongDoubleIsX87)
        GTEST_SKIP() << kNoX87Oracle;
    // m / 2^j has the digits of m × 5^j; where that has exactly precision + 1 digits, the last
    // being 5, the value lies halfway between two texts. Both parities of the digit before occur.
    std::mt19937_64 random(7);
    int ties = 0;
    bool seenOddBefore = false, seenEvenBefore = false;
    for (int i = 0; i < 200000 && ties < 400; ++i) {
        const std::uint64_t m = (random() >> 34) | 1;  // odd, below 2^30
        const int j = static_cast<int>(1 + random() % 60);
        const int precision = static_cast<int>(1 + random() % 21);
        const ExtendedReal value = Ldexp(static_cast<ExtendedReal>(m), -j);
        const DecimalDigits exact = ExactDecimal(value);
        if (exact.digits.size() != static_cast<std::size_t>(precision) + 1)
            continue;
        ++ties;
        const char before = exact.digits[exact.digits.size() - 2];
        ((before - '0') % 2 ? seenOddBefore : seenEvenBefore) = true;
        ExpectLibraryText(ExtendedBitsOf(value), precision);
    }
    EXPECT_GE(ties, 400);
    EXPECT_TRUE(seenOddBefore && seenEvenBefore);
}

TEST(GeneralText, RefusesAPrecisionBelowOne) {
    EXPECT_THROW(GeneralText(1.5_ext, 0), std::invalid_argument);
}

}  // namespace
}  // namespace talvane
