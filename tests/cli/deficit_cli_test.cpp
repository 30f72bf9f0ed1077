// talvane-cli deficit: the tests for a deficit on one score, against the same numbers from
// the analysis's --deficits and from the R package's td() and btd(), its report and JSON, its
// refusals and help, and power's test "deficit" left as it was.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli_outcome.h"
#include "files/json_text.h"
#include "support/temp_dir.h"

namespace talvane::cli {
namespace {

const std::string kExamples = TALVANE_EXAMPLES_DIR;

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// The lines from the first that starts with `first` through the one `count` - 1 later.
std::vector<std::string> LinesFrom(const std::string& text, const std::string& first,
                                   std::size_t count) {
    const std::vector<std::string> all = Lines(text);
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].rfind(first, 0) == 0 && i + count <= all.size())
            return {all.begin() + static_cast<std::ptrdiff_t>(i),
                    all.begin() + static_cast<std::ptrdiff_t>(i + count)};
    }
    return {};
}

// The text of the first JSON object `"key": {...}` in `json` from `from` on, as written.
std::string ObjectText(const std::string& json, const std::string& key, std::size_t from = 0) {
    const std::size_t start = json.find("\"" + key + "\": {", from);
    if (start == std::string::npos)
        return "";
    const std::size_t open = json.find('{', start);
    int depth = 0;
    for (std::size_t i = open; i < json.size(); ++i) {
        depth += json[i] == '{' ? 1 : json[i] == '}' ? -1 : 0;
        if (depth == 0)
            return json.substr(open, i + 1 - open);
    }
    return "";
}

// The text of the first field `name` of an object's text (on one line, or a field a line), as
// written; its value holds no object.
std::string FieldText(const std::string& object, const std::string& name) {
    const std::string key = "\"" + name + "\": ";
    const std::size_t start = object.find(key);
    if (start == std::string::npos)
        return "<no " + name + ">";
    const std::size_t value = start + key.size();
    const std::size_t end =
        std::min({object.find(", \"", value), object.find(",\n", value), object.size() - 1});
    return object.substr(value, end - value);
}

// The block of test X that --deficits gives: the t test's 4 lines and the Bayesian test's 4.
constexpr std::size_t kXBlockLines = 8;

// Each way of giving the controls, with the analysis that gives the same test X beside a test
// Y: the report's X block and the JSON's objects of both tests are the same, to the last
// digit, with and without covariates (Z-CCC then) and either direction.
TEST(DeficitCli, NumbersAreThoseOfTheDeficitsTestXBlock) {
    testing::TempDir dir;
    const std::string xOnly = (dir / "x.csv").string();
    const std::string xAndY = (dir / "xy.csv").string();
    testing::WriteFileBytes(xOnly, "score\n40\n58\n39\n54\n47.5\n51\n44\n62\n");
    testing::WriteFileBytes(xAndY, "x,y\n40,3\n58,5\n39,4\n54,9\n47.5,2\n51,6\n44,4\n62,8\n");
    const std::string named = kExamples + "/controls_named.csv";
    const std::string summary = kExamples + "/summary.csv";
    const std::vector<std::string> y = {"--mean-y", "50", "--sd-y", "10", "--correlation", "0.5"};
    struct Case {
        const char* name;
        std::vector<std::string> deficit;
        std::vector<std::string> analysis;
    };
    const Case cases[] = {
        {"summary options",
         {"--mean-x", "60", "--sd-x", "7", "--n", "20", "--case-x", "33"},
         With({"--mean-x", "60", "--sd-x", "7", "--n", "20", "--case-x", "33", "--case-y", "45"},
              y)},
        {"higher is worse",
         {"--mean-x", "60", "--sd-x", "7", "--n", "20", "--case-x", "80", "--higher-is-worse"},
         With({"--mean-x", "60", "--sd-x", "7", "--n", "20", "--case-x", "80", "--case-y", "45",
               "--higher-is-worse", "x"},
              y)},
        {"one column of raw scores",
         {"--controls", xOnly, "--case-x", "30"},
         {"--controls", xAndY, "--case-x", "30", "--case-y", "5"}},
        {"named columns",
         {"--controls", named, "--x", "memory", "--case-x", "28"},
         {"--controls", named, "--x", "memory", "--y", "speed", "--case-x", "28", "--case-y",
          "20"}},
        {"summary file",
         {"--summary", summary, "--n", "40", "--x", "memory", "--case-x", "35"},
         {"--summary", summary, "--n", "40", "--x", "memory", "--y", "speed", "--case-x", "35",
          "--case-y", "28"}},
        {"summary file, covariates",
         {"--summary", summary, "--n", "40", "--x", "memory", "--case-x", "35", "--covariate",
          "age=80", "--covariate", "education=8"},
         {"--summary", summary, "--n", "40", "--x", "memory", "--y", "speed", "--case-x", "35",
          "--case-y", "28", "--covariate", "age=80", "--covariate", "education=8"}},
        {"named columns, a covariate, higher is worse",
         {"--controls", named, "--x", "memory", "--case-x", "60", "--covariate", "age=90",
          "--higher-is-worse"},
         {"--controls", named, "--x", "memory", "--y", "speed", "--case-x", "60", "--case-y",
          "20", "--covariate", "age=90", "--higher-is-worse", "x"}},
    };
    for (const Case& c : cases) {
        const Outcome report = RunWith(With({"deficit"}, c.deficit));
        const Outcome json = RunWith(With({"deficit", "--json"}, c.deficit));
        const Outcome analysis = RunWith(With(c.analysis, {"--deficits"}));
        const Outcome analysisJson = RunWith(With(c.analysis, {"--deficits", "--json"}));
        ASSERT_EQ(report.status, 0) << c.name << ": " << report.err;
        ASSERT_EQ(json.status, 0) << c.name << ": " << json.err;
        ASSERT_EQ(analysis.status, 0) << c.name << ": " << analysis.err;
        ASSERT_EQ(analysisJson.status, 0) << c.name << ": " << analysisJson.err;

        const std::vector<std::string> block =
            LinesFrom(analysis.out, " Test X, the t test", kXBlockLines);
        ASSERT_EQ(block.size(), kXBlockLines) << c.name;
        EXPECT_EQ(LinesFrom(report.out, " Test X, the t test", kXBlockLines), block) << c.name;

        const std::size_t x = analysisJson.out.find("\"x\": {");
        ASSERT_NE(x, std::string::npos) << c.name;
        for (const char* test : {"frequentist", "bayesian"}) {
            EXPECT_EQ(ObjectText(json.out, test), ObjectText(analysisJson.out, test, x))
                << c.name << ", " << test;
        }
        EXPECT_EQ(FieldText(json.out, "worse"), FieldText(ObjectText(analysisJson.out, "x"), "worse"))
            << c.name;
    }
}

// The R package's td() and btd() give the same fields: its tests hold them to the fixture's
// texts, which the fixture's cases of test X alone (from a mean, SD and n, or raw scores) give
// here too, field by field, with their report lines.
TEST(DeficitCli, FieldsAreThoseOfTheRPackagesTdAndBtd) {
    std::ifstream fixture(std::string(TALVANE_R_FIXTURES_DIR) + "/cli_results.tsv");
    ASSERT_TRUE(fixture.good());
    struct RCase {
        std::string function, args;
        std::vector<std::pair<std::string, std::string>> fields;  // name, JSON text
        std::vector<std::string> report;
    };
    std::map<std::string, RCase> cases;
    for (std::string line; std::getline(fixture, line);) {
        std::vector<std::string> cells;
        for (std::size_t start = 0;;) {
            const std::size_t tab = line.find('\t', start);
            cells.push_back(line.substr(start, tab - start));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        if (cells.size() < 3)
            continue;
        if (cells[0] == "case" && (cells[2] == "td" || cells[2] == "btd"))
            cases[cells[1]] = {cells[2], cells[3], {}, {}};
        const auto known = cases.find(cells[1]);
        if (known == cases.end())
            continue;
        if (cells[0] == "field" && cells[2] != "version")
            known->second.fields.emplace_back(
                cells[2], cells[3] == "string" ? JsonString(cells[4]) : cells[4]);
        if (cells[0] == "report")
            known->second.report.push_back(cells[2]);
        if (cells[0] == "error")  // a refusal, in the R package's words
            cases.erase(known);
    }
    ASSERT_GE(cases.size(), 7u);

    testing::TempDir dir;
    for (const auto& [name, c] : cases) {
        // The R call's arguments, "mean_x = 60, sd_x = 7, n = 20, case_x = 33", raw scores as
        // "controls_x = c(40, 58, ...)", and worse = "higher".
        std::vector<std::string> args = {"deficit", "--json"};
        const std::map<std::string, std::string> options = {
            {"mean_x", "--mean-x"}, {"sd_x", "--sd-x"}, {"n", "--n"}, {"case_x", "--case-x"}};
        for (std::size_t at = 0; at < c.args.size();) {
            const std::size_t equals = c.args.find(" = ", at);
            const std::string key = c.args.substr(at, equals - at);
            std::size_t end = c.args[equals + 3] == 'c' ? c.args.find(')', equals) + 1
                                                        : c.args.find(", ", equals);
            end = std::min(end, c.args.size());
            std::string value = c.args.substr(equals + 3, end - equals - 3);
            at = end + 2;
            if (key == "controls_x") {
                std::string scores;
                for (char& ch : value) {
                    if (ch == ',')
                        scores += '\n';
                    else if (ch != ' ' && ch != 'c' && ch != '(' && ch != ')')
                        scores += ch;
                }
                const std::string file = (dir / (name + ".csv")).string();
                testing::WriteFileBytes(file, scores + "\n");
                args.insert(args.end(), {"--controls", file});
            } else if (key == "worse") {
                if (value == "\"higher\"")
                    args.push_back("--higher-is-worse");
            } else {
                ASSERT_TRUE(options.count(key)) << name << ": " << key;
                args.insert(args.end(), {options.at(key), value});
            }
        }
        const Outcome json = RunWith(args);
        ASSERT_EQ(json.status, 0) << name << ": " << json.err;
        const std::string object = ObjectText(json.out, c.function == "td" ? "frequentist" : "bayesian");
        for (const auto& [field, text] : c.fields) {
            EXPECT_EQ(field == "worse" ? FieldText(json.out, "worse") : FieldText(object, field),
                      text)
                << name << ", " << field;
        }
        args.erase(args.begin() + 1);  // the report
        const Outcome report = RunWith(args);
        ASSERT_FALSE(c.report.empty()) << name;
        EXPECT_EQ(LinesFrom(report.out, c.report.front(), c.report.size()), c.report) << name;
    }
}

// The percentile rank repeats each test's percentage below the case and its interval, and the
// JSON holds the inputs, the report's lines and the version.
TEST(DeficitCli, PercentileRankAndJson) {
    testing::TempDir dir;
    const std::string file = (dir / "scores.csv").string();
    // The mean 12 and SD 2 exactly: 12, 10, 14, 10, 14.
    testing::WriteFileBytes(file, "12\n10\n14\n10\n14\n");
    const Outcome report = RunWith({"deficit", "--controls", file, "--case-x", "9"});
    ASSERT_EQ(report.status, 0) << report.err;
    const std::vector<std::string> inputs = LinesFrom(report.out, " INPUTS:", 7);
    EXPECT_EQ(inputs, (std::vector<std::string>{
                          " INPUTS:",
                          " Controls: " + file + " (n = 5)",
                          " Mean of the control or normative sample on Test X= 12",
                          " Standard deviation for the normative sample on Test X= 2",
                          " Sample size of the normative sample= 5",
                          " Individual's test score on Test X= 9",
                          " Lower scores are worse on Test X."}));
    const std::vector<std::string> rank = LinesFrom(report.out, " Percentile rank", 4);
    ASSERT_EQ(rank.size(), 4u) << report.out;
    const std::string frequentist = LinesFrom(report.out, "   Percentage of controls", 1)[0];
    EXPECT_EQ(rank[1], "   " + frequentist.substr(frequentist.find("= ") + 2) +
                           " (the t test for a single case)");
    EXPECT_EQ(rank[3].rfind(" The intervals reflect the size of the normative sample (n = 5)", 0),
              0u)
        << rank[3];

    const Outcome json = RunWith({"deficit", "--controls", file, "--case-x", "9", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::ordered_json j = nlohmann::ordered_json::parse(json.out);
    std::vector<std::string> keys;
    for (const auto& item : j.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"inputs", "worse", "frequentist", "bayesian",
                                              "percentile_rank", "version", "report"}));
    EXPECT_EQ(j["inputs"], nlohmann::ordered_json::parse(R"({"controls": ")" + file +
                                                 R"(", "mean_x": 12, "sd_x": 2, "n": 5,
                                                 "case_x": 9})"));
    EXPECT_EQ(j["worse"], "lower");
    EXPECT_EQ(j["version"], TALVANE_TEST_VERSION);
    EXPECT_EQ(j["report"].get<std::vector<std::string>>(), Lines(report.out));
    // Each figure of the percentile rank with all its digits, as the test's own.
    const std::string rankText = ObjectText(json.out, "percentile_rank");
    for (const auto& [test, fields] :
         {std::pair<std::string, std::string>{"frequentist", ObjectText(json.out, "frequentist")},
          {"bayesian", ObjectText(json.out, "bayesian")}}) {
        const std::string ours = ObjectText(rankText, test);
        EXPECT_EQ(FieldText(ours, "percent"), FieldText(fields, "percent_below")) << test;
        EXPECT_EQ(FieldText(ours, "lower"), FieldText(fields, "percent_below_lower")) << test;
        EXPECT_EQ(FieldText(ours, "upper"), FieldText(fields, "percent_below_upper")) << test;
    }
    // The Bayesian percentage is an extended value: 21 significant digits.
    EXPECT_EQ(FieldText(ObjectText(rankText, "bayesian"), "percent").size(),
              FieldText(ObjectText(json.out, "bayesian"), "percent_below").size());

    // With covariates the JSON names them, and the report says whom the rank is among.
    const std::vector<std::string> covariate = {
        "deficit", "--summary", kExamples + "/summary.csv", "--n", "40", "--x", "memory",
        "--case-x", "35", "--covariate", "age=80"};
    const Outcome conditioned = RunWith(With(covariate, {"--json"}));
    ASSERT_EQ(conditioned.status, 0) << conditioned.err;
    const nlohmann::json c = nlohmann::json::parse(conditioned.out);
    EXPECT_EQ(c["conditioned_on"][0]["name"], "age");
    EXPECT_TRUE(c["covariate_outside_range"].is_null());
    EXPECT_EQ(c["inputs"]["x"], "memory");
    const std::vector<std::string> lines = c["report"].get<std::vector<std::string>>();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        " among the controls at the case's covariate values:"),
              lines.end());
}

// A score whose interval the non-central t cannot give: the percentile rank says so, and the
// JSON's limits are null.
TEST(DeficitCli, PercentileRankWithoutItsInterval) {
    const std::vector<std::string> far = {"deficit", "--mean-x", "0", "--sd-x", "1",
                                          "--n", "2147483647", "--case-x", "5"};
    const Outcome report = RunWith(far);
    ASSERT_EQ(report.status, 0) << report.err;
    EXPECT_EQ(LinesFrom(report.out, " Percentile rank", 2).back(),
              "   100.000% (the t test for a single case; its interval cannot be computed, as "
              "above)");
    const Outcome json = RunWith(With(far, {"--json"}));
    const nlohmann::json j = nlohmann::json::parse(json.out)["percentile_rank"]["frequentist"];
    EXPECT_TRUE(j["lower"].is_null());
    EXPECT_TRUE(j["upper"].is_null());
}

// Refused arguments and inputs: exit status 2, a message that names what is wrong, and the
// command's help line after it.
TEST(DeficitCli, RefusalsNameWhatIsWrong) {
    testing::TempDir dir;
    const std::string twoColumns = (dir / "xy.csv").string();
    testing::WriteFileBytes(twoColumns, "1,2\n3,4\n5,7\n");
    const std::string summary = kExamples + "/summary.csv";
    const std::vector<std::string> base = {"--mean-x", "60", "--sd-x", "7", "--n", "20"};
    struct Refused {
        std::vector<std::string> args;
        std::string message;
    };
    const Refused cases[] = {
        {{"--mean-x", "60", "--sd-x", "7", "--n", "20"}, "missing option --case-x"},
        {{"--mean-x", "60", "--n", "20", "--case-x", "33"}, "missing option --sd-x"},
        {With(base, {"--case-x", "33", "--case-y", "40"}),
         "--case-y is for the analysis of two tests; deficit compares the case's score on one "
         "test (--case-x) with the controls"},
        {With(base, {"--case-x", "33", "--mean-y", "4"}),
         "--mean-y is for the analysis of two tests; deficit compares the case's score on one "
         "test (--case-x) with the controls"},
        {With(base, {"--case-x", "33", "--correlation", "0.5"}),
         "--correlation is for the analysis of two tests; deficit compares the case's score on "
         "one test (--case-x) with the controls"},
        {With(base, {"--case-x", "33", "--deficits"}),
         "The following argument was not expected: --deficits"},
        {With(base, {"--case-x", "33", "--bogus"}),
         "The following argument was not expected: --bogus"},
        {With(base, {"--case-x", "33", "--higher-is-worse=x"}),
         "option --higher-is-worse takes no value: higher scores are then the poor ones"},
        {With(base, {"--case-x", "33", "--json=yes"}), "option --json takes no value"},
        {With(base, {"--case-x"}), "--case-x: 1 required TEXT missing"},
        // Another command's name is no command among deficit's arguments.
        {With(base, {"--case-x", "33", "power", "deficit"}),
         "The following argument was not expected: power"},
        {With(base, {"batch", "--case-x", "33"}), "The following argument was not expected: batch"},
        {{"--controls", "--case-x", "33"}, "option --controls needs a value before --case-x"},
        {{"--controls", twoColumns, "--mean-x", "3", "--case-x", "33"},
         "--controls gives the controls' mean and SD; --mean-x was given too"},
        {{"--controls", twoColumns, "--n", "3", "--case-x", "33"},
         "--controls gives the sample's size; --n was given too"},
        {{"--summary", summary, "--controls", twoColumns, "--case-x", "33"},
         "--summary and --controls both give the control sample; give one"},
        {{"--summary", summary, "--x", "memory", "--case-x", "33"},
         "missing option --n: the size of the summary file's control sample"},
        {{"--summary", summary, "--n", "40", "--case-x", "33"},
         "missing option --x: the summary file's variable"},
        {{"--summary", summary, "--n", "40", "--x", "memory", "--y", "speed", "--case-x", "33"},
         "--y is for the analysis of two tests; deficit takes one variable, named by --x"},
        {With(base, {"--x", "memory", "--case-x", "33"}),
         "--x names a variable of a summary file (--summary) or a column of a controls file "
         "(--controls)"},
        {With(base, {"--case-x", "33", "--covariate", "age=3"}),
         "--covariate needs the controls' values on the covariates: give them with --summary, "
         "or with --controls and --x naming the test's column"},
        {{"--summary", summary, "--n", "40", "--x", "memory", "--case-x", "33", "--covariate",
          "age"},
         "--covariate takes NAME=VALUE: age"},
        // Refused by the run, once the options are read; an input as the worksheet refuses it.
        {{"--mean-x", "60", "--sd-x", "-7", "--n", "20", "--case-x", "33"},
         "INPUT ERROR\n(  Standard deviation for the normative sample on Test X:  -7.000  )\n"
         "Standard deviations must have a positive value.\n"},
        {{"--mean-x", "60", "--sd-x", "7", "--n", "2.5", "--case-x", "33"},
         "(  Sample size of the normative sample:  2.500  )\n"},
        {{"--mean-x", "60", "--sd-x", "7", "--n", "20", "--case-x", "3x3"},
         "(  Individual's test score on Test X:  3x3  )\n"},
        {{"--controls", twoColumns, "--case-x", "33"},
         twoColumns + ", line 1: the line has 2 columns; it must have one, the score on Test X."},
        {{"--summary", summary, "--n", "40", "--x", "mmeory", "--case-x", "33"},
         "--x mmeory: the summary file " + summary + " has no variable of that name"},
        {{"--summary", summary, "--n", "2", "--x", "memory", "--case-x", "33"},
         "--n 2: the size of the control sample must be a whole number greater than 2"},
        {{"--summary", summary, "--n", "40", "--x", "memory", "--case-x", "33", "--covariate",
          "memory=3"},
         "--covariate memory=3: memory is the test, not a covariate"},
        {{"--summary", summary, "--n", "40", "--x", "memory", "--case-x", "33", "--covariate",
          "age=old"},
         "--covariate age=old: \"old\" is not a number"},
        {{"--summary", summary, "--n", "3", "--x", "memory", "--case-x", "33", "--covariate",
          "age=70", "--covariate", "speed=30"},
         "with 2 covariates the test for a deficit needs a control sample of at least 4 (n = 3)"},
    };
    for (const Refused& c : cases) {
        const Outcome outcome = RunWith(With({"deficit"}, c.args));
        EXPECT_EQ(outcome.status, 2) << c.message;
        EXPECT_EQ(outcome.out, "") << c.message;
        EXPECT_TRUE(outcome.err.rfind("talvane-cli: ", 0) == 0 ||
                    outcome.err.rfind("INPUT ERROR\n", 0) == 0)
            << outcome.err;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        const std::string help = "\nRun 'talvane-cli deficit --help' for the options.\n";
        EXPECT_TRUE(outcome.err.size() > help.size() &&
                    outcome.err.compare(outcome.err.size() - help.size(), help.size(), help) == 0)
            << outcome.err;
    }
}

// power's test named "deficit" is power's, whatever stands around it: its output and exit
// status for these arguments are those recorded before the command deficit came.
TEST(DeficitCli, PowerDeficitIsUnchanged) {
    const std::string table =
        "\n"
        " Power of the t test for a deficit (closed form: the non-central t)\n"
        " Control population: Test X mean 100, SD 15\n"
        " Case population: Test X 70, with the controls' spread\n"
        " Significance level 0.05, one-tailed, lower scores worse\n"
        " Standardized effect d = -2\n"
        "\n"
        "       n      power\n"
        "      16  0.5819579\n"
        "\n"
        " Power as n grows without bound: 0.6387600\n"
        " From n = 14 on, one more control adds less than 0.005 to the power\n";
    const std::vector<std::string> population = {"--mean-x", "100", "--sd-x", "15", "--case-x",
                                                  "70"};
    struct Recorded {
        std::vector<std::string> args;
        int status;
        std::string out, err;
    };
    const Recorded cases[] = {
        {With({"power", "deficit"}, With(population, {"--n", "16"})), 0, table, ""},
        {With({"power", "--n", "16", "deficit"}, population), 0, table, ""},
        {With(With({"power"}, population), {"--n", "16", "--higher-is-worse", "deficit"}), 0,
         "\n"
         " Power of the t test for a deficit (closed form: the non-central t)\n"
         " Control population: Test X mean 100, SD 15\n"
         " Case population: Test X 70, with the controls' spread\n"
         " Significance level 0.05, one-tailed, higher scores worse\n"
         " Standardized effect d = -2\n"
         "\n"
         "       n      power\n"
         "      16  0.0002303\n"
         "\n"
         " Power as n grows without bound: 0.0001338\n"
         " From n = 2 on, one more control adds less than 0.005 to the power\n",
         ""},
        {With({"power", "deficit"}, population), 2, "",
         "talvane-cli: missing option --n: the sample size, or FIRST:LAST:STEP\n"},
        {With({"power", "deficit"}, With(population, {"--n", "16", "--case-y", "3"})), 2, "",
         "talvane-cli: --case-y is for the difference tests\n"},
        {With({"power", "deficit"}, With(population, {"--n", "16", "--bogus"})), 2, "",
         "talvane-cli: The following argument was not expected: --bogus\n"
         "Run 'talvane-cli power --help' for the options.\n"},
        {{"power", "deficit", "--help"}, 0, UsageText(Command::Power), ""},
    };
    for (const Recorded& c : cases) {
        const Outcome outcome = RunWith(c.args);
        EXPECT_EQ(outcome.status, c.status) << c.args[1];
        EXPECT_EQ(outcome.out, c.out) << c.args[1];
        EXPECT_EQ(outcome.err, c.err) << c.args[1];
    }
}

// --help (or -h, anywhere among the arguments) prints the usage, which names every option the
// command takes, its outputs and its exit statuses.
TEST(DeficitCli, HelpListsTheOptions) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"deficit", "--help"}, {"deficit", "--mean-x", "60", "-h"},
          {"deficit", "--bogus", "--help"}}) {
        const Outcome outcome = RunWith(args);
        EXPECT_EQ(outcome.status, 0) << args.back();
        EXPECT_EQ(outcome.out, UsageText(Command::Deficit));
        EXPECT_EQ(outcome.err, "");
    }
    const std::string usage = UsageText(Command::Deficit);
    EXPECT_EQ(usage.rfind("Usage: talvane-cli deficit ", 0), 0u);
    for (const char* option : {"--mean-x", "--sd-x", "--n", "--case-x", "--controls", "--summary",
                               "--x NAME", "--covariate", "--higher-is-worse", "--json",
                               "percentile rank", "Exit status: 0", " 1 ", " 2 "})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace talvane::cli
