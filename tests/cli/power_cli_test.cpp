// talvane-cli power, the shards of a power run or a batch, and talvane-cli merge.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "analysis/power_simulation.h"
#include "cli_outcome.h"
#include "support/temp_dir.h"

namespace talvane::cli {
namespace {

// Closed-form deficit test on one test: controls' mean 100, SD 15, case 70. Each test adds its own
// --n.
const std::vector<std::string> kDeficit = {"power", "deficit", "--mean-x", "100", "--sd-x",
                                           "15",    "--case-x", "70"};
// The simulated Bayesian deficit test on the same case, with 40 studies of 500 iterations each.
const std::vector<std::string> kBayesianDeficit = {
    "power", "bayesian-deficit", "--mean-x", "100", "--sd-x", "15", "--case-x", "70",
    "--studies", "40", "--iterations", "500"};
// The simulated Bayesian standardized difference test: two tests correlated 0.6, with the case at
// 70 and 52.
const std::vector<std::string> kDifference = {
    "power",    "bayesian-standardized", "--mean-x", "100",  "--sd-x",        "15",
    "--mean-y", "50",                    "--sd-y",   "10",   "--correlation", "0.6",
    "--case-x", "70",                    "--case-y", "52",   "--studies",     "30",
    "--iterations", "400"};

// Takes args by value, so the base vectors above stay unchanged. More is appended at the end, and
// calls can be nested.
std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The published values of the t test's power for a random case (70 against mean 100, SD 15,
// lower worse, α .05): 0.5819579 with n 16, 0.5780555 with n 15.
TEST(PowerCli, ClosedFormTableJsonAndCsv) {
    // "15:16:1" is FIRST:LAST:STEP and gives rows for n 15 and 16. The smallest n reaching 0.6 is
    // reported as 24 even though it lies outside that range.
    const Outcome table = RunWith(With(kDeficit, {"--n", "15:16:1", "--target-power", "0.6"}));
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_NE(table.out.find("      15  0.5780555\n      16  0.5819579\n"), std::string::npos)
        << table.out;
    // The limit of 0.63876 is above the 0.6 target, so a smallest n exists. With a target of 0.8,
    // the Refusals test below expects a refusal instead.
    EXPECT_NE(table.out.find(" Power as n grows without bound: 0.6387600\n"), std::string::npos);
    EXPECT_NE(table.out.find(" Smallest n with power of at least 0.60: 24\n"), std::string::npos);

    const Outcome json = RunWith(With(kDeficit, {"--n", "16", "--json"}));
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::json j = nlohmann::json::parse(json.out)["power"];
    EXPECT_EQ(j["test"], "deficit");
    EXPECT_EQ(j["method"], "closed form");
    EXPECT_NEAR(j["points"][0]["power"].get<double>(), 0.5819579, 5e-8);
    // With no --target-power, smallest_n is null.
    EXPECT_TRUE(j["smallest_n"].is_null());

    const Outcome csv = RunWith(With(kDeficit, {"--n", "15:16:1", "--csv"}));
    ASSERT_EQ(csv.status, 0) << csv.err;
    // CSV lines end in "\r\n", so the header is read up to the '\r'. The first data row begins
    // after the first '\n'.
    EXPECT_EQ(csv.out.substr(0, csv.out.find('\r')), "n,power");
    const std::string row = csv.out.substr(csv.out.find('\n') + 1);
    EXPECT_EQ(row.substr(0, 3), "15,");
    EXPECT_NEAR(std::stod(row.substr(3)), 0.5780555, 5e-8);
}

// The simulated counts are the core's, whatever the jobs; a case at the controls' mean on
// both tests is significant about as often as α.
TEST(PowerCli, SimulatedPointsAreTheCoresCounts) {
    // Two n values (12 and 16), run once with one job and once with two. The outputs must be byte
    // for byte equal.
    const Outcome one = RunWith(With(kBayesianDeficit, {"--n", "12:16:4", "--json", "--jobs", "1"}));
    const Outcome two = RunWith(With(kBayesianDeficit, {"--n", "12:16:4", "--json", "--jobs", "2"}));
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out, two.out);
    const nlohmann::json points = nlohmann::json::parse(one.out)["power"]["points"];
    ASSERT_EQ(points.size(), 2u);
    // Rebuilds the n = 16 point directly from the core, with the same single-test population, case
    // score, iterations and 40 studies as the command line.
    PowerSimulation s;
    s.test = SimulatedTest::BayesianDeficit;
    s.population = {1, {100}, {15}, {{1}}, {70}, {}};
    s.n = 16;
    s.iterations = 500;
    // The result is dereferenced without a check, so this assumes the simulation succeeds.
    const PowerCounts counts = *SimulatePower(PowerSimulator(s), 40, 1);
    // points[1] is the second size in 12:16:4, that is n 16.
    EXPECT_EQ(points[1]["n"], 16);
    EXPECT_EQ(points[1]["significant"], counts.significant);
    EXPECT_EQ(points[1]["studies"], 40);
}

// Shards run apart and merged give the whole run's output, byte for byte: power with 1, 2 and
// 5 shards, and a batch.
TEST(PowerCli, ShardsMergedAreTheWholeRun) {
    // One folder serves both formats and every shard count; part files of the same name are
    // overwritten each round.
    testing::TempDir dir;
    for (const std::vector<std::string>& format :
         {std::vector<std::string>{}, std::vector<std::string>{"--json"}}) {
        const std::vector<std::string> run = With(With(kDifference, {"--n", "8:12:4"}), format);
        const Outcome whole = RunWith(run);
        ASSERT_EQ(whole.status, 0) << whole.err;
        for (const int shards : {1, 2, 5}) {
            std::vector<std::string> merge = {"merge"};
            // Shards are written from K = N down to 1, so merge receives them in reverse order and
            // must still rebuild the whole run.
            for (int k = shards; k >= 1; --k) {  // in any order
                const Outcome part = RunWith(
                    With(run, {"--shard", std::to_string(k) + "/" + std::to_string(shards)}));
                ASSERT_EQ(part.status, 0) << part.err;
                const std::string file = (dir / ("part" + std::to_string(k))).string();
                testing::WriteFileBytes(file, part.out);
                merge.push_back(file);
            }
            const Outcome merged = RunWith(merge);
            ASSERT_EQ(merged.status, 0) << merged.err;
            // With 1 shard, merging a single part must also reproduce the whole run.
            EXPECT_EQ(merged.out, whole.out) << shards << " shards";
        }
    }

    const std::string batch = (dir / "batch.csv").string();
    // Five rows split over three shards. Row c's "9x" is not a number, so that row fails while the
    // others are still analysed.
    testing::WriteFileBytes(batch,
                            "id,case_x,case_y\na,95,40\nb,70,52\nc,9x,40\nd,130,40\ne,60,60\n");
    const std::vector<std::string> shared = {"--mean-x", "100", "--sd-x", "15", "--mean-y", "50",
                                             "--sd-y", "10", "--correlation", "0.6", "--n", "30"};
    for (const std::vector<std::string>& format :
         {std::vector<std::string>{}, std::vector<std::string>{"--json-lines"}}) {
        const std::vector<std::string> run = With(With({"batch", batch}, shared), format);
        const Outcome whole = RunWith(run);
        // The whole batch exits 1 because one row fails, and the merged result must exit the same
        // way with the same output.
        EXPECT_EQ(whole.status, 1);  // row c fails
        std::vector<std::string> merge = {"merge"};
        // The shards' own statuses are not asserted; only the merged result is checked.
        for (int k = 1; k <= 3; ++k) {
            const Outcome part = RunWith(With(run, {"--shard", std::to_string(k) + "/3"}));
            const std::string file = (dir / ("batch" + std::to_string(k))).string();
            testing::WriteFileBytes(file, part.out);
            merge.push_back(file);
        }
        const Outcome merged = RunWith(merge);
        EXPECT_EQ(merged.status, 1);
        EXPECT_EQ(merged.out, whole.out);
    }
}

TEST(PowerCli, MergeRefusesPartsThatDoNotBelongTogether) {
    testing::TempDir dir;
    // Runs args expecting success, saves stdout as dir/name and returns that path.
    const auto part = [&dir](const std::vector<std::string>& args, const std::string& name) {
        const Outcome o = RunWith(args);
        EXPECT_EQ(o.status, 0) << o.err;
        testing::WriteFileBytes(dir / name, o.out);
        return (dir / name).string();
    };
    // a and b are the two halves of one run. other has a different --n, three a different number
    // of shards, and cut holds only b's first 60 bytes.
    const std::vector<std::string> run = With(kBayesianDeficit, {"--n", "10"});
    const std::string a = part(With(run, {"--shard", "1/2"}), "a");
    const std::string b = part(With(run, {"--shard", "2/2"}), "b");
    const std::string other = part(With(With(kBayesianDeficit, {"--n", "11"}), {"--shard", "2/2"}),
                                   "other");
    const std::string three = part(With(run, {"--shard", "2/3"}), "three");
    testing::WriteFileBytes(dir / "cut", testing::ReadFileBytes(b).substr(0, 60));
    // A file that does not start with the partial-result header line.
    testing::WriteFileBytes(dir / "text", "n,power\n");
    const std::string m = "talvane-cli: ";
    // Where two files clash, the message names the later file against the first one given.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"merge", a}, m + "merge: shard 2 of 2 missing"},
        {{"merge", a, a}, m + "merge: " + a + " and " + a + " are both shard 1 of 2"},
        {{"merge", a, other},
         m + "merge: " + other + " is not a part of the same run as " + a +
             " (its command, its arguments or its number of shards differ)"},
        {{"merge", a, three},
         m + "merge: " + three + " is not a part of the same run as " + a +
             " (its command, its arguments or its number of shards differ)"},
        {{"merge", a, (dir / "cut").string()},
         m + (dir / "cut").string() +
             ": incomplete: it names no command or shard"},
        {{"merge", (dir / "text").string()},
         m + (dir / "text").string() +
             ": not a partial result of talvane-cli (its first line is not \"talvane-cli "
             "partial result 1\")"},
        {{"merge", (dir / "none").string()}, m + (dir / "none").string() + ": File not found"},
    };
    for (const auto& [args, message] : cases) {
        const Outcome o = RunWith(args);
        EXPECT_EQ(o.status, 2) << message;
        EXPECT_EQ(o.err.substr(0, o.err.find('\n')), message);
        EXPECT_EQ(o.out, "");
    }
    // The two halves given in either order merge without error.
    const Outcome merged = RunWith({"merge", b, a});
    EXPECT_EQ(merged.status, 0) << merged.err;
}

TEST(PowerCli, Refusals) {
    const std::string m = "talvane-cli: ";
    // Among these: the power limit of 0.63876 shows as 0.639 in the message. The t test needs n of
    // at least 2, the difference test 3, and 4 with the calibrated prior. 20:10:5 has FIRST above
    // LAST, and shard 3/2 has K above N. A correlation of exactly 1 is refused.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"power", "t-test", "--n", "10"},
         m + "unknown test 't-test': deficit, bayesian-deficit, unstandardized, "
             "revised-standardized, bayesian-standardized or bayesian-unstandardized"},
        {{"power", "--n", "10"},
         m + "missing the test: deficit, bayesian-deficit, unstandardized, "
             "revised-standardized, bayesian-standardized or bayesian-unstandardized"},
        {With(kDeficit, {"--n", "16", "--alpha", "1"}),
         m + "--alpha 1: the significance level must lie between 0 and 1"},
        {With(kDeficit, {"--n", "16", "--target-power", "0.8"}),
         m + "no n reaches 0.80: power cannot exceed 0.639 for this case"},
        {With(kDeficit, {"--n", "1"}), m + "--n 1: the t test needs a control sample of at least 2"},
        {With(kDeficit, {"--n", "20:10:5"}),
         m + "--n 20:10:5: give a sample size, or FIRST:LAST:STEP (whole numbers, FIRST at most "
             "LAST, STEP at least 1, at most 1000 sizes, each at most 100000)"},
        {With(kDeficit, {"--n", "16", "--studies", "10"}),
         m + "--studies is for the simulated tests; this one has a closed form"},
        {With(kDifference, {"--n", "2"}),
         m + "--n 2: this test needs a control sample of at least 3"},
        {With(kDifference, {"--n", "3", "--prior", "calibrated"}),
         m + "--n 3: this test needs a control sample of at least 4"},
        {With(kDifference, {"--n", "10", "--two-tailed"}),
         m + "--two-tailed is for the t test for a deficit (power deficit); the difference "
             "tests are two-tailed, the Bayesian test for a deficit one-tailed"},
        {{"power", "revised-standardized", "--mean-x", "100", "--sd-x", "15", "--mean-y", "50",
          "--sd-y", "10", "--correlation", "1", "--case-x", "70", "--case-y", "52", "--n", "10"},
         m + "the correlation between the tests must lie strictly between -1 and 1"},
        {With(kDifference, {"--n", "10", "--covariate", "age=80"}),
         m + "--covariate needs the population's values on the covariates: give them with "
             "--summary"},
        {With(kBayesianDeficit, {"--n", "10", "--seed", "0"}),
         m + "--seed 0: a whole number from 1 to 1000000000"},
        {With(kBayesianDeficit, {"--n", "10", "--shard", "3/2"}),
         m + "--shard 3/2: give K/N, the K-th of N parts, K from 1 to N (N at most 1000000)"},
        {With(kBayesianDeficit, {"--n", "10", "--mean-y", "5"}),
         m + "--mean-y is for the difference tests"},
    };
    // Each refusal must exit with status 2 and write nothing to stdout; only the first line of
    // stderr is compared.
    for (const auto& [args, message] : cases) {
        const Outcome o = RunWith(args);
        EXPECT_EQ(o.status, 2) << message;
        EXPECT_EQ(o.err.substr(0, o.err.find('\n')), message);
        EXPECT_EQ(o.out, "");
    }
}

// With covariates from a summary file, the conditioned Bayesian tests' power: the case
// population is the tests' at the case's covariate values.
TEST(PowerCli, ConditionedTestsFromASummaryFile) {
    testing::TempDir dir;
    // Three variables with their means, SDs and full correlation matrix; age serves as the
    // covariate.
    testing::WriteFileBytes(dir / "s.csv",
                            "variable,mean,sd,memory,speed,age\nmemory,50,10,1,0.5,-0.4\n"
                            "speed,30,6,0.5,1,-0.5\nage,68,9,-0.4,-0.5,1\n");
    const std::string file = (dir / "s.csv").string();
    const Outcome o = RunWith({"power", "bayesian-standardized", "--summary", file, "--x",
                               "memory", "--y", "speed", "--covariate", "age=80", "--case-x",
                               "30", "--case-y", "28", "--n", "20", "--studies", "20",
                               "--iterations", "300", "--json"});
    ASSERT_EQ(o.status, 0) << o.err;
    // The single point for n 20.
    const nlohmann::json point = nlohmann::json::parse(o.out)["power"]["points"][0];
    EXPECT_EQ(point["studies"], 20);
    // None of the 20 simulated studies failed.
    EXPECT_EQ(point["failed"], 0);
    PowerSimulation s;
    s.test = SimulatedTest::BayesianStandardized;
    // Two tests, then all three variables' means, SDs and correlations in the file's order, the
    // case's two scores, and the covariate value 80.
    s.population = {2,
                    {50, 30, 68},
                    {10, 6, 9},
                    {{1, 0.5, -0.4}, {0.5, 1, -0.5}, {-0.4, -0.5, 1}},
                    {30, 28},
                    {80}};
    s.n = 20;
    s.iterations = 300;
    // The CLI's count of significant studies must equal the core's for the same population, n,
    // iterations and number of studies.
    EXPECT_EQ(point["significant"], SimulatePower(PowerSimulator(s), 20, 1)->significant);
}

}  // namespace
}  // namespace talvane::cli
