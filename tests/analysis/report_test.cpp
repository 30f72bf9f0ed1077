/*
 * Checks AppendReport, which appends a text report of one analysis to a vector of lines: a rule
 * when earlier text exists, the notes if any, the inputs as typed, the z scores, p value, point
 * estimate and chosen limits. When asked through ReportExtras, it also adds an effect size block
 * or a controls line. SampleResult and SampleInputs give one fixed analysis, and ReportTest holds
 * the lines, result and inputs as fields so a test can change one before calling Append. Whole
 * reports are compared with golden files; the parameterized suites check the limit lines and how
 * numbers are rounded and padded.
 */
#include "analysis/report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/extended_print.h"
#include "validation/texts.h"

namespace talvane {
namespace {

// Opens in binary so line endings stay as stored; getline splits only at '\n', so any '\r' stays
// on its line and must match the report. A missing file fails the EXPECT and returns no lines, so
// the comparison then fails as well.
std::vector<std::string> ReadGoldenLines(const std::string& name) {
    std::ifstream in(std::filesystem::path(TALVANE_TEST_DATA_DIR) / name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// One analysis of a case scoring 95 and 40 against controls with means 100 and 50, standard
// deviations 15 and 10, correlation 0.6 and n = 30.
AnalysisResult SampleResult() {
    AnalysisResult result;
    // Each z score is computed in extended precision and rounded once to double: (95 - 100) / 15 =
    // -1/3 and (40 - 50) / 10 = -1.
    result.ZScoreX = static_cast<double>((95.0_ext - 100.0_ext) / 15.0_ext);
    result.ZScoreY = static_cast<double>((40.0_ext - 50.0_ext) / 10.0_ext);
    result.PointEstimate = ExtendedConstant(23.247101153134007L, 0xb9fa102b5c1d96e6, 0x4003);
    // The p value is the percentage divided by 50: 23.247 / 50 gives 0.46494 when shown with five
    // decimals.
    result.PValue = result.PointEstimate / 50;
    result.Folded = false;
    // Limits are plain doubles; the report shows three decimals, so 38.273556... appears as
    // 38.274%.
    result.LowerLimit = 11.218123138520212;
    result.UpperLimit = 38.273556590117316;
    result.LowerLimitOneSided = 12.902757051468478;
    result.UpperLimitOneSided = 35.93185484342611;
    return result;
}

std::vector<InputEntry> SampleInputs() {
    const char* texts[] = {"100", "15", "50", "10", "0.6", "30", "95", "40"};
    std::vector<InputEntry> inputs;
    // texts holds eight values, one for each label, in the same order as InputLabels.
    for (std::size_t i = 0; i < InputLabels.size(); ++i) {
        inputs.push_back({texts[i], std::string(InputLabels[i])});
    }
    return inputs;
}

// Fields are set up again for each test: lines starts empty and result and inputs start as the
// sample, so a test may replace any of them before Append.
class ReportTest : public ::testing::Test {
  protected:
    // Appends one report with the sample inputs; the rest is given per test.
    void Append(TestKind testKind = TestKind::Standardized,
                LimitsKind limitsKind = LimitsKind::TwoSided,
                const std::vector<std::string>& notes = {}, char separator = '.') {
        // Passes the program's own title and notes caption, so the golden files hold the wording
        // the program really prints.
        AppendReport(lines, result, testKind, limitsKind, ProgramTitle, NotesCaption, notes, inputs,
                     separator);
    }

    std::vector<std::string> lines;
    AnalysisResult result = SampleResult();
    std::vector<InputEntry> inputs = SampleInputs();
};

TEST_F(ReportTest, StandardizedTwoSidedIntoAnEmptyViewer) {
    Append(TestKind::Standardized, LimitsKind::TwoSided);
    EXPECT_EQ(lines, ReadGoldenLines("report_standardized.txt"));
}

TEST_F(ReportTest, UnstandardizedOneSidedWithNotesAfterEarlierText) {
    // The report must go after existing text, leaving that text as the first line, and the rest
    // must match the golden file line for line.
    lines = {"earlier text"};
    Append(TestKind::Unstandardized, LimitsKind::OneSidedLower,
           {"Patient AB, second assessment", "tested after a short break",
            "(scores from the morning session)"});
    const std::vector<std::string> expected =
        ReadGoldenLines("report_unstandardized_notes_one_sided.txt");
    ASSERT_EQ(lines.size(), expected.size() + 1);
    EXPECT_EQ(lines.front(), "earlier text");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), expected);
}

TEST_F(ReportTest, SecondReportStartsWithTheRuleRightAfterTheLastLimitLine) {
    Append();
    const std::size_t firstLength = lines.size();
    EXPECT_EQ(lines.front(), "");
    Append();
    // The first report starts with an empty line and the second with a rule of 96 underscores,
    // followed by the same lines as the first, so the total is twice the first report plus one
    // line.
    ASSERT_EQ(lines.size(), 2 * firstLength + 1);
    EXPECT_EQ(lines[firstLength - 1], " Bayesian 95% upper limit   = 38.274%");
    EXPECT_EQ(lines[firstLength], std::string(96, '_'));
    EXPECT_EQ(std::vector<std::string>(lines.begin() + firstLength + 1, lines.end()),
              std::vector<std::string>(lines.begin(), lines.begin() + firstLength));
}

TEST_F(ReportTest, NoNotesMeansInputsFollowTheTwoEmptyLines) {
    Append();
    ASSERT_GT(lines.size(), 9u);
    // Without notes, the INPUTS heading sits at index 8; with notes it moves down by one line per
    // note plus one line holding a single blank.
    EXPECT_EQ(lines[6], "");
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(lines[8], " INPUTS:");
}

TEST_F(ReportTest, NotesTakeTheCaptionThenIndentThenABlankLine) {
    Append(TestKind::Standardized, LimitsKind::TwoSided, {"first", "second", "third"});
    ASSERT_GT(lines.size(), 12u);
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(lines[8], " User's Notes: first");
    // Lines after the first note are indented by 15 spaces, the width of " User's Notes: ", so the
    // notes line up under each other.
    EXPECT_EQ(lines[9], "               second");
    EXPECT_EQ(lines[10], "               third");
    EXPECT_EQ(lines[11], " ");
    EXPECT_EQ(lines[12], " INPUTS:");
}

TEST_F(ReportTest, SingleNoteLineAndEmptyNoteLinesAreKept) {
    // A single empty note still gets the caption line (nothing after the caption) and the closing
    // line holding one blank.
    Append(TestKind::Standardized, LimitsKind::TwoSided, {""});
    EXPECT_EQ(lines[8], " User's Notes: ");
    EXPECT_EQ(lines[9], " ");
    EXPECT_EQ(lines[10], " INPUTS:");
}

TEST_F(ReportTest, InputLinesShowTheTextsAsTyped) {
    // The input line is a blank, the label with its trailing ':' turned into '=', then a blank and
    // the text as typed. So " 100" gives two blanks before 100. A label without a colon becomes "
    // Unnamed input X = " followed by the label and then the text, as in "No colon-".
    inputs = {{" 100", "Mean:"}, {"007", "Size:"}, {"-", "No colon"}};
    Append();
    const std::vector<std::string> expected = {" Mean=  100", " Size= 007",
                                               " Unnamed input X = No colon-"};
    // Two empty lines follow the last input before the OUTPUTS heading, so with three inputs at 10
    // to 12, OUTPUTS lands at 15.
    ASSERT_GT(lines.size(), 13u);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 10, lines.begin() + 13), expected);
    EXPECT_EQ(lines[13], "");
    EXPECT_EQ(lines[14], "");
    EXPECT_EQ(lines[15], " OUTPUTS:");
}

// Expected end of the report for one limits kind: the point estimate and then one or two limit
// lines.
struct LimitsCase {
    LimitsKind kind;
    std::vector<std::string> lastLines;  // from the point estimate to the end
};

class ReportLimits : public ReportTest, public ::testing::WithParamInterface<LimitsCase> {};

TEST_P(ReportLimits, ShowOnlyTheChosenLimits) {
    Append(TestKind::Standardized, GetParam().kind);
    const std::vector<std::string>& expected = GetParam().lastLines;
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.end() - expected.size(), lines.end()), expected);
    // The heading before the point estimate is the same for all three kinds, so only the limit
    // lines differ.
    EXPECT_EQ(lines[lines.size() - expected.size() - 1],
              " Percentage of control population exhibiting a more extreme discrepancy in the "
              "same direction as case:");
}

// The one-sided lines use LowerLimitOneSided 12.902757... shown as 12.903% and UpperLimitOneSided
// 35.931854... shown as 35.932%, with a longer label and two blanks before '='.
INSTANTIATE_TEST_SUITE_P(
    Table, ReportLimits,
    ::testing::Values(LimitsCase{LimitsKind::TwoSided,
                                 {" Bayesian point estimate    = 23.247%",
                                  " Bayesian 95% lower limit   = 11.218%",
                                  " Bayesian 95% upper limit   = 38.274%"}},
                      LimitsCase{LimitsKind::OneSidedLower,
                                 {" Bayesian point estimate    = 23.247%",
                                  " Bayesian 95% lower limit (one-sided)  = 12.903%"}},
                      LimitsCase{LimitsKind::OneSidedUpper,
                                 {" Bayesian point estimate    = 23.247%",
                                  " Bayesian 95% upper limit (one-sided)  = 35.932%"}}));

// A result to print, the decimal separator to print it with, and the six number lines expected
// from it.
struct NumbersCase {
    const char* name;
    AnalysisResult result;
    char separator;
    std::vector<std::string> outputLines;  // z scores, p value, point estimate, two limits
};

void PrintTo(const NumbersCase& c, std::ostream* out) {
    *out << c.name;
}

// Sets the z scores, the estimate, p value estimate / 50 and the two-sided limits; Folded and the
// one-sided limits keep their defaults, which the two-sided report does not show.
AnalysisResult Result(double zx, double zy, ExtendedReal estimate, double lower, double upper) {
    AnalysisResult result;
    result.ZScoreX = zx;
    result.ZScoreY = zy;
    result.PointEstimate = estimate;
    result.PValue = estimate / 50;
    result.LowerLimit = lower;
    result.UpperLimit = upper;
    return result;
}

class ReportNumbers : public ReportTest, public ::testing::WithParamInterface<NumbersCase> {};

TEST_P(ReportNumbers, AreRoundedAndPadded) {
    result = GetParam().result;
    Append(TestKind::Standardized, LimitsKind::TwoSided, {}, GetParam().separator);
    const std::size_t n = lines.size();
    // Counted from the end: n - 11 and n - 10 are the two z scores, n - 6 the p value line, and n
    // - 3 to n - 1 the point estimate and two limits; the other lines are not checked here.
    const std::vector<std::string> shown = {lines[n - 11], lines[n - 10], lines[n - 6],
                                            lines[n - 3],  lines[n - 2],  lines[n - 1]};
    EXPECT_EQ(shown, GetParam().outputLines);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReportNumbers,
    ::testing::Values(
        NumbersCase{"half rounds up, zero without sign",
                    Result(0.0625, -0.0004, 2.5_ext, 0.0, 100.0),
                    '.',
                    {" Individual's score on Test X expressed as z score = 0.063",
                     " Individual's score on Test Y expressed as z score = 0.000", " p = 0.05000 ",
                     " Bayesian point estimate    = 2.500%", " Bayesian 95% lower limit   = 0.000%",
                     " Bayesian 95% upper limit   = 100.000%"}},
        NumbersCase{"negative half and small limits",
                    Result(-0.0625, 12.3456, ExtendedConstant(0.0004L, 0xd1b71758e219652c, 0x3ff3),
                           0.0005, 0.0125),
                    '.',
                    {" Individual's score on Test X expressed as z score = -0.063",
                     " Individual's score on Test Y expressed as z score = 12.346", " p = 0.00001 ",
                     " Bayesian point estimate    = 0.000%", " Bayesian 95% lower limit   = 0.001%",
                     " Bayesian 95% upper limit   = 0.013%"}},
        NumbersCase{
            "user's decimal separator",
            Result(-0.3333333333333333, -1.0,
                   ExtendedConstant(23.247101153134007L, 0xb9fa102b5c1d96e6, 0x4003),
                   11.218123138520212, 38.273556590117316),
            ',',
            {" Individual's score on Test X expressed as z score = -0,333",
             " Individual's score on Test Y expressed as z score = -1,000", " p = 0,46494 ",
             " Bayesian point estimate    = 23,247%", " Bayesian 95% lower limit   = 11,218%",
             " Bayesian 95% upper limit   = 38,274%"}}));

}  // namespace
}  // namespace talvane

namespace talvane {
namespace {

// The effect size block, asked for, follows the limits; a one-sided limit names the end of
// Z-DCC's interval it comes from, which a folded percentage swaps.
TEST(ReportExtras, EffectSizeBlockForEachLimitsKind) {
    AnalysisResult result = SampleResult();
    result.ZDcc = 0.7453559924999299;
    result.ZDccLower = 0.29830402598831962;
    result.ZDccUpper = 1.215009513947608;
    result.ZDccLowerOneSided = 0.36884284271329387;
    result.ZDccUpperOneSided = 1.1370994881142491;
    struct Case {
        LimitsKind kind;
        bool folded;
        std::vector<std::string> tail;
    };
    const std::string head =
        " Effect size of the case's difference (Z-DCC), with limits from the same draws:";
    // Folded swaps which end of Z-DCC a one-sided limit uses. Unfolded, a lower limit takes
    // ZDccLowerOneSided, shown as 0.369; folded, it takes ZDccUpperOneSided, shown as 1.137. A
    // closing line names the end used.
    const Case cases[] = {
        {LimitsKind::TwoSided,
         false,
         {"", head, " Point estimate of Z-DCC    = 0.745",
          " Bayesian 95% interval      = 0.298 to 1.215"}},
        {LimitsKind::OneSidedLower,
         false,
         {"", head, " Point estimate of Z-DCC    = 0.745",
          " Bayesian 95% lower limit (one-sided)  = 0.369",
          " (the lower end of Z-DCC's interval: it gives the percentage's one-sided lower "
          "limit)"}},
        {LimitsKind::OneSidedLower,
         true,
         {"", head, " Point estimate of Z-DCC    = 0.745",
          " Bayesian 95% upper limit (one-sided)  = 1.137",
          " (the upper end of Z-DCC's interval: it gives the percentage's one-sided lower "
          "limit)"}},
        {LimitsKind::OneSidedUpper,
         false,
         {"", head, " Point estimate of Z-DCC    = 0.745",
          " Bayesian 95% upper limit (one-sided)  = 1.137",
          " (the upper end of Z-DCC's interval: it gives the percentage's one-sided upper "
          "limit)"}},
        {LimitsKind::OneSidedUpper,
         true,
         {"", head, " Point estimate of Z-DCC    = 0.745",
          " Bayesian 95% lower limit (one-sided)  = 0.369",
          " (the lower end of Z-DCC's interval: it gives the percentage's one-sided upper "
          "limit)"}},
    };
    for (const Case& c : cases) {
        result.Folded = c.folded;
        std::vector<std::string> plain, extended;
        // The same result is rendered without and then with extras, so the extended report must be
        // the plain one with the effect size lines appended and no earlier line changed.
        AppendReport(plain, result, TestKind::Standardized, c.kind, ProgramTitle, NotesCaption, {},
                     SampleInputs(), '.');
        ReportExtras extras;
        extras.effectSize = true;
        AppendReport(extended, result, TestKind::Standardized, c.kind, ProgramTitle, NotesCaption,
                     {}, SampleInputs(), '.', extras);
        ASSERT_EQ(extended.size(), plain.size() + c.tail.size()) << c.kind;
        EXPECT_EQ(std::vector<std::string>(extended.begin(), extended.begin() + plain.size()),
                  plain);
        EXPECT_EQ(std::vector<std::string>(extended.begin() + plain.size(), extended.end()), c.tail)
            << c.kind << (c.folded ? " folded" : "");
    }
}

TEST(ReportExtras, ControlsLineFollowsTheOptionLine) {
    std::vector<std::string> lines;
    ReportExtras extras;
    // The controls line goes two lines below the INPUTS heading and pushes the first input line
    // down from 10 to 11.
    extras.controlsLine = " Controls: controls.csv (n = 20)";
    AppendReport(lines, SampleResult(), TestKind::Standardized, LimitsKind::TwoSided, ProgramTitle,
                 NotesCaption, {}, SampleInputs(), '.', extras);
    ASSERT_GT(lines.size(), 11u);
    EXPECT_EQ(lines[8], " INPUTS:");
    EXPECT_EQ(lines[10], " Controls: controls.csv (n = 20)");
    EXPECT_EQ(lines[11], " Mean of the control or normative sample on Test X= 100");
}

}  // namespace
}  // namespace talvane
