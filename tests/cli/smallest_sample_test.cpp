// The smallest control sample each prior and test accepts: an ordinary sample of that size
// computes, and one smaller is refused before any draw. The calibrated prior's smallest sample
// draws chi-squares of one degree of freedom, whose values near zero give nearly singular drawn
// covariance matrices.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "analysis/posterior_simulation.h"
#include "cli_outcome.h"
#include "support/temp_dir.h"

namespace talvane::cli {
namespace {

std::vector<std::string> Summary(const std::string& n, const std::string& correlation) {
    return {"--mean-x", "100", "--sd-x",   "15", "--mean-y", "50", "--sd-y", "10",
            "--correlation", correlation, "--n", n, "--case-x", "95", "--case-y", "40"};
}

std::vector<std::string> WithCovariate(const std::string& n) {
    return {"--summary", std::string(TALVANE_EXAMPLES_DIR) + "/summary.csv",
            "--n",       n,
            "--x",       "memory",
            "--y",       "speed",
            "--covariate", "age=70",
            "--case-x",  "40",
            "--case-y",  "30"};
}

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

const std::string kCalibratedMessage =
    std::string("talvane-cli: ") + CalibratedPriorSampleMessage;

// Every prior and test at its smallest sample, with the deficit tests and the effect size where
// the analysis gives them, and one sample fewer. The calibrated prior at n = 4 failed on every
// correlation with the message about a singular covariance matrix.
TEST(SmallestSample, ComputesThereAndIsRefusedBelow) {
    struct Case {
        std::string name;
        std::vector<std::string> at;     // the smallest sample: computes
        std::vector<std::string> below;  // one fewer: refused with `message`
        std::string message;
    };
    const std::vector<std::string> calibrated = {"--prior", "calibrated", "--deficits"};
    const std::vector<Case> cases = {
        {"standard prior, standardized", With(Summary("3", "0.3"), {"--deficits"}),
         Summary("2", "0.3"), "INPUT ERROR"},
        {"standard prior, unstandardized", With(Summary("3", "0.3"), {"--unstandardized"}),
         With(Summary("2", "0.3"), {"--unstandardized"}), "INPUT ERROR"},
        {"calibrated prior, r 0", With(Summary("4", "0"), calibrated),
         With(Summary("3", "0"), calibrated), kCalibratedMessage},
        {"calibrated prior, r 0.3", With(Summary("4", "0.3"), calibrated),
         With(Summary("3", "0.3"), calibrated), kCalibratedMessage},
        {"calibrated prior, r -0.5", With(Summary("4", "-0.5"), calibrated),
         With(Summary("3", "-0.5"), calibrated), kCalibratedMessage},
        {"calibrated prior, r 0.6", With(Summary("4", "0.6"), calibrated),
         With(Summary("3", "0.6"), calibrated), kCalibratedMessage},
        {"calibrated prior, r 0.9", With(Summary("4", "0.9"), calibrated),
         With(Summary("3", "0.9"), calibrated), kCalibratedMessage},
        {"calibrated prior, unstandardized",
         With(Summary("4", "0.6"), {"--prior", "calibrated", "--unstandardized"}),
         With(Summary("3", "0.6"), {"--prior", "calibrated", "--unstandardized"}),
         kCalibratedMessage},
        {"standard prior, one covariate", With(WithCovariate("4"), {"--deficits"}),
         WithCovariate("3"),
         "talvane-cli: with 1 covariate the difference test needs a control sample of at "
         "least 4 (n = 3)"},
        {"calibrated prior, one covariate", With(WithCovariate("5"), calibrated),
         With(WithCovariate("4"), calibrated),
         "talvane-cli: with 1 covariate the calibrated prior needs a control sample of at "
         "least 5 (n = 4)"},
    };
    for (const Case& c : cases) {
        const Outcome at = RunWith(With(c.at, {"--json"}));
        ASSERT_EQ(at.status, 0) << c.name << ": " << at.err;
        const nlohmann::json json = nlohmann::json::parse(at.out);
        const double p = json.at("p_value").get<double>();
        EXPECT_TRUE(p > 0 && p <= 1) << c.name << ": p " << p;
        EXPECT_EQ(json.at("iterations"), 100000) << c.name;

        const Outcome below = RunWith(c.below);
        EXPECT_EQ(below.status, 2) << c.name;
        EXPECT_EQ(below.err.substr(0, below.err.find('\n')), c.message) << c.name;
        EXPECT_EQ(below.out, "") << c.name;
    }
}

// The batch's rows and the power study run the same analysis: at the calibrated prior's
// smallest sample every row computes and no simulated study fails.
TEST(SmallestSample, CalibratedPriorInBatchRowsAndPowerStudies) {
    testing::TempDir dir;
    testing::WriteFileBytes(dir / "cases.csv", "id,case_x,case_y\nP1,95,40\nP2,80,45\nP3,120,30\n");
    const Outcome batch = RunWith(With({"batch", (dir / "cases.csv").string(), "--mean-x", "100",
                                        "--sd-x", "15", "--mean-y", "50", "--sd-y", "10",
                                        "--correlation", "0.3", "--n", "4"},
                                       {"--prior", "calibrated"}));
    ASSERT_EQ(batch.status, 0) << batch.err;
    // Four lines ended by CR LF (the header and three rows), each row with an empty last cell:
    // the row's error.
    int rows = 0;
    for (std::size_t start = 0; start < batch.out.size();) {
        const std::size_t end = batch.out.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = batch.out.substr(start, end - start);
        if (rows > 0) {
            EXPECT_EQ(line.back(), ',') << line;
        }
        ++rows;
        start = end + 2;
    }
    EXPECT_EQ(rows, 4);

    const Outcome power = RunWith(
        {"power", "bayesian-standardized", "--mean-x", "100", "--sd-x", "15", "--mean-y", "50",
         "--sd-y", "10", "--correlation", "0.6", "--case-x", "70", "--case-y", "52", "--n", "4",
         "--prior", "calibrated", "--studies", "100", "--iterations", "1000", "--json"});
    ASSERT_EQ(power.status, 0) << power.err;
    const nlohmann::json point = nlohmann::json::parse(power.out).at("power").at("points").at(0);
    EXPECT_EQ(point.at("studies"), 100);
    EXPECT_EQ(point.at("failed"), 0);
}

}  // namespace
}  // namespace talvane::cli
