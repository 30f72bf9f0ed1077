/*
 * Checks how a named request, made of Test X and Test Y given by column name, covariates given as
 * name=value options and the case's two score texts, is vetted and turned into an analysis.
 * Request builds such a request with memory and speed as the tests. FromTable gets the column
 * names from ColumnsOf, parses a table under those names with ParseScoreTable, and passes the
 * parse result to ReadNamedColumnsAnalysis. The tests cover conflicting names, choices that cannot
 * take covariates, number reading, the built analysis and the order in which refusals come, both
 * from a table and from a summary known only by its statistics.
 */
#include "requests/named_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "validation/numeric_field.h"
#include "validation/texts.h"

namespace talvane {
namespace {

// Eight controls with an id, two tests and two covariates; age runs from 55 to 84.
const std::string kControls =
    "id,memory,speed,age,education\n"
    "c1,49,34.5,65,10\nc2,56.7,36.6,81,16\nc3,50.7,32.6,84,16\nc4,58.1,41,55,14\n"
    "c5,44.2,30.1,77,9\nc6,61,43.2,60,18\nc7,47.5,31,72,12\nc8,52.3,36.9,68,11\n";

// Callers pass an empty caseX when the refusal under test should come before the case's scores are
// read, as several RefusalsInTheirOrder cases do.
NamedRequest Request(std::vector<std::string> covariates = {}, std::string caseX = "38",
                     std::string caseY = "30") {
    // The brace order is Test X's name, Test Y's name, covariates, then the case's X and Y texts,
    // the same order as the literal request in NamesThatCannotMakeOneAnalysis.
    return {"memory", "speed", std::move(covariates), std::move(caseX), std::move(caseY)};
}

// The same name, c.csv, goes to the parser and to the analysis, which is why refusals and the
// controls line both say c.csv.
NamedAnalysisReading FromTable(const NamedRequest& request, Prior prior = Prior::Standard,
                               const std::string& content = kControls) {
    // ColumnsOf lists the tests and then the covariates' names, so the parser reads only those
    // columns.
    const RequestedColumns columns = ColumnsOf(request);
    // The parse result is passed on even when the parse failed, and a table refusal comes back in
    // the reading's problem, as RefusalsInTheirOrder expects.
    return ReadNamedColumnsAnalysis(ParseScoreTable(content, "c.csv", columns.names), "c.csv",
                                    request, prior);
}

// The first pair of names that cannot go together is named, in talvane-cli's words.
TEST(NamedRequest, NamesThatCannotMakeOneAnalysis) {
    struct Case {
        NamedRequest request;
        std::optional<std::string> conflict;
    };
    const Case cases[] = {
        {Request(), std::nullopt},
        {Request({"age=70", "education=12"}), std::nullopt},
        {{"memory", "memory", {}, "1", "2"}, "--x and --y name the same variable, memory"},
        {Request({"speed=3"}),
         "--covariate speed=3: speed is a test of the analysis, not a "
         "covariate"},
        {Request({"age=70", "memory"}),
         "--covariate memory: memory is a test of the analysis, not a covariate"},
        {Request({"age=70", "education=9", "age=71"}),
         "--covariate age=71: age is a covariate already"},
        // The name ends at the first '='.
        {Request({"age=7=0", "age"}), "--covariate age: age is a covariate already"},
    };
    // On failure, the expected message (or "none") identifies the failing case.
    for (const Case& c : cases)
        EXPECT_EQ(NamesConflict(c.request), c.conflict) << (c.conflict ? *c.conflict : "none");

    // The covariate's value is not read here, so "education=x" still yields the column education;
    // options runs parallel to names, giving the option each name came from.
    const RequestedColumns columns = ColumnsOf(Request({"age=70", "education=x"}));
    EXPECT_EQ(columns.names, (std::vector<std::string>{"memory", "speed", "age", "education"}));
    EXPECT_EQ(columns.options,
              (std::vector<std::string>{"--x", "--y", "--covariate", "--covariate"}));
}

// Only the Bayesian standardized tests have a form conditioned on covariates.
TEST(NamedRequest, ChoicesThatCannotGoWithCovariates) {
    const std::string unstandardized = "the unstandardized test has no form conditioned on "
                                       "covariates: leave out --unstandardized or the covariates";
    const std::string frequentist = "the frequentist difference tests have no form conditioned "
                                    "on covariates: leave out --frequentist or the covariates";
    const std::string summary = "the dissociation summary by frequentist tests needs a "
                                "frequentist difference test, which has no form conditioned on "
                                "covariates: use the Bayesian tests";
    struct Case {
        TestKind test;
        bool deficits, frequentist, dissociation;
        TestFamily family;
        std::optional<std::string> problem;
    };
    // The unstandardized refusal wins whatever the frequentist flag, so in the third case, which
    // sets both, the unstandardized message is expected rather than the frequentist one.
    const Case cases[] = {
        {TestKind::Standardized, true, false, true, TestFamily::Bayesian, std::nullopt},
        {TestKind::Unstandardized, false, false, false, TestFamily::Bayesian, unstandardized},
        {TestKind::Unstandardized, false, true, false, TestFamily::Bayesian, unstandardized},
        {TestKind::Standardized, false, true, false, TestFamily::Bayesian, frequentist},
        {TestKind::Standardized, true, false, true, TestFamily::Frequentist, summary},
        // The family matters only with the summary.
        {TestKind::Standardized, true, false, false, TestFamily::Frequentist, std::nullopt},
    };
    for (const Case& c : cases) {
        // Only the four fields under test are set; the rest keep their defaults.
        FurtherTestsRequest further;
        further.deficits = c.deficits;
        further.frequentist = c.frequentist;
        further.dissociation = c.dissociation;
        further.dissociationTests = c.family;
        EXPECT_EQ(ConditioningProblem(c.test, further), c.problem);
    }
}

TEST(NamedRequest, OptionNumbersAreReadAsScoreCells) {
    struct Case {
        std::string text;
        std::optional<double> value;
    };
    // A leading point, a sign and an exponent are accepted. An empty text, trailing letters and a
    // comma as the decimal separator are refused, and so is 1e999, which lies beyond the range of
    // a double.
    const Case cases[] = {
        {"70", 70},
        {"-1.5e2", -150},
        {".5", 0.5},
        {"", std::nullopt},
        {"7x", std::nullopt},
        {"1,5", std::nullopt},
        {"1e999", std::nullopt},
    };
    for (const Case& c : cases) {
        // The second argument is the whole option text that starts the message; the third is the
        // value part that the message quotes.
        const OptionNumberReading reading = ReadOptionNumber("--case", "a=" + c.text, c.text);
        EXPECT_EQ(reading.value, c.value) << c.text;
        // On success the problem is an empty string, not an absent one.
        if (c.value)
            EXPECT_EQ(reading.problem, "") << c.text;
        else
            EXPECT_EQ(reading.problem, "--case a=" + c.text + ": \"" + c.text +
                                           "\" is not a number (digits with a decimal point, an "
                                           "optional sign and exponent)");
    }
}

// The case's scores are read as the worksheet reads its inputs 7 and 8, Test X first.
TEST(NamedRequest, CaseScoresAreTheWorksheetsInputs) {
    struct Case {
        std::string x, y;
        int refused;  // the input, 0 for none
    };
    // Test X is read first: in {"9a", ""} both texts are bad, but input 7 is the one named. "4-0"
    // is refused even though it starts with a digit.
    const Case cases[] = {{"95", "-40.5", 0}, {"", "40", 7}, {"9a", "", 7}, {"95", "4-0", 8}};
    for (const Case& c : cases) {
        const CaseScoresReading reading = ReadCaseScores(c.x, c.y);
        EXPECT_EQ(reading.input, c.refused) << c.x << " " << c.y;
        if (c.refused == 0) {
            EXPECT_FALSE(reading.refusal);
            EXPECT_EQ(reading.x, std::stod(c.x));
            EXPECT_EQ(reading.y, std::stod(c.y));
        } else {
            // Input 7 is Test X and input 8 is Test Y; InputLabels counts from zero, hence the
            // index c.refused - 1.
            const std::string& text = c.refused == 7 ? c.x : c.y;
            // The refusal must be the very one the worksheet's own field reading gives for that
            // text and label.
            EXPECT_EQ(reading.refusal, ReadNumericField(text, InputLabels[c.refused - 1]).refusal);
        }
    }
}

// The analysis from named columns: the case's scores and lines after the controls', the
// covariates' lines with their ranges, and a case outside a range flagged and warned of.
TEST(NamedRequest, AnalysisFromNamedColumns) {
    const NamedAnalysisReading plain = FromTable(Request());
    ASSERT_TRUE(plain.analysis) << plain.problem.value_or("");
    const NamedControlsAnalysis& a = *plain.analysis;
    EXPECT_EQ(a.inputs.CaseX, 38);
    EXPECT_EQ(a.inputs.CaseY, 30);
    // The eight worksheet inputs, in worksheet order: index 5 is the N of controls (8 rows) and
    // index 6 is the case's Test X score.
    ASSERT_EQ(a.inputLines.size(), 8u);
    EXPECT_EQ(a.inputLines[5].text, "8");
    EXPECT_EQ(a.inputLines[6].text, "38");
    EXPECT_EQ(a.inputLines[7].label, InputLabels[7]);
    EXPECT_EQ(a.extras.controlsLine, " Controls: c.csv (n = 8), Test X = memory, Test Y = speed");
    EXPECT_FALSE(a.outsideRange);
    EXPECT_EQ(a.precision, 8);

    struct Case {
        std::vector<std::string> covariates;
        bool outside;
    };
    // Age in kControls runs from 55 to 84, so 55 and 84 count as inside and 54.9 and 90 as
    // outside; the bounds themselves are inside.
    const Case cases[] = {
        {{"age=55"}, false},
        {{"age=84", "education=9"}, false},
        {{"age=54.9"}, true},
        {{"education=12", "age=90"}, true},
    };
    for (const Case& c : cases) {
        const NamedAnalysisReading r = FromTable(Request(c.covariates));
        ASSERT_TRUE(r.analysis) << r.problem.value_or("");
        EXPECT_EQ(r.analysis->outsideRange, c.outside) << c.covariates.back();
        // The expected n falls by one for each covariate: 7 with one covariate and 6 with two.
        EXPECT_EQ(r.analysis->n, 8 - static_cast<int>(c.covariates.size()));
        const std::vector<std::string>& lines = r.analysis->extras.conditionLines;
        EXPECT_EQ(lines.at(1).substr(0, 6), "   " + c.covariates[0].substr(0, 3));
        EXPECT_EQ(lines.back().find("extrapolated") != std::string::npos, c.outside);
    }
    const NamedAnalysisReading both = FromTable(Request({"education=12", "age=90"}));
    // The names are joined in the request's order, not in the table's column order.
    EXPECT_EQ(both.analysis->covariateNames, "education, age");
    // The mean of the eight ages is 562 / 8 = 70.25, and 55 to 84 is their range.
    EXPECT_EQ(both.analysis->extras.conditionLines[2], "   age = 90 (70.25, SD 10.1665; 55 to 84)");
}

// Each refusal, in the order talvane-cli checks: the table, the names, the covariates'
// values, the sample's size for them, and last the case's scores.
TEST(NamedRequest, RefusalsInTheirOrder) {
    struct Case {
        NamedRequest request;
        Prior prior;
        std::string content;
        // An empty problem marks the case whose own score is refused.
        std::string problem;  // empty when the case's score is refused
    };
    // Row b has no speed score: the third line of the file, third column.
    const std::string blank = "id,memory,speed,age\na,1,2,3\nb,2,,5\nc,4,4,4\nd,5,1,1\n";
    // Each case would also fail at later steps but must be stopped at its own. The second case,
    // for example, also has age=x and an empty case X, yet the blank table is refused first.
    const Case cases[] = {
        {Request({"age=x", "span=3"}), Prior::Standard, kControls,
         "--covariate span: the controls file c.csv has no column of that name"},
        {Request({"age=x"}, ""), Prior::Standard, blank,
         "c.csv, line 3, column 3: the score is missing."},
        {Request({"age=x"}, ""), Prior::Standard, kControls,
         "--covariate age=x: \"x\" is not a number (digits with a decimal point, an optional "
         "sign and exponent)"},
        {Request({"age=70"}, ""), Prior::Calibrated,
         "memory,speed,age\n1,2,3\n2,1,5\n3,5,4\n4,3,8\n",
         "with 1 covariate the calibrated prior needs a control sample of at least 5 (n = 4)"},
        {Request({"age=70"}, "38", "3-0"), Prior::Standard, kControls, ""},
    };
    for (const Case& c : cases) {
        const NamedAnalysisReading r = FromTable(c.request, c.prior, c.content);
        EXPECT_FALSE(r.analysis) << c.problem;
        if (c.problem.empty()) {
            EXPECT_FALSE(r.problem) << *r.problem;
            // Case X "38" reads fine and Y "3-0" does not, so input 8 is the one named.
            EXPECT_EQ(r.caseInput, 8);
            EXPECT_EQ(r.caseRefusal, ReadNumericField("3-0", InputLabels[7]).refusal);
        } else {
            EXPECT_EQ(r.problem, c.problem);
            EXPECT_FALSE(r.caseRefusal);
        }
    }
    // Variables known by their statistics only are looked up by name, in the sample's words,
    // and a sample too small for its covariates is refused (from raw scores the columns
    // would be refused first, as lying on a plane).
    ControlSummary summary =
        ParseScoreTable(kControls, "c", ColumnsOf(Request({"age=1", "education=1"})).names)
            .table->summary;
    const NamedControlsSource source{"s.csv", {}, {}};
    // From a summary an unknown covariate is "no variable of that name", where a table says "no
    // column".
    const NamedAnalysisReading unknown = ReadNamedAnalysis(
        summary, "the summary file s.csv", Request({"span=70"}), Prior::Standard, source);
    EXPECT_EQ(unknown.problem,
              "--covariate span: the summary file s.csv has no variable of that name");
    // With n lowered to 4, two covariates are refused, since they need at least 5 controls.
    summary.n = 4;
    const NamedAnalysisReading small =
        ReadNamedAnalysis(summary, "the summary file s.csv",
                          Request({"age=70", "education=12"}, ""), Prior::Standard, source);
    EXPECT_EQ(small.problem,
              "with 2 covariates the difference test needs a control sample of at least 5 (n = 4)");
}

}  // namespace
}  // namespace talvane
