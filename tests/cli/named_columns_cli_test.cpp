// talvane-cli with --controls naming its columns: --x, --y and --covariate pick them from raw
// scores, and profile --controls takes its tests from them.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "cli/json_output.h"
#include "cli_outcome.h"
#include "files/score_table.h"
#include "support/temp_dir.h"

namespace talvane::cli {
namespace {

// Twelve controls with an id, two tests and two covariates; age runs from 55 to 84.
const std::string kControls =
    "id,memory,speed,age,education\n"
    "c01,49.0,34.5,65,10\nc02,56.7,36.6,81,16\nc03,50.7,32.6,84,16\nc04,58.1,41.0,55,14\n"
    "c05,44.2,30.1,77,9\nc06,61.0,43.2,60,18\nc07,47.5,31.0,72,12\nc08,52.3,36.9,68,11\n"
    "c09,40.8,27.4,83,8\nc10,57.9,39.8,58,20\nc11,53.1,33.3,70,13\nc12,46.0,32.2,79,10\n";

// Each test gets a fresh fixture: its own TempDir with controls.csv written in it, and file
// holding that path. The constructor body runs only after dir has been constructed, so it can
// write into it.
class NamedColumnsCliTest : public ::testing::Test {
  protected:
    NamedColumnsCliTest() {
        testing::WriteFileBytes(dir / "controls.csv", kControls);
        file = (dir / "controls.csv").string();
    }
    // Builds the common raw-scores run: memory as test X, speed as test Y, and the case at 38 and
    // 30. Extra arguments go at the end, so covariates and flags follow the fixed part. Callers
    // rely on args[0] and args[1] being "--controls" and the file path.
    std::vector<std::string> Args(std::vector<std::string> extra = {}) const {
        std::vector<std::string> args = {"--controls", file,     "--x",      "memory", "--y",
                                         "speed",      "--case-x", "38",     "--case-y", "30"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    // A summary file of the same controls' statistics, every double written exactly.
    std::string SummaryOfControls() const {
        // Every numeric column of kControls, leaving out id. The table is dereferenced without a
        // check, so this assumes the parse succeeds.
        const std::vector<std::string> names = {"memory", "speed", "age", "education"};
        const ScoreTable t = *ParseScoreTable(kControls, "c", names).table;
        // Header: variable, mean and sd, then one correlation column per variable, in the same
        // order as names. Row i therefore holds correlations[i] in full, diagonal included.
        std::string text = "variable,mean,sd,memory,speed,age,education\n";
        for (std::size_t i = 0; i < names.size(); ++i) {
            text += names[i] + "," + DoubleText(t.summary.variables[i].mean) + "," +
                    DoubleText(t.summary.variables[i].sd);
            for (const double r : t.summary.correlations[i])
                text += "," + DoubleText(r);
            text += "\n";
        }
        // Written into the fixture's folder; a second call in the same test overwrites the file
        // and returns the same path.
        testing::WriteFileBytes(dir / "summary.csv", text);
        return (dir / "summary.csv").string();
    }
    testing::TempDir dir;
    std::string file;
};

// Every number of `a` within a relative 1e-10 of `b`'s, all else equal, bar the fields named.
void ExpectSameResults(nlohmann::json a, nlohmann::json b, const std::vector<std::string>& bar) {
    // The barred fields are dropped from both documents before diffing, so they may differ in any
    // way, or be present in only one.
    for (const std::string& field : bar) {
        a.erase(field);
        b.erase(field);
    }
    // The patch turns a into b. An add or remove op means a field exists on one side only, and it
    // fails the "replace" assertion below.
    const nlohmann::json patch = nlohmann::json::diff(a, b);
    for (const nlohmann::json& op : patch) {
        const nlohmann::json::json_pointer at(op["path"].get<std::string>());
        ASSERT_EQ(op["op"], "replace") << op.dump();
        // A replaced string, bool or object also fails: only numbers may differ between the two
        // outputs.
        ASSERT_TRUE(a[at].is_number() && b[at].is_number()) << op.dump();
        const double x = a[at].get<double>(), y = b[at].get<double>();
        // The tolerance is relative to b. With y = 2.5 the gap may be up to 2.5e-10, and with y =
        // 0, x must be exactly 0.
        EXPECT_LE(std::fabs(x - y), 1e-10 * std::fabs(y)) << at.to_string();
    }
}

// Raw scores and the summary file of their statistics give the same results, with covariates
// and without; without, the analysis is the two-column file's.
TEST_F(NamedColumnsCliTest, RawScoresAndTheirSummaryGiveTheSameResults) {
    const std::string summary = SummaryOfControls();
    // Three choices: no covariate; one covariate with dissociation; and two covariates with the
    // calibrated prior.
    const std::vector<std::vector<std::string>> choices = {
        {"--deficits", "--effect-size"},
        {"--covariate", "age=75", "--deficits", "--effect-size", "--dissociation"},
        {"--covariate", "age=62", "--covariate", "education=9", "--prior", "calibrated"},
    };
    for (const std::vector<std::string>& choice : choices) {
        std::vector<std::string> raw = Args(choice);
        raw.push_back("--json");
        // fromSummary starts as a copy of raw and then swaps "--controls file" for "--summary
        // summary". It inserts "--n 12" after them because a summary file does not give its
        // sample's size, while --x, --y, the case and the flags stay the same.
        std::vector<std::string> fromSummary = raw;
        fromSummary[0] = "--summary";
        fromSummary[1] = summary;
        fromSummary.insert(fromSummary.begin() + 2, {"--n", "12"});
        const Outcome a = RunWith(raw), b = RunWith(fromSummary);
        ASSERT_EQ(a.status, 0) << a.err;
        ASSERT_EQ(b.status, 0) << b.err;
        // All other fields must agree numerically within the tolerance.
        ExpectSameResults(nlohmann::json::parse(a.out), nlohmann::json::parse(b.out),
                          {"report", "controls", "covariate_outside_range"});
    }
    // Builds a two-column file with no header by keeping, from each data line, the text between
    // the first and third commas. For example, "c01,49.0,34.5,65,10" becomes "49.0,34.5", which
    // drops id and both covariates. kControls ends in '\n', so after the last line at equals its
    // size and the loop stops.
    std::string two;
    for (std::size_t at = kControls.find('\n') + 1; at < kControls.size();) {
        const std::size_t end = kControls.find('\n', at);
        const std::string line = kControls.substr(at, end - at);
        const std::size_t first = line.find(','), second = line.find(',', first + 1);
        const std::size_t third = line.find(',', second + 1);
        two += line.substr(first + 1, third - first - 1) + "\n";
        at = end + 1;
    }
    testing::WriteFileBytes(dir / "two.csv", two);
    // The named run picks memory and speed with --x and --y. The plain run reads the two-column
    // file with no column options.
    const Outcome named = RunWith(Args({"--json", "--deficits"}));
    const Outcome plain = RunWith({"--controls", (dir / "two.csv").string(), "--case-x", "38",
                                   "--case-y", "30", "--json", "--deficits"});
    ASSERT_EQ(named.status, 0) << named.err;
    ASSERT_EQ(plain.status, 0) << plain.err;
    nlohmann::json a = nlohmann::json::parse(named.out), b = nlohmann::json::parse(plain.out);
    a.erase("report");
    b.erase("report");
    // After report is removed, the dumps must match exactly, not just within a tolerance.
    EXPECT_EQ(a.dump(), b.dump());
}

// A case inside the controls' range on every covariate is said to be; one outside is warned of.
TEST_F(NamedColumnsCliTest, ACaseOutsideTheCovariatesRangeIsWarnedOf) {
    struct Case {
        std::vector<std::string> covariates;
        bool outside;
    };
    // In kControls, age runs from 55 to 84 and education from 8 to 20. Values equal to those ends
    // count as inside, while 54.9 and 21 fall just outside.
    const Case cases[] = {
        {{"--covariate", "age=55"}, false},
        {{"--covariate", "age=84", "--covariate", "education=8"}, false},
        {{"--covariate", "age=54.9"}, true},
        {{"--covariate", "age=70", "--covariate", "education=21"}, true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = Args(c.covariates);
        // The text report runs before --json is appended, so both runs get the same arguments
        // apart from the format.
        const Outcome report = RunWith(args);
        args.push_back("--json");
        const Outcome json = RunWith(args);
        ASSERT_EQ(json.status, 0) << json.err;
        EXPECT_EQ(nlohmann::json::parse(json.out)["covariate_outside_range"], c.outside)
            << c.covariates.back();
        EXPECT_EQ(report.out.find("lies outside the controls' range") != std::string::npos,
                  c.outside)
            << report.out;
        // With the controls file supplying covariate values, the report never says a covariate was
        // not judged.
        EXPECT_EQ(report.out.find("was not judged"), std::string::npos);
    }
    // The controls' education values sum to 157, and 157 / 12 gives the 13.0833 mean printed
    // beside the range 8 to 20.
    const Outcome o = RunWith(Args({"--covariate", "education=21"}));
    EXPECT_NE(o.out.find("   education = 21 (13.0833, SD 3.77692; 8 to 20)\n"
                         " The controls at those values"),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find(" Warning: the case's value of education lies outside the controls' "
                         "range;\n the regression is extrapolated there, where its straight "
                         "line may not hold.\n"),
              std::string::npos)
        << o.out;
}

TEST_F(NamedColumnsCliTest, Refusals) {
    testing::WriteFileBytes(dir / "blank.csv", "id,memory,speed,age\na,1,2,60\nb,3,,61\nc,2,5,62\n");
    const std::string blank = (dir / "blank.csv").string();
    const std::string m = "talvane-cli: ";
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {Args({"--covariate", "span=3"}),
         m + "--covariate span: the controls file " + file + " has no column of that name"},
        {{"--controls", file, "--x", "recall", "--y", "speed", "--case-x", "1", "--case-y", "2"},
         m + "--x recall: the controls file " + file + " has no column of that name"},
        {{"--controls", file, "--x", "memory", "--case-x", "1", "--case-y", "2"},
         m + "missing option --y: the controls file's column for test Y"},
        {{"--controls", blank, "--x", "memory", "--y", "speed", "--case-x", "1", "--case-y", "2"},
         m + blank + ", line 3, column 3: the score is missing."},
        {{"--controls", file, "--case-x", "1", "--case-y", "2", "--covariate", "age=70"},
         m + "--covariate needs the controls' values on the covariates: give them with "
             "--summary, or with --controls and --x and --y naming the tests' columns"},
        {Args({"--covariate", "memory=3"}),
         m + "--covariate memory=3: memory is a test of the analysis, not a covariate"},
        {Args({"--covariate", "age=3", "--covariate", "age=4"}),
         m + "--covariate age=4: age is a covariate already"},
        {Args({"--covariate", "age=3", "--frequentist"}),
         m + "the frequentist difference tests have no form conditioned on covariates: leave "
             "out --frequentist or the covariates"},
        {{"profile", "--controls", file, "--n", "12", "--tests", "memory,speed"},
         m + "--n is for --summary: the controls file gives its sample's size"},
        {{"profile", "--controls", file, "--summary", file, "--tests", "memory,speed"},
         m + "--summary and --controls both give the control sample; give one"},
        {{"profile", "--controls", file, "--tests", "memory,span", "--case", "memory=3"},
         m + "--tests span: the controls file " + file + " has no column of that name"},
    };
    // Each refusal must exit with status 2 and write nothing to stdout. Only the first line of
    // stderr is compared with the message, so any later lines are not checked.
    for (const auto& [args, message] : cases) {
        const Outcome o = RunWith(args);
        EXPECT_EQ(o.status, 2) << message;
        EXPECT_EQ(o.err.substr(0, o.err.find('\n')), message);
        EXPECT_EQ(o.out, "");
    }
}

// profile --controls: the profile of the raw scores is that of their summary file.
TEST_F(NamedColumnsCliTest, ProfileFromRawScores) {
    // Here age is listed among the profile's tests, so a covariate column of the controls file can
    // also be profiled as a test.
    const std::vector<std::string> tail = {"--tests", "memory,speed,age", "--case", "memory=38",
                                           "--case",  "speed=30",         "--case", "age=80",
                                           "--json"};
    std::vector<std::string> raw = {"profile", "--controls", file};
    raw.insert(raw.end(), tail.begin(), tail.end());
    // The summary form needs --n 12, which the raw form takes from the controls file's rows.
    std::vector<std::string> fromSummary = {"profile", "--summary", SummaryOfControls(), "--n",
                                            "12"};
    fromSummary.insert(fromSummary.end(), tail.begin(), tail.end());
    const Outcome a = RunWith(raw), b = RunWith(fromSummary);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    // No field is barred: the two profiles must agree everywhere within the tolerance.
    ExpectSameResults(nlohmann::json::parse(a.out), nlohmann::json::parse(b.out), {});
    // The sample size is the number of data rows in kControls.
    EXPECT_EQ(nlohmann::json::parse(a.out)["profile"]["n"], 12);
}

}  // namespace
}  // namespace talvane::cli
