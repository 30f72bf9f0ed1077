#include "validation/numeric_field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/recording_platform.h"

namespace talvane {
namespace {

using testing::RecordedMessage;
using testing::RecordingPlatform;

constexpr const char* kSampleLabel = "Sample size of the normative sample:";

RecordedMessage Warning(const std::string& text) {
    return {MessageKind::Warning, "Warning", text, MessageButtons::Ok};
}

class ReadNumericFieldTest : public ::testing::Test {
  protected:
    RecordingPlatform platform;
};

TEST_F(ReadNumericFieldTest, EmptyTextIsReportedAsMissingData) {
    InputError = false;
    ReadNumericField("", kSampleLabel);
    EXPECT_TRUE(InputError);
    EXPECT_EQ(platform.messages,
              std::vector{Warning("INPUT ERROR\r\r(  Sample size of the normative sample:  )\r\r"
                                  "Data have not been entered in this field.")});
    EXPECT_EQ(platform.beeps, 0);
}

TEST_F(ReadNumericFieldTest, RefusedTextIsQuotedAsTyped) {
    InputError = false;
    ReadNumericField(" -5", kSampleLabel);
    EXPECT_TRUE(InputError);
    EXPECT_EQ(platform.messages,
              std::vector{Warning("INPUT ERROR\r(  Sample size of the normative sample:   -5  )\r\r"
                                  "Enter numeric data only.")});
    EXPECT_EQ(platform.beeps, 0);
}

TEST_F(ReadNumericFieldTest, NumberClearsAnEarlierError) {
    InputError = true;
    EXPECT_EQ(ReadNumericField("12.5", kSampleLabel), 12.5);
    EXPECT_FALSE(InputError);
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(ReadNumericFieldTest, BlanksOnlyReadAsZeroWithoutComplaint) {
    InputError = true;
    EXPECT_EQ(ReadNumericField("   ", kSampleLabel), 0.0);
    EXPECT_FALSE(InputError);
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(ReadNumericFieldTest, LoneSignAndPointAreAccepted) {
    const double minus = ReadNumericField("-", kSampleLabel);
    EXPECT_FALSE(InputError);
    EXPECT_EQ(minus, 0.0);
    EXPECT_TRUE(std::signbit(minus));
    EXPECT_EQ(ReadNumericField(".", kSampleLabel), 0.0);
    EXPECT_FALSE(InputError);
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(ReadNumericFieldTest, EachCallShowsOnlyItsOwnMessage) {
    ReadNumericField("1e3", "Mean:");
    EXPECT_TRUE(InputError);
    ReadNumericField("4", "Mean:");
    EXPECT_FALSE(InputError);
    ReadNumericField("", "Mean:");
    EXPECT_TRUE(InputError);
    ASSERT_EQ(platform.messages.size(), 2u);
    EXPECT_EQ(platform.messages[0].text,
              "INPUT ERROR\r(  Mean:  1e3  )\r\rEnter numeric data only.");
    EXPECT_EQ(platform.messages[1].text,
              "INPUT ERROR\r\r(  Mean:  )\r\rData have not been entered in this field.");
}

}  // namespace
}  // namespace talvane
