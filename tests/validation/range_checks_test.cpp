/*
 * Tests the three range checks for standard deviation, correlation and sample size. Each check
 * takes a label and a value and returns no Refusal when the value is acceptable. Otherwise the
 * Refusal's message quotes the label and the value in fixed notation with three decimals, using
 * the decimal separator currently set. That separator is global state, so the test that changes it
 * restores it afterwards.
 */
#include "validation/range_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "validation/decimal_separator.h"

namespace talvane {
namespace {

using Check = std::optional<Refusal> (*)(std::string_view, double);

// One row of a parameterized suite: which check to run, the value, and the expected warning.
struct CheckCase {
    const char* name;
    Check check;
    double value;
    // Empty when the value is acceptable; otherwise the whole warning text.
    std::string message;
};

// googletest uses this to show a failing parameter as its name and value rather than as raw bytes.
void PrintTo(const CheckCase& c, std::ostream* out) {
    *out << c.name << " " << c.value;
}

const std::string kSd = "Standard deviation for the normative sample on Test X:";
const std::string kR = "Correlation between Tests X and Y in normative sample:";
const std::string kN = "Sample size of the normative sample:";

// Each builder reproduces a whole refusal: a single carriage return after INPUT ERROR and after
// the bracket, then the rule. The correlation text keeps its double space before -1.0 and its
// trailing space.
std::string SdRefusal(const std::string& value) {
    return "INPUT ERROR\r(  " + kSd + "  " + value + "  )\r" +
           "Standard deviations must have a positive value.";
}
std::string CorrelationRefusal(const std::string& value) {
    return "INPUT ERROR\r(  " + kR + "  " + value + "  )\r" +
           "The correlation must lie between  -1.0 and 1.0. ";
}
std::string SampleRefusal(const std::string& value) {
    return "INPUT ERROR\r(  " + kN + "  " + value + "  )\r" +
           "The value for sample size must be an integer greater than 2.";
}

class RangeCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(RangeCheck, AcceptsOrExplains) {
    const CheckCase& c = GetParam();
    // The label is chosen by comparing function pointers, and any check other than the first two
    // gets the sample-size label.
    const std::string& label = c.check == &CheckStandardDeviation ? kSd
                               : c.check == &CheckCorrelation     ? kR
                                                                  : kN;
    const std::optional<Refusal> refusal = c.check(label, c.value);
    // A refusal must come back exactly when a message is expected.
    EXPECT_EQ(!refusal, c.message.empty());
    if (refusal) {
        EXPECT_EQ(refusal->message, c.message);
        // The entry is the value as the message quotes it.
        EXPECT_NE(c.message.find("  " + refusal->entry + "  )"), std::string::npos);
        EXPECT_FALSE(refusal->beep);
    }
}

// Any positive value passes, even 1e-300. Negative zero is refused and printed as 0.000, with no
// minus sign.
INSTANTIATE_TEST_SUITE_P(
    StandardDeviation, RangeCheck,
    ::testing::Values(CheckCase{"sd", &CheckStandardDeviation, 15, ""},
                      CheckCase{"sd", &CheckStandardDeviation, 1e-300, ""},
                      CheckCase{"sd", &CheckStandardDeviation, 0, SdRefusal("0.000")},
                      CheckCase{"sd", &CheckStandardDeviation, -0.0, SdRefusal("0.000")},
                      CheckCase{"sd", &CheckStandardDeviation, -2.5, SdRefusal("-2.500")}));

// Only values strictly between -1 and 1 pass: the doubles just inside either bound pass, and -1
// and 1 themselves are refused.
INSTANTIATE_TEST_SUITE_P(
    Correlation, RangeCheck,
    ::testing::Values(CheckCase{"r", &CheckCorrelation, 0.999, ""},
                      CheckCase{"r", &CheckCorrelation, -0.999, ""},
                      CheckCase{"r", &CheckCorrelation, 0, ""},
                      CheckCase{"r", &CheckCorrelation, std::nextafter(1.0, 0.0), ""},
                      CheckCase{"r", &CheckCorrelation, std::nextafter(-1.0, 0.0), ""},
                      CheckCase{"r", &CheckCorrelation, 1, CorrelationRefusal("1.000")},
                      CheckCase{"r", &CheckCorrelation, -1, CorrelationRefusal("-1.000")},
                      CheckCase{"r", &CheckCorrelation, 1.5, CorrelationRefusal("1.500")},
                      CheckCase{"r", &CheckCorrelation, -12, CorrelationRefusal("-12.000")}));

// Sample sizes beyond the 32-bit range are refused like any other bad sample size, so the
// analysis never has to truncate them.
INSTANTIATE_TEST_SUITE_P(
    SampleSize, RangeCheck,
    ::testing::Values(
        CheckCase{"n", &CheckSampleSize, 3, ""}, CheckCase{"n", &CheckSampleSize, 30, ""},
        CheckCase{"n", &CheckSampleSize, 999999, ""},
        CheckCase{"n", &CheckSampleSize, 2147483647.0, ""},
        CheckCase{"n", &CheckSampleSize, 2, SampleRefusal("2.000")},
        CheckCase{"n", &CheckSampleSize, 2.5, SampleRefusal("2.500")},
        CheckCase{"n", &CheckSampleSize, 3.5, SampleRefusal("3.500")},
        CheckCase{"n", &CheckSampleSize, 10.5, SampleRefusal("10.500")},
        CheckCase{"n", &CheckSampleSize, 0, SampleRefusal("0.000")},
        CheckCase{"n", &CheckSampleSize, -0.0, SampleRefusal("0.000")},
        CheckCase{"n", &CheckSampleSize, -4, SampleRefusal("-4.000")},
        CheckCase{"n", &CheckSampleSize, std::nextafter(3.0, 4.0), SampleRefusal("3.000")},
        CheckCase{"n", &CheckSampleSize, 2147483648.0, SampleRefusal("2147483648.000")},
        CheckCase{"n", &CheckSampleSize, 3e9, SampleRefusal("3000000000.000")},
        // 1e300 as a double is 1.0000000000000000525...e300; 18 digits keep ...005.
        CheckCase{"n", &CheckSampleSize, 1e300,
                  SampleRefusal("100000000000000005" + std::string(283, '0') + ".000")},
        CheckCase{"n", &CheckSampleSize, -1e300,
                  SampleRefusal("-100000000000000005" + std::string(283, '0') + ".000")},
        CheckCase{"n", &CheckSampleSize, -1e-300, SampleRefusal("0.000")}));

// The separator is shared by every test, so TearDown puts the point back even when an assertion
// fails partway.
class RangeCheckSeparator : public ::testing::Test {
  protected:
    void TearDown() override { SetDecimalSeparator('.'); }
};

TEST_F(RangeCheckSeparator, MessageUsesTheUsersDecimalSeparator) {
    SetDecimalSeparator(',');
    const std::optional<Refusal> refusal = CheckSampleSize(kN, 10.5);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->message, SampleRefusal("10,500"));
    // The entry uses the comma too, not only the message text.
    EXPECT_EQ(refusal->entry, "10,500");
}

TEST(DecimalSeparator, IsAPointUntilSet) {
    // This expects the point, so it depends on every earlier test having restored it.
    EXPECT_EQ(DecimalSeparator(), '.');
    SetDecimalSeparator(',');
    EXPECT_EQ(DecimalSeparator(), ',');
    SetDecimalSeparator('.');
}

}  // namespace
}  // namespace talvane
