// The further tests an analysis can add: what each request runs, and the report's blocks.

#include "analysis/further_tests.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "analysis/posterior_simulation.h"

namespace talvane {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// A published worked example: controls X mean 60, SD 7; Y mean 24, SD 4.8; r 0.68; n 20. The
// case scores 33 and 15.
const AnalysisInputs kPublished{60, 7, 24, 4.8, 0.68, 20, 33, 15};

class FurtherTestsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        standardized = new AnalysisResult(RunAnalysis(kPublished, 20, TestKind::Standardized));
    }
    static void TearDownTestSuite() { delete standardized; }
    static AnalysisResult* standardized;
};
AnalysisResult* FurtherTestsTest::standardized = nullptr;

// Each request runs what it shows and what its summary needs, and nothing else.
TEST_F(FurtherTestsTest, EachRequestRunsWhatItNeeds) {
    struct Case {
        const char* name;
        FurtherTestsRequest request;
        TestKind kind;
        bool frequentistDeficits, bayesianDeficits, revised, unstandardized, summary;
    };
    FurtherTestsRequest deficits, frequentist, bayesianSummary, frequentistSummary;
    deficits.deficits = true;
    frequentist.frequentist = true;
    bayesianSummary.dissociation = true;
    frequentistSummary.dissociation = true;
    frequentistSummary.dissociationTests = TestFamily::Frequentist;
    const Case cases[] = {
        {"deficits", deficits, TestKind::Standardized, true, true, false, false, false},
        {"frequentist", frequentist, TestKind::Standardized, false, false, true, true, false},
        {"bayesian summary", bayesianSummary, TestKind::Standardized, false, true, false, false,
         true},
        {"frequentist summary, standardized", frequentistSummary, TestKind::Standardized, true,
         false, true, false, true},
        {"frequentist summary, unstandardized", frequentistSummary, TestKind::Unstandardized,
         true, false, false, true, true},
    };
    for (const Case& c : cases) {
        const FurtherTestsResult r =
            RunFurtherTests(kPublished, 20, c.kind, *standardized, c.request);
        EXPECT_EQ(r.frequentistX.has_value(), c.frequentistDeficits) << c.name;
        EXPECT_EQ(r.frequentistY.has_value(), c.frequentistDeficits) << c.name;
        EXPECT_EQ(r.bayesianX.has_value(), c.bayesianDeficits) << c.name;
        EXPECT_EQ(r.revised.has_value(), c.revised) << c.name;
        EXPECT_EQ(r.unstandardized.has_value(), c.unstandardized) << c.name;
        EXPECT_EQ(r.dissociation.has_value(), c.summary) << c.name;
    }
}

// The Bayesian summary judges the Bayesian difference test's own p, and the frequentist one
// the revised test's: the published example is a strong dissociation either way.
TEST_F(FurtherTestsTest, TheSummaryJudgesTheChosenTestsPValues) {
    FurtherTestsRequest request;
    request.dissociation = true;
    const FurtherTestsResult bayesian =
        RunFurtherTests(kPublished, 20, TestKind::Standardized, *standardized, request);
    EXPECT_EQ(bayesian.dissociationP->Difference, standardized->PValue);
    EXPECT_EQ(bayesian.dissociationP->DeficitX, bayesian.bayesianX->POneTailed);
    EXPECT_EQ(bayesian.dissociation->Pattern, DissociationPattern::StrongDissociation);

    request.dissociationTests = TestFamily::Frequentist;
    const FurtherTestsResult frequentist =
        RunFurtherTests(kPublished, 20, TestKind::Standardized, *standardized, request);
    EXPECT_EQ(frequentist.dissociationP->Difference, frequentist.revised->PTwoTailed);
    EXPECT_EQ(frequentist.dissociationP->DeficitY, frequentist.frequentistY->POneTailed);
    EXPECT_EQ(frequentist.dissociation->Pattern, DissociationPattern::StrongDissociation);
}

// The report's blocks, in their order, with the published figures at the report's precision
// and the decimal separator asked for.
TEST_F(FurtherTestsTest, ReportBlocksInOrderWithTheSeparator) {
    FurtherTestsRequest request;
    request.deficits = request.frequentist = request.dissociation = true;
    request.dissociationTests = TestFamily::Frequentist;
    request.directionY = DeficitDirection::HigherIsWorse;
    const FurtherTestsResult r =
        RunFurtherTests(kPublished, 20, TestKind::Standardized, *standardized, request);
    const std::vector<std::string> lines = FurtherTestsReport(r, request, ',');
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1],
              " Tests for a deficit on each test (lower scores are worse on Test X, higher on "
              "Test Y):");
    EXPECT_EQ(lines[2], " Test X, the t test for a single case:");
    // Published: t = -3.7642, one-tailed p = 0.000656, Z-CC interval [-5.143, -2.558],
    // percentage interval [0.0000135, 0.526].
    EXPECT_EQ(lines[3],
              "   t = -3,764 with 19 degrees of freedom; one-tailed p = 0,00066, two-tailed p = "
              "0,00131");
    EXPECT_EQ(lines[4],
              "   Percentage of controls below the case = 0,066%, 95% interval 0,000% to 0,526%");
    EXPECT_EQ(lines[5], "   Z-CC = -3,857, 95% interval -5,143 to -2,558");
    // Y's deficit lies in high scores now: the one-tailed p is the upper tail.
    EXPECT_THAT(lines, Contains(HasSubstr("one-tailed p = 0,95849, two-tailed p = 0,08301")));
    // Published: the revised test |c| = 2.2998, p = 0.03296; the unstandardized test
    // t = -3.4224, p = 0.00286.
    EXPECT_THAT(lines, Contains("   t = -2,300 with 19 degrees of freedom; two-tailed p = 0,03296"));
    EXPECT_THAT(lines, Contains("   t = -3,422 with 19 degrees of freedom; two-tailed p = 0,00286"));
    const auto at = [&lines](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
    EXPECT_LT(at(" Tests for a deficit on each test (lower scores are worse on Test X, higher on "
                 "Test Y):"),
              at(" Frequentist tests of the difference between the case's scores:"));
    EXPECT_LT(at(" Frequentist tests of the difference between the case's scores:"),
              at(" Dissociation summary:"));
    // The p values' line is broken as the summary's lines are, within the viewer's width.
    ASSERT_GE(lines.size(), 2U);
    EXPECT_EQ(lines[lines.size() - 2],
              " p values judged: deficit on Test X 0,00066 and on Test Y 0,95849");
    EXPECT_EQ(lines.back(), " (one-tailed), difference 0,03296 (two-tailed)");
    for (auto line = lines.begin() + at(" Dissociation summary:"); line != lines.end(); ++line)
        EXPECT_LE(line->size(), DissociationLineWidth) << *line;
    // Nothing asked, nothing added.
    EXPECT_TRUE(FurtherTestsReport(r, FurtherTestsRequest{}, '.').empty());
}

}  // namespace
}  // namespace talvane
