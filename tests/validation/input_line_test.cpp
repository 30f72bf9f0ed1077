#include "validation/input_line.h"

#include <gtest/gtest.h>

#include <string>

namespace talvane {
namespace {

struct LineCase {
    std::string label;
    std::string text;
    std::string expected;
};

class FormatInputLineTable : public ::testing::TestWithParam<LineCase> {};

TEST_P(FormatInputLineTable, PairsLabelAndText) {
    const LineCase& c = GetParam();
    EXPECT_EQ(FormatInputLine(c.label, c.text), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormatInputLineTable,
    ::testing::Values(
        LineCase{"Correlation between Tests X and Y in normative sample:", "0.6",
                 " Correlation between Tests X and Y in normative sample= 0.6"},
        LineCase{"Sample size of the normative sample:", "25",
                 " Sample size of the normative sample= 25"},
        // Only the last colon ends the name.
        LineCase{"a:b:", "5", " a:b= 5"}, LineCase{"Ratio a:b", "2", " Ratio a= 2"},
        // Blanks and control characters around the label go; the text stays as typed.
        LineCase{"Mean:  \t", " 1 0", " Mean=  1 0"}, LineCase{"\x01Mean:\r\n", "3", " Mean= 3"},
        LineCase{"Mean:", "", " Mean= "},
        // Without a colon the label is used as given, and the text follows it directly.
        LineCase{"Score", "12", " Unnamed input X = Score12"},
        LineCase{"Score ", "12", " Unnamed input X = Score 12"}));

}  // namespace
}  // namespace talvane
