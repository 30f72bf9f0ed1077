/*
 * Checks the text lines that AppendProfileReport adds for a profile analysis. Result fills a
 * two-test profile of 12 controls, and kTests and kScores give the case's test names and scores.
 * The expected lines fix the layout and rounding, the note added when the median is at its bound,
 * and the note that takes the interval's place. A second test shows that a report appended after
 * earlier lines starts with a rule line.
 */
#include "requests/profile_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/report.h"
#include "validation/texts.h"

namespace talvane {
namespace {

// The values show the rounding: -1.23456 prints as -1.235, and a hotellingP of 0.4600449 prints as
// 46.004%.
ProfileResult Result() {
    ProfileResult r;
    r.tests = 2;
    r.n = 12;
    r.z = {-1.23456, 0.5};
    r.distance = 2.0006;
    r.hotellingT2 = 1.8466;
    r.hotellingF = 0.83934;
    r.hotellingP = 0.4600449;
    r.chiSquare = 2.18236;
    r.chiSquareP = 0.33584;
    r.median = {0.40123, false};
    r.lower = {0.0451, false};
    r.upper = {0.912344, false};
    return r;
}

const std::vector<std::string> kTests = {"memory", "speed"};
// 1234567 shows "%g" switching to exponent form: 1.23457e+06.
const std::vector<double> kScores = {38.25, 1234567};

// The report's lines, with the case's scores as "%g" prints them, the z scores and statistics
// to three decimals and the percentages to three decimals; the median's bound and a note in
// place of the interval.
TEST(ProfileReport, LinesOfTheReport) {
    std::vector<std::string> lines;
    AppendProfileReport(lines, Result(), "controls.csv", kTests, kScores);
    // The interval line comes from lower and upper, so 0.0451 prints as 4.510%.
    const std::vector<std::string> expected = {
        "",
        " " + std::string(ProgramTitle),
        "",
        " Abnormality of the case's profile on 2 tests (Mahalanobis distance)",
        " Controls: controls.csv (n = 12)",
        " The case's scores and z scores:",
        "   memory = 38.25 (z = -1.235)",
        "   speed = 1.23457e+06 (z = 0.500)",
        "",
        " Squared Mahalanobis distance from the controls' means = 2.001",
        " Percentage of controls with a more unusual profile:",
        "   Hotelling's T-squared test             = 46.004%  (T-squared 1.847; F 0.839 with 2 "
        "and 10 df)",
        "   Maximum-likelihood chi-square plug-in  = 33.584%  (chi-square 2.182 with 2 df)",
        "   Median estimate (non-central F)        = 40.123%",
        "   its 95% interval                       = 4.510% to 91.234%",
    };
    EXPECT_EQ(lines, expected);

    ProfileResult bound = Result();
    bound.median.atBound = true;
    lines.clear();
    AppendProfileReport(lines, bound, "c", kTests, kScores);
    // Index 13 is the median's line; the bound note is added to the end of it.
    EXPECT_EQ(lines.at(13),
              "   Median estimate (non-central F)        = 40.123%  (at its bound: "
              "F0 lies below the F's median)");

    ProfileResult note = Result();
    note.intervalNote = ProfileIntervalMessage;
    lines.clear();
    AppendProfileReport(lines, note, "c", kTests, kScores);
    // With a note the report has 14 lines instead of 15, and the note is the last of them.
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines.back(), "   " + std::string(ProfileIntervalMessage));
}

// A second report follows a rule line, as a second analysis's does.
TEST(ProfileReport, RuleLineAfterAnEarlierReport) {
    std::vector<std::string> lines = {"earlier"};
    AppendProfileReport(lines, Result(), "c", kTests, kScores);
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(lines[1], ReportRuleLine);
    EXPECT_EQ(lines[1], std::string(96, '_'));
    EXPECT_EQ(lines[2], "");
    // 1 earlier line, the rule and the report's own 15 lines give 17; the blank at index 2 is the
    // report's first line.
    EXPECT_EQ(lines.size(), 17u);
}

}  // namespace
}  // namespace talvane
