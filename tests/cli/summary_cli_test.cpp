// talvane-cli with --summary and --covariate: the controls from a summary file, at the case's
// covariate values.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "analysis/covariates.h"
#include "analysis/deficit_tests.h"
#include "analysis/posterior_simulation.h"
#include "analysis/profile.h"
#include "cli/cli_run.h"
#include "cli_outcome.h"
#include "cli/plot_output.h"
#include "files/summary_file.h"
#include "support/temp_dir.h"

namespace talvane::cli {
namespace {

// Months of age are nearly the same covariate as age: the file's correlation matrix is still
// positive definite, but the two together are refused as covariates.
const std::string kSummary =
    "variable,mean,sd,memory,speed,age,education,months\n"
    "memory,50,10,1,0.5,-0.4,0.3,-0.4\n"
    "speed,30,6,0.5,1,-0.5,0.2,-0.5\n"
    "age,68,9,-0.4,-0.5,1,-0.2,0.99999999999\n"
    "education,12,3,0.3,0.2,-0.2,1,-0.2\n"
    "months,816,108,-0.4,-0.5,0.99999999999,-0.2,1\n";

// Fixture for the summary-file tests: each test gets its own temporary directory with kSummary
// written as summary.csv, and Args builds the command line they share.
class SummaryCliTest : public ::testing::Test {
  protected:
    // The file is written in the constructor, so it exists before any test body runs; `dir` is
    // declared before `file` and so is built first, as this body needs.
    SummaryCliTest() {
        testing::WriteFileBytes(dir / "summary.csv", kSummary);
        file = (dir / "summary.csv").string();
    }
    // The base command takes memory as X and speed as Y with n = 40 and case scores 35 and 28;
    // `extra` is appended after it. RefusedChoices relies on the file path sitting at index 1,
    // right after "--summary".
    std::vector<std::string> Args(std::vector<std::string> extra = {}) const {
        std::vector<std::string> args = {"--summary", file,     "--n",      "40",
                                         "--x",       "memory", "--y",      "speed",
                                         "--case-x",  "35",     "--case-y", "28"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    testing::TempDir dir;
    std::string file;
};

// Without a covariate a summary file gives what the summary options give, to the last digit.
TEST_F(SummaryCliTest, WithoutCovariatesItIsTheSummaryOptionsAnalysis) {
    // The same analysis in two forms: the summary options repeat the file's memory row (50, 10),
    // speed row (30, 6) and their correlation cell, 0.5.
    const Outcome fromFile = RunWith(Args({"--json", "--deficits"}));
    const Outcome fromOptions =
        RunWith({"--mean-x", "50", "--sd-x", "10", "--mean-y", "30", "--sd-y", "6", "--correlation",
                 "0.5", "--n", "40", "--case-x", "35", "--case-y", "28", "--json", "--deficits"});
    // Only the file run's status is checked; if the options run failed, its output would not parse
    // as JSON and the test would fail there.
    ASSERT_EQ(fromFile.status, 0) << fromFile.err;
    nlohmann::json a = nlohmann::json::parse(fromFile.out);
    nlohmann::json b = nlohmann::json::parse(fromOptions.out);
    // Without covariates the JSON has no conditioned_on key at all, rather than an empty one.
    EXPECT_FALSE(a.contains("conditioned_on"));
    // The report text is removed from both sides, so only the JSON's numbers and other fields must
    // agree, compared through their serialized text.
    a.erase("report");
    b.erase("report");
    EXPECT_EQ(a.dump(), b.dump());
}

// With covariates every number is the conditioned core's: the difference test from the
// controls at the case's values, with 1/h, and the deficit tests likewise.
TEST_F(SummaryCliTest, CovariatesGiveTheConditionedTests) {
    // Two covariates: age at 80 and education at 8, conditioning the controls of memory and speed.
    const Outcome o = RunWith(
        Args({"--covariate", "age=80", "--covariate", "education=8", "--json", "--deficits"}));
    ASSERT_EQ(o.status, 0) << o.err;
    const nlohmann::json j = nlohmann::json::parse(o.out);

    // The same summary text is parsed again with n = 40, so the core sees exactly the controls the
    // command line read from summary.csv.
    const ControlSummary summary = *ParseSummaryFile(kSummary, "s", 40).summary;
    // Indices follow the file's variable order: 0 is memory and 1 is speed; among the covariates
    // below, 2 is age and 3 is education.
    const std::size_t tests[] = {0, 1};
    const Covariate covariates[] = {{2, 80}, {3, 8}};
    const ConditionedControls c = ConditionOnCovariates(summary, tests, covariates);
    // With n = 40 and two covariates the conditioned analysis works with 38, which also gives the
    // 37 degrees of freedom checked below.
    EXPECT_EQ(c.effectiveN, 38);
    // The conditioned means, SDs and correlation stand in for the summary values, while n stays
    // 40; the effective size is passed separately to the conditioned analysis.
    const AnalysisInputs in{c.means[0], c.sds[0], c.means[1], c.sds[1], c.correlation, 40, 35, 28};
    AnalysisTrace trace;
    const AnalysisResult r =
        RunConditionedAnalysis(in, c.effectiveN, c.precision, TestKind::Standardized, &trace);
    // Exact equality of doubles: the JSON must write each number so that it reads back to the
    // core's value unchanged.
    EXPECT_EQ(j["z_score_x"].get<double>(), r.ZScoreX);
    EXPECT_EQ(j["lower_limit"].get<double>(), r.LowerLimit);
    EXPECT_EQ(j["z_dcc_upper"].get<double>(), r.ZDccUpper);
    // PValue is cast so that both sides are compared as double.
    EXPECT_EQ(j["p_value"].get<double>(), static_cast<double>(r.PValue));
    // The frequentist deficit test gets the effective size 38 and the precision as a double; its
    // df is 38 − 1 = 37.
    const FrequentistDeficitResult t = FrequentistDeficitTest(
        TestXInputs(in), 38, static_cast<double>(c.precision), DeficitDirection::LowerIsWorse, "X");
    EXPECT_EQ(j["deficits"]["x"]["frequentist"]["t"].get<double>(), t.T);
    EXPECT_EQ(j["deficits"]["x"]["frequentist"]["df"], 37);
    EXPECT_EQ(
        j["deficits"]["y"]["bayesian"]["z_cc_upper"].get<double>(),
        BayesianDeficitTest(TestYInputs(in), 38, c.precision, DeficitDirection::LowerIsWorse, "Y")
            .ZCcUpper);
    // conditioned_on keeps the covariates in the order they were given; education's sd of 3 is the
    // file's.
    ASSERT_EQ(j["conditioned_on"].size(), 2u);
    EXPECT_EQ(j["conditioned_on"][0]["name"], "age");
    EXPECT_EQ(j["conditioned_on"][0]["case"], 80);
    EXPECT_EQ(j["conditioned_on"][1]["sd"], 3);
    // With these case values no out-of-range warning is given, so the field is null rather than
    // absent.
    EXPECT_TRUE(j["covariate_outside_range"].is_null());

    // The report names the covariates and the effect sizes Z-CCC and Z-DCCC.
    const Outcome report = RunWith(Args({"--covariate", "age=80", "--deficits", "--effect-size"}));
    ASSERT_EQ(report.status, 0) << report.err;
    for (const char* line :
         {" Controls: ", "   age = 80 (68, SD 9)", " Effect size of the case's difference (Z-DCCC)",
          "   Z-CCC = ", " whether the case lies within it was not judged."})
        EXPECT_NE(report.out.find(line), std::string::npos) << line;
    // The unconditioned label must be absent, so the report uses the conditioned names throughout
    // rather than beside the plain ones.
    EXPECT_EQ(report.out.find("Z-DCC)"), std::string::npos);

    // The plot's curve is the controls' at the case's values: its axis and labels say so.
    if (PlotsAvailable()) {
        const std::string svg = (dir / "plot.svg").string();
        const Outcome plot =
            RunWith(Args({"--covariate", "age=80", "--covariate", "education=8", "--plot", svg}));
        ASSERT_EQ(plot.status, 0) << plot.err;
        const std::string drawn = testing::ReadFileBytes(svg);
        for (const char* text :
             {"conditioned on age, education", "Z-DCCC = ", "Z-DCCC 95% interval"})
            EXPECT_NE(drawn.find(text), std::string::npos) << text;
    }
}

// Every refusal of the summary file's options, with status 2 and the exact words.
TEST_F(SummaryCliTest, RefusedChoices) {
    // One refusal: the options appended to the base command and the exact first line of stderr.
    struct Case {
        std::vector<std::string> extra;
        std::string message;
    };
    const std::string m = "talvane-cli: ";
    // The "8O" case has a letter O in place of a zero; months, correlated 0.99999999999 with age,
    // makes the pair singular as covariates even though the whole matrix is accepted.
    const std::vector<Case> cases = {
        {{"--covariate", "age"}, m + "--covariate takes NAME=VALUE: age"},
        {{"--covariate", "height=170"},
         m + "--covariate height: the summary file " + file + " has no variable of that name"},
        {{"--covariate", "age=8O"},
         m + "--covariate age=8O: \"8O\" is not a number (digits with a decimal point, an "
             "optional sign and exponent)"},
        {{"--covariate", "speed=3"},
         m + "--covariate speed=3: speed is a test of the analysis, not a covariate"},
        {{"--covariate", "age=80", "--covariate", "age=81"},
         m + "--covariate age=81: age is a covariate already"},
        {{"--covariate", "age=80", "--covariate", "months=960"},
         m + SingularCovariatesMessage("age, months")},
        {{"--covariate", "age=80", "--unstandardized"},
         m + "the unstandardized test has no form conditioned on covariates: leave out "
             "--unstandardized or the covariates"},
        {{"--covariate", "age=80", "--frequentist"},
         m + "the frequentist difference tests have no form conditioned on covariates: leave "
             "out --frequentist or the covariates"},
        {{"--covariate", "age=80", "--dissociation", "--dissociation-tests", "frequentist"},
         m + "the dissociation summary by frequentist tests needs a frequentist difference "
             "test, which has no form conditioned on covariates: use the Bayesian tests"},
        {{"--mean-x", "50"},
         m + "--summary replaces the five summary options (--mean-x, --sd-x, --mean-y, --sd-y, "
             "--correlation); --mean-x was given too"},
    };
    for (const Case& c : cases) {
        const Outcome o = RunWith(Args(c.extra));
        // Failure messages name the case by its first and last extra option.
        EXPECT_EQ(o.status, 2) << c.extra[0] << " " << c.extra.back();
        // Only stderr's first line is compared; if there is no newline, find gives npos and the
        // whole of stderr is compared.
        EXPECT_EQ(o.err.substr(0, o.err.find('\n')), c.message);
        // A refusal must print nothing on stdout.
        EXPECT_EQ(o.out, "");
    }
    // The sample too small for the covariates, and names that are not the file's.
    const std::vector<std::pair<std::vector<std::string>, std::string>> others = {
        {{"--summary", file, "--n", "4", "--x", "memory", "--y", "speed", "--case-x", "1",
          "--case-y", "2", "--covariate", "age=70", "--covariate", "education=9"},
         m + "with 2 covariates the difference test needs a control sample of at least 5 (n = "
             "4)"},
        {{"--summary", file, "--n", "4", "--x", "memory", "--y", "speed", "--case-x", "1",
          "--case-y", "2", "--covariate", "age=70", "--prior", "calibrated"},
         m + "with 1 covariate the calibrated prior needs a control sample of at least 5 (n = "
             "4)"},
        {{"--summary", file, "--n", "4.5", "--x", "memory", "--y", "speed", "--case-x", "1",
          "--case-y", "2"},
         m + "--n 4.5: the size of the control sample must be a whole number greater than 2"},
        {{"--summary", file, "--n", "40", "--x", "memory", "--y", "memory", "--case-x", "1",
          "--case-y", "2"},
         m + "--x and --y name the same variable, memory"},
        {{"--summary", file, "--n", "40", "--x", "recall", "--y", "speed", "--case-x", "1",
          "--case-y", "2"},
         m + "--x recall: the summary file " + file + " has no variable of that name"},
        {{"--summary", file, "--n", "40", "--x", "memory", "--case-x", "1", "--case-y", "2"},
         m + "missing option --y: the summary file's variable for test Y"},
        {{"--summary", file, "--x", "memory", "--y", "speed", "--case-x", "1", "--case-y", "2"},
         m + "missing option --n: the size of the summary file's control sample"},
        {{"--mean-x", "50", "--sd-x", "10", "--mean-y", "30", "--sd-y", "6", "--correlation", "0.5",
          "--n", "40", "--case-x", "35", "--case-y", "28", "--covariate", "age=80"},
         m + "--covariate needs the controls' values on the covariates: give them with "
             "--summary, or with --controls and --x and --y naming the tests' columns"},
        {{"--mean-x", "50", "--sd-x", "10", "--mean-y", "30", "--sd-y", "6", "--correlation", "0.5",
          "--n", "40", "--case-x", "35", "--case-y", "28", "--x", "memory"},
         m + "--x and --y name variables of a summary file (--summary) or columns of a "
             "controls file (--controls)"},
    };
    // These are full command lines rather than Args extensions, because each drops or changes a
    // base option (n, --y, --n or --summary).
    for (const auto& [args, message] : others) {
        const Outcome o = RunWith(args);
        EXPECT_EQ(o.status, 2) << message;
        EXPECT_EQ(o.err.substr(0, o.err.find('\n')), message);
        EXPECT_EQ(o.out, "");
    }
    // A malformed file is refused with its place.
    testing::WriteFileBytes(dir / "bad.csv", "variable,mean,sd,memory\nmemory,50,0,1\n");
    std::vector<std::string> bad = Args();
    // Swaps in the bad file through the path slot after "--summary".
    bad[1] = (dir / "bad.csv").string();
    const Outcome o = RunWith(bad);
    EXPECT_EQ(o.status, 2);
    // The whole of stderr is compared here, trailing newline included: the file error has no
    // further lines.
    EXPECT_EQ(o.err, m + bad[1] +
                         ", line 2, column 3: the standard deviation of \"memory\" must be "
                         "greater than 0.\n");
}

// talvane-cli profile: the published worked example's median estimate, every number in the
// JSON the core's own, and the refusals.
TEST_F(SummaryCliTest, ProfileOfSeveralTests) {
    // Four tests with mean 0, SD 1 and no correlations between them, so each case score is already
    // its z.
    testing::WriteFileBytes(dir / "four.csv",
                            "variable,mean,sd,a,b,c,d\na,0,1,1,0,0,0\nb,0,1,0,1,0,0\n"
                            "c,0,1,0,0,1,0\nd,0,1,0,0,0,1\n");
    // With unit SDs and no correlations the squared distance is a's score squared:
    // 0.6324555320336759² ≈ 0.4, the λ₀ of the example.
    const std::string four = (dir / "four.csv").string();
    // p = 4, n = 24, λ₀ = 0.4: the published median estimate 0.99490.
    const std::vector<std::string> published = {"profile", "--summary", four,
                                                "--n",     "24",        "--tests",
                                                "a,b,c,d", "--case",    "a=0.6324555320336759",
                                                "--case",  "b=0",       "--case",
                                                "c=0",     "--case",    "d=0"};
    const Outcome report = RunWith(published);
    ASSERT_EQ(report.status, 0) << report.err;
    // The median is printed as a percent to three decimals: the proportion 0.99490 appears as
    // 99.490%.
    EXPECT_NE(report.out.find("   Median estimate (non-central F)        = 99.490%\n"),
              std::string::npos)
        << report.out;

    // Cases are given in a different order from --tests (age first), so the values must be matched
    // by name, not by position.
    std::vector<std::string> json = {
        "profile", "--summary", file,     "--n",       "40",     "--tests",  "memory,speed,age",
        "--case",  "age=80",    "--case", "memory=35", "--case", "speed=28", "--json"};
    const Outcome o = RunWith(json);
    ASSERT_EQ(o.status, 0) << o.err;
    const nlohmann::json j = nlohmann::json::parse(o.out)["profile"];
    const std::size_t tests[] = {0, 1, 2};
    // Scores in the order of --tests (memory, speed, age), which is the order the core takes them
    // in.
    const double scores[] = {35, 28, 80};
    const ProfileResult r =
        ProfileAbnormality(*ParseSummaryFile(kSummary, "s", 40).summary, tests, scores);
    EXPECT_EQ(j["mahalanobis_squared"].get<double>(), r.distance);
    // The CLI reports percents as 100 times the core's proportions, computed the same way, so the
    // doubles agree exactly.
    EXPECT_EQ(j["hotelling_percent"].get<double>(), 100 * r.hotellingP);
    EXPECT_EQ(j["chi_square_percent"].get<double>(), 100 * r.chiSquareP);
    EXPECT_EQ(j["median_percent"].get<double>(), 100 * r.median.proportion);
    EXPECT_EQ(j["lower_percent"].get<double>(), 100 * r.lower.proportion);
    // z is keyed by test name; index 2 is age, the third test.
    EXPECT_EQ(j["z"]["age"].get<double>(), r.z[2]);
    EXPECT_EQ(j["tests"], 3);

    const std::string m = "talvane-cli: ";
    // Each profile refusal with its exact first line: missing options, unknown or repeated names,
    // a case for a test not profiled, a malformed value, too small a sample for three tests, and
    // the nearly collinear age and months.
    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        {{"profile", "--n", "40", "--tests", "memory"},
         m + "missing option --summary or --controls: the controls' summary file or their raw "
             "scores"},
        {{"profile", "--summary", file, "--tests", "memory"},
         m + "missing option --n: the size of the summary file's control sample"},
        {{"profile", "--summary", file, "--n", "40"},
         m + "missing option --tests: the tests of the profile, as A,B,C"},
        {{"profile", "--summary", file, "--n", "40", "--tests", "memory,speed", "--case",
          "memory=35"},
         m + "missing option --case speed=VALUE: the case's score on speed"},
        {{"profile", "--summary", file, "--n", "40", "--tests", "memory,recall"},
         m + "--tests recall: the summary file " + file + " has no variable of that name"},
        {{"profile", "--summary", file, "--n", "40", "--tests", "memory,memory"},
         m + "--tests names memory twice"},
        {{"profile", "--summary", file, "--n", "40", "--tests", "memory", "--case", "age=3"},
         m + "--case age=3: age is not one of the tests (--tests)"},
        {{"profile", "--summary", file, "--n", "40", "--tests", "memory", "--case", "memory"},
         m + "--case takes NAME=VALUE: memory"},
        {{
             "profile",
             "--summary",
             file,
             "--n",
             "40",
             "--tests",
             "memory",
             "--case",
             "memory=x",
         },
         m + "--case memory=x: \"x\" is not a number (digits with a decimal point, an optional "
             "sign and exponent)"},
        {{"profile", "--summary", file, "--n", "3", "--tests", "memory,speed,age", "--case",
          "memory=1", "--case", "speed=1", "--case", "age=1"},
         m + "A profile of 3 tests needs a control sample of at least 4 (n = 3)."},
        {{"profile", "--summary", file, "--n", "40", "--tests", "age,months", "--case", "age=1",
          "--case", "months=1"},
         m + SingularProfileMessage("age, months")},
    };
    // Same contract as the other refusals: status 2, the message as stderr's first line, and
    // nothing on stdout.
    for (const auto& [args, message] : refused) {
        const Outcome r2 = RunWith(args);
        EXPECT_EQ(r2.status, 2) << message;
        EXPECT_EQ(r2.err.substr(0, r2.err.find('\n')), message);
        EXPECT_EQ(r2.out, "");
    }
}

}  // namespace
}  // namespace talvane::cli
