// talvane-cli battery: how many low scores are normal in a battery of tests.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "analysis/low_scores.h"
#include "cli_outcome.h"
#include "support/temp_dir.h"

namespace talvane::cli {
namespace {

// Three tests: memory and naming correlated 0.5 and 0.3 with speed, where higher is worse (a
// time), so that in the poor directions speed's correlations are negative.
constexpr const char* kSummary =
    "variable,mean,sd,memory,naming,speed\n"
    "memory,50,10,1,0.4,-0.5\n"
    "naming,20,4,0.4,1,-0.3\n"
    "speed,30,6,-0.5,-0.3,1\n";

// Takes args by value and appends more, so the caller's base list stays unchanged. Each test
// builds its command once and adds options for each run.
std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Ten tests correlated 0.3 at the 5th percentile: tools/low_scores_oracle.py 10 0.3 -1.6448536…
TEST(BatteryCli, ExactTableJsonAndTheCaseInWords) {
    const std::vector<std::string> args = {"battery", "--tests-count", "10",
                                           "--mean-correlation", "0.3", "--case-low", "2"};
    // The table run: 10 tests, every pair correlated 0.3, the default 5th-percentile cutoff, and a
    // case with 2 low scores.
    const Outcome table = RunWith(args);
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_NE(table.out.find(" Low scores in a battery of 10 tests\n"), std::string::npos);
    EXPECT_NE(table.out.find(" Exact: every pair correlated 0.3, integrated over the tests' "
                             "common factor\n"),
              std::string::npos);
    // The rows for 1 and 2 low scores, as percents to four decimals. The row for 2, 11.4895, is
    // the 11.5% of the sentence below, rounded to one decimal.
    EXPECT_NE(table.out.find("           1                      30.7195\n"
                             "           2                      11.4895\n"),
              std::string::npos)
        << table.out;
    EXPECT_NE(table.out.find(" 11.5% of healthy people have at least 2 low scores of 10 at "
                             "this cutoff.\n"),
              std::string::npos)
        << table.out;
    // Base rates depend only on the count, the correlation and the cutoff, and the report says so.
    EXPECT_NE(table.out.find("no sample size enters these base rates"), std::string::npos);

    const Outcome json = RunWith(With(args, {"--json"}));
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::json j = nlohmann::json::parse(json.out);
    const nlohmann::json& b = j["battery"];
    EXPECT_EQ(b["method"], "equal-correlation");
    // The equal-correlation result is exact, so there are no draws.
    EXPECT_TRUE(b["draws"].is_null());
    EXPECT_EQ(b["cutoff_percentile"], 5);
    // One row for each count of low scores, 0 through 10.
    ASSERT_EQ(b["rates"].size(), 11u);
    // The JSON carries the full value to within 1e-8 of the reference, not the table's rounding.
    EXPECT_NEAR(b["rates"][2]["percent_at_least"].get<double>(), 11.489486582935379444, 1e-8);
    // An exact rate has no sampling error, so its standard error is null.
    EXPECT_TRUE(b["rates"][2]["standard_error"].is_null());
    EXPECT_EQ(b["case"]["low_scores"], 2);
    // The case was given as a count (--case-low), not as scores, so no tests can be named as low.
    EXPECT_TRUE(b["case"]["low_tests"].is_null());
    // With --case-low 2, the case's rate is row 2's rate.
    EXPECT_NEAR(b["case"]["percent_at_least"].get<double>(), 11.489486582935379444, 1e-8);
    EXPECT_EQ(j["version"], TALVANE_TEST_VERSION);
}

// The cutoff's three forms give the z they say; independent tests take the binomial.
TEST(BatteryCli, CutoffsAsAPercentileAZAndAScore) {
    const struct {
        std::vector<std::string> cutoff;
        double z;
    } cases[] = {
        {{"--cutoff-percentile", "16"}, -0.99445788320975316774},
        {{"--cutoff-z", "-1.5"}, -1.5},
        {{"--cutoff-score", "35", "--scale-mean", "50", "--scale-sd", "10"}, -1.45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cutoff[0]);
        // With 4 tests and correlation 0 the tests are independent, so the count of low scores
        // follows a binomial distribution. Each case appends its own cutoff options.
        const Outcome outcome = RunWith(With(
            {"battery", "--tests-count", "4", "--mean-correlation", "0", "--json"}, c.cutoff));
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        const nlohmann::json b = nlohmann::json::parse(outcome.out)["battery"];
        // The percentile 16 must give z ≈ -0.994458 to within 1e-15, and the two other forms their
        // stated z.
        EXPECT_NEAR(b["cutoff_z"].get<double>(), c.z, 1e-15);
        EXPECT_EQ(b["method"], "binomial");
        const LowScoreRates exact = ExactLowScoreRates(4, 0, c.z);
        // Exact equality for counts 0 to 4: the command's percentages must be 100 times the
        // library's ExactLowScoreRates at the same z, to the last bit.
        for (std::size_t i = 0; i <= 4; ++i)
            EXPECT_EQ(b["rates"][i]["percent_at_least"].get<double>(), 100 * exact.atLeast[i]);
    }
    const Outcome score = RunWith({"battery", "--tests-count", "4", "--mean-correlation", "0",
                                   "--cutoff-score", "35", "--scale-mean", "50", "--scale-sd",
                                   "10"});
    // The score form adds half a point before standardizing: (35 + 0.5 - 50) / 10 = -1.45.
    EXPECT_NE(score.out.find("with the half-point continuity correction: z = -1.45"),
              std::string::npos)
        << score.out;
}

// From a summary file: the case's scores counted in each test's poor direction, the Monte
// Carlo where the correlations differ, the same output for any number of jobs.
TEST(BatteryCli, SummaryFileCaseScoresAndTheMonteCarlo) {
    testing::TempDir dir;
    testing::WriteFileBytes(dir / "summary.csv", kSummary);
    // Each of the case's scores is its own --case NAME=VALUE. Speed is turned because higher is
    // worse, and 30000 draws are asked for.
    const std::vector<std::string> fixed = {
        "battery", "--summary", (dir / "summary.csv").string(), "--tests", "memory,naming,speed",
        "--higher-is-worse", "speed", "--case", "memory=33", "--case", "naming=14",
        "--case", "speed=42", "--iterations", "30000"};
    const Outcome one = RunWith(With(fixed, {"--jobs", "1"}));
    ASSERT_EQ(one.status, 0) << one.err;
    const Outcome two = RunWith(With(fixed, {"--jobs", "2"}));
    // The Monte Carlo's output must not depend on how many jobs share the draws.
    EXPECT_EQ(one.out, two.out);
    // memory z -1.7 and speed z +2 (worse) are low, naming z -1.5 is not.
    EXPECT_NE(one.out.find(" The case has 2 low scores of 3 (memory, speed).\n"),
              std::string::npos)
        << one.out;
    // In their poor directions the correlations are 0.4, 0.5 and 0.3, which are not all equal, so
    // the rates come from draws and carry standard errors.
    EXPECT_NE(one.out.find("Monte Carlo: 30000 draws"), std::string::npos);
    EXPECT_NE(one.out.find("standard error"), std::string::npos);

    const Outcome json = RunWith(With(fixed, {"--json"}));
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::json b = nlohmann::json::parse(json.out)["battery"];
    EXPECT_EQ(b["method"], "monte-carlo");
    EXPECT_EQ(b["draws"], 30000);
    // No --seed was given; the JSON reports seed 1.
    EXPECT_EQ(b["seed"], 1);
    EXPECT_EQ(b["case"]["low_tests"], nlohmann::json::array({"memory", "speed"}));
    // The case's rate comes from the draws too, so its standard error is positive, unlike the
    // exact method's null.
    EXPECT_GT(b["case"]["standard_error"].get<double>(), 0);
}

// A test where higher is worse turns its correlations round: two tests correlated -0.4, one
// of them a time, are two tests correlated 0.4 in their poor directions, computed exactly.
TEST(BatteryCli, HigherIsWorseTurnsTheCorrelations) {
    testing::TempDir dir;
    testing::WriteFileBytes(dir / "two.csv",
                            "variable,mean,sd,accuracy,time\n"
                            "accuracy,50,10,1,-0.4\n"
                            "time,30,6,-0.4,1\n");
    const std::vector<std::string> args = {"battery", "--summary", (dir / "two.csv").string(),
                                           "--tests", "accuracy,time", "--json"};
    // Turning "time" makes its correlation with accuracy +0.4, one equal correlation, so the exact
    // method applies.
    const Outcome turned = RunWith(With(args, {"--higher-is-worse", "time"}));
    ASSERT_EQ(turned.status, 0) << turned.err;
    const nlohmann::json b = nlohmann::json::parse(turned.out)["battery"];
    EXPECT_EQ(b["method"], "equal-correlation");
    // The reference uses the same two tests, correlation 0.4 and the 5th-percentile z. The
    // command's rate for both tests low must match it exactly.
    const LowScoreRates exact = ExactLowScoreRates(2, 0.4, CutoffZFromPercentile(5));
    EXPECT_EQ(b["rates"][2]["percent_at_least"].get<double>(), 100 * exact.atLeast[2]);

    // Unturned, the negative correlation has no exact form here: the Monte Carlo.
    const Outcome unturned = RunWith(args);
    ASSERT_EQ(unturned.status, 0) << unturned.err;
    EXPECT_EQ(nlohmann::json::parse(unturned.out)["battery"]["method"], "monte-carlo");
}

TEST(BatteryCli, RefusalsNameTheFault) {
    testing::TempDir dir;
    testing::WriteFileBytes(dir / "summary.csv", kSummary);
    const std::string summary = (dir / "summary.csv").string();
    // A valid counted base that each refusal below adds one wrong option to.
    const std::vector<std::string> counted = {"battery", "--tests-count", "5",
                                              "--mean-correlation", "0.2"};
    // A valid summary-file base, likewise.
    const std::vector<std::string> named = {"battery", "--summary", summary, "--tests",
                                            "memory,naming,speed"};
    // Each case pairs arguments with a part of the expected error, enough to name the fault. The
    // ranges being checked: --tests-count 1 to 100, --mean-correlation from 0 up to but not
    // including 1, and --case-low 0 to the number of tests (5 here, so 6 is refused).
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"battery"}, "missing option --summary or --tests-count"},
        {{"battery", "--tests-count", "5"}, "missing option --mean-correlation"},
        {{"battery", "--mean-correlation", "0.2"}, "missing option --tests-count"},
        {{"battery", "--tests-count", "0", "--mean-correlation", "0.2"},
         "--tests-count 0: a whole number from 1 to 100"},
        {{"battery", "--tests-count", "101", "--mean-correlation", "0.2"},
         "--tests-count 101: a whole number from 1 to 100"},
        {{"battery", "--tests-count", "5", "--mean-correlation", "1"},
         "--mean-correlation 1: a number from 0 up to, not including, 1"},
        {{"battery", "--tests-count", "5", "--mean-correlation", "-0.1"},
         "--mean-correlation -0.1: a number from 0"},
        {{"battery", "--tests-count", "5", "--mean-correlation", "x"},
         "--mean-correlation x: not a number"},
        {With(counted, {"--tests", "a,b"}), "--tests names variables of a summary file"},
        {With(counted, {"--cutoff-percentile", "0"}),
         "--cutoff-percentile 0: a number between 0 and 100"},
        {With(counted, {"--cutoff-percentile", "100"}),
         "--cutoff-percentile 100: a number between 0 and 100"},
        {With(counted, {"--cutoff-z", "-1", "--cutoff-percentile", "5"}),
         "each give the cutoff; give one"},
        {With(counted, {"--cutoff-score", "35", "--scale-mean", "50"}),
         "missing option --scale-sd"},
        {With(counted, {"--cutoff-score", "35", "--scale-mean", "50", "--scale-sd", "0"}),
         "--scale-sd 0: must be greater than 0"},
        {With(counted, {"--scale-mean", "50"}), "--scale-mean and --scale-sd are for --cutoff-score"},
        {With(counted, {"--higher-is-worse", "a"}), "--higher-is-worse names tests of a summary"},
        {With(counted, {"--case", "a=1"}), "--case needs the tests' means and SDs"},
        {With(counted, {"--case-low", "6"}), "--case-low 6: a whole number from 0 to 5"},
        {With(counted, {"--iterations", "1000"}), "--iterations is for the Monte Carlo"},
        {With(counted, {"--seed", "2"}), "--seed is for the Monte Carlo"},
        {{"battery", "--summary", summary}, "missing option --tests"},
        {With(named, {"--tests-count", "3"}), "--tests-count and --mean-correlation describe"},
        {{"battery", "--summary", summary, "--tests", "memory,reading"},
         "--tests reading: the summary file " + summary + " has no variable of that name"},
        {{"battery", "--summary", summary, "--tests", "memory,memory"}, "memory is named twice"},
        {With(named, {"--higher-is-worse", "age"}), "--higher-is-worse age: not one of the tests"},
        {With(named, {"--higher-is-worse", "speed,speed"}), "names speed twice"},
        {With(named, {"--case", "memory"}), "--case takes NAME=VALUE: memory"},
        {With(named, {"--case", "age=3"}), "age is not one of the tests"},
        {With(named, {"--case", "memory=1", "--case", "memory=2"}), "--case gives memory twice"},
        {With(named, {"--case", "memory=1"}), "missing the case's score on naming"},
        {With(named, {"--case", "memory=1", "--case-low", "1"}), "give one"},
        {With(named, {"--iterations", "0"}), "--iterations 0: a whole number from 1 to 100000000"},
        {With(named, {"--seed", "0"}), "--seed 0: a whole number from 1 to 1000000000"},
        {{"battery", "--summary", (dir / "none.csv").string(), "--tests", "a"},
         "File not found"},
    };
    for (const auto& c : cases) {
        std::string shown;
        // Joins the arguments into one trace line, so a failing case shows its whole command.
        for (const std::string& a : c.args)
            shown += a + " ";
        SCOPED_TRACE(shown);
        const Outcome outcome = RunWith(c.args);
        // Every refusal exits with 2, names its fault on the error stream and prints nothing on
        // standard output.
        EXPECT_EQ(outcome.status, 2);
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        EXPECT_TRUE(outcome.out.empty());
    }
}

TEST(BatteryCli, HelpAndUnknownOptions) {
    const Outcome help = RunWith({"battery", "--help"});
    EXPECT_EQ(help.status, 0);
    // rfind from position 0 matches only at the start, so the help must begin with the battery
    // usage line.
    EXPECT_EQ(help.out.rfind("Usage: talvane-cli battery", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--cutoff-score S --scale-mean M --scale-sd SD"), std::string::npos);

    // --n belongs to the two-test analysis, not to battery, so it is refused with the pointer to
    // battery's help.
    const Outcome unknown = RunWith({"battery", "--tests-count", "3", "--n", "20"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("Run 'talvane-cli battery --help' for the options."),
              std::string::npos)
        << unknown.err;
}

}  // namespace
}  // namespace talvane::cli
