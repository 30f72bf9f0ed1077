/*
 * Checks how ReadNumericField turns typed text into a FieldReading. Text is either accepted with a
 * value or refused with a Refusal that holds the entry, the message and a beep flag. Missing text
 * and non-numeric text get different messages, and each one quotes the label.
 */
#include "validation/numeric_field.h"

#include <gtest/gtest.h>

#include <cmath>

namespace talvane {
namespace {

constexpr const char* kSampleLabel = "Sample size of the normative sample:";

TEST(ReadNumericField, EmptyTextIsRefusedAsMissingData) {
    // Missing data puts two carriage returns before the bracketed label, against one for
    // non-numeric text, and the refusal's entry is empty.
    const FieldReading field = ReadNumericField("", kSampleLabel);
    ASSERT_FALSE(field.accepted());
    EXPECT_EQ(*field.refusal,
              (Refusal{"",
                       "INPUT ERROR\r\r(  Sample size of the normative sample:  )\r\r"
                       "Data have not been entered in this field.",
                       false}));
}

TEST(ReadNumericField, RefusedTextIsQuotedAsTyped) {
    const FieldReading field = ReadNumericField(" -5", kSampleLabel);
    ASSERT_FALSE(field.accepted());
    // The entry keeps the leading blank, so the label's two spaces plus that blank give three
    // spaces before -5.
    EXPECT_EQ(*field.refusal,
              (Refusal{" -5",
                       "INPUT ERROR\r(  Sample size of the normative sample:   -5  )\r\r"
                       "Enter numeric data only.",
                       false}));
}

TEST(ReadNumericField, NumbersAndBlanksAreAccepted) {
    const FieldReading number = ReadNumericField("12.5", kSampleLabel);
    EXPECT_TRUE(number.accepted());
    EXPECT_EQ(number.value, 12.5);
    // Text made only of blanks counts as zero, not as missing data.
    const FieldReading blanks = ReadNumericField("   ", kSampleLabel);
    EXPECT_TRUE(blanks.accepted());
    EXPECT_EQ(blanks.value, 0.0);
}

TEST(ReadNumericField, LoneSignAndPointAreAccepted) {
    const FieldReading minus = ReadNumericField("-", kSampleLabel);
    EXPECT_TRUE(minus.accepted());
    EXPECT_EQ(minus.value, 0.0);
    // Negative zero compares equal to 0.0, so only signbit shows that a lone minus is read as
    // -0.0.
    EXPECT_TRUE(std::signbit(minus.value));
    const FieldReading point = ReadNumericField(".", kSampleLabel);
    EXPECT_TRUE(point.accepted());
    EXPECT_EQ(point.value, 0.0);
}

// Each reading stands alone: a refusal is not carried into the next call.
TEST(ReadNumericField, EachCallGivesOnlyItsOwnVerdict) {
    // Exponent notation is refused even though it is a valid number in C.
    EXPECT_EQ(ReadNumericField("1e3", "Mean:").refusal->message,
              "INPUT ERROR\r(  Mean:  1e3  )\r\rEnter numeric data only.");
    EXPECT_TRUE(ReadNumericField("4", "Mean:").accepted());
    EXPECT_EQ(ReadNumericField("", "Mean:").refusal->message,
              "INPUT ERROR\r\r(  Mean:  )\r\rData have not been entered in this field.");
}

TEST(ReadNumericField, NumberTooLongForADoubleOverflows) {
    // Four hundred nines exceed the largest double (about 1.8e308), so this throws instead of
    // returning a refusal.
    EXPECT_THROW(ReadNumericField(std::string(400, '9'), "Mean:"), std::overflow_error);
}

}  // namespace
}  // namespace talvane
