// talvane-cli's batch command, its control scores file and its effect size.

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "analysis/deficit_tests.h"
#include "cli/cli_run.h"
#include "cli_outcome.h"
#include "cli/json_output.h"
#include "cli/plot_output.h"
#include "files/safe_file_writer.h"
#include "support/temp_dir.h"

namespace talvane::cli {
namespace {

// The six control statistics as options, matching the report tests' sample. Rows that give no
// controls of their own are analysed against these, and single runs prepend them to match such a
// row.
const std::vector<std::string> kSharedControls = {"--mean-x",      "100", "--sd-x", "15",
                                                  "--mean-y",      "50",  "--sd-y", "10",
                                                  "--correlation", "0.6", "--n",    "30"};

// Extra options go after the shared controls, so a test can add a format, job count or output file
// to any batch run.
std::vector<std::string> BatchArgs(const std::string& file, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"batch", file};
    args.insert(args.end(), kSharedControls.begin(), kSharedControls.end());
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// Splits at '\n' only. CSV output ends its lines in CR LF, so each CSV line keeps a trailing '\r',
// which several expectations include.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A batch whose rows succeed and fail in turn: the shared controls, a row's own controls and
// choices, a refused score, a row with some controls only, an analysis that fails.
const std::string kMixedBatch =
    "id,case_x,case_y,mean_x,sd_x,mean_y,sd_y,correlation,n,test,limits\n"
    "shared,95,40,,,,,,,,\n"
    "own,30,20,50,10,20,5,0.7,25,unstandardized,one-sided-lower\n"
    "bad score,9x,40,,,,,,,,\n"
    "some controls,95,40,100,15,,10,0.6,30,,\n"
    "extreme,999999,0,0,.001,0,.001,0,30,,\n"
    "after,70,52,,,,,,,,one-sided-upper\n";

// Each test gets its own temporary folder; Write puts a file there and returns its path in the
// form the program prints in its messages.
class BatchTest : public ::testing::Test {
  protected:
    std::string Write(const std::string& name, const std::string& content) {
        testing::WriteFileBytes(dir / name, content);
        return (dir / name).string();
    }
    // The folder is a field, so it lasts for the whole test.
    testing::TempDir dir;
};

// The mixed batch has failing rows, so the status is 1 with either job count. The output must
// match byte for byte, in CSV and in JSON Lines, so rows come out in file order however many
// workers run.
TEST_F(BatchTest, JobsChangeNoByte) {
    const std::string file = Write("mixed.csv", kMixedBatch);
    for (const std::vector<std::string>& format :
         {std::vector<std::string>{}, std::vector<std::string>{"--json-lines"}}) {
        std::vector<std::string> one = format, two = format;
        one.insert(one.end(), {"--jobs", "1"});
        two.insert(two.end(), {"--jobs", "2"});
        const Outcome a = RunWith(BatchArgs(file, one));
        const Outcome b = RunWith(BatchArgs(file, two));
        EXPECT_EQ(a.status, 1);
        EXPECT_EQ(b.status, 1);
        EXPECT_EQ(a.out, b.out);
        EXPECT_FALSE(a.out.empty());
    }
}

// Each successful row's JSON object holds exactly what the single analysis's --json gives for
// the same inputs, with the row's number, id and error beside it.
TEST_F(BatchTest, EachRowIsTheSingleAnalysis) {
    const std::string file = Write("mixed.csv", kMixedBatch);
    // Two jobs, so the comparison also covers rows computed in parallel.
    const Outcome batch = RunWith(BatchArgs(file, {"--json-lines", "--jobs", "2"}));
    ASSERT_EQ(batch.status, 1) << batch.err;
    const std::vector<std::string> rows = Lines(batch.out);
    // Six data rows give six JSON lines; JSON Lines has no header line.
    ASSERT_EQ(rows.size(), 6u);

    struct Single {
        std::size_t row;
        std::vector<std::string> args;
    };
    const std::vector<Single> singles = {
        {0, {"--case-x", "95", "--case-y", "40"}},
        {1,
         {"--mean-x", "50", "--sd-x", "10", "--mean-y", "20", "--sd-y", "5", "--correlation", "0.7",
          "--n", "25", "--case-x", "30", "--case-y", "20", "--unstandardized", "--limits",
          "one-sided-lower"}},
        {5, {"--case-x", "70", "--case-y", "52", "--limits", "one-sided-upper"}},
    };
    for (const Single& single : singles) {
        std::vector<std::string> args = single.args;
        // Rows 0 and 5 give no controls, so their single runs need the shared ones; they are told
        // apart by their arguments starting with the case score.
        if (args.front() == "--case-x")
            args.insert(args.begin(), kSharedControls.begin(), kSharedControls.end());
        args.push_back("--json");
        const Outcome alone = RunWith(args);
        ASSERT_EQ(alone.status, 0) << alone.err;
        nlohmann::json expected = nlohmann::json::parse(alone.out);
        nlohmann::json row = nlohmann::json::parse(rows[single.row]);
        EXPECT_EQ(row["row"], single.row + 2);
        EXPECT_TRUE(row["error"].is_null());
        // The batch adds these fields to each object; erasing them must leave exactly the single
        // run's object.
        for (const char* added : {"row", "id", "error", "keep"})
            row.erase(added);
        EXPECT_EQ(row, expected) << "row " << single.row;
    }
    // The 21-digit extended values are the single run's text, not a rounding of it.
    EXPECT_NE(rows[0].find("\"point_estimate\": 23.2471011531340076631,"), std::string::npos);
}

TEST_F(BatchTest, FailedRowsCarryTheirMessageAndTheRestGoOn) {
    const std::string file = Write("mixed.csv", kMixedBatch);
    const Outcome o = RunWith(BatchArgs(file, {"--json-lines"}));
    EXPECT_EQ(o.status, 1);
    const std::vector<std::string> rows = Lines(o.out);
    ASSERT_EQ(rows.size(), 6u);
    // Index 2 has a non-number score, index 3 gives five of the six controls (mean_y is blank),
    // and index 4's case scores lie far outside its controls' tiny SDs. In the JSON message, each
    // run of carriage returns from the report's refusal becomes a single blank.
    const std::vector<std::pair<std::size_t, std::string>> failures = {
        {2, "INPUT ERROR (  Individual's test score on Test X:  9x  ) Enter numeric data only."},
        {3, "the row gives some of its six control statistics but not all"},
        {4,
         "The case's difference is too extreme to evaluate: a simulated statistic fell outside "
         "\u00b165536."},
    };
    for (const auto& [index, message] : failures) {
        const nlohmann::json row = nlohmann::json::parse(rows[index]);
        EXPECT_EQ(row["error"], message) << index;
        EXPECT_EQ(row["row"], index + 2);
        // A failed row carries no result fields at all, only its row, id and error.
        EXPECT_FALSE(row.contains("point_estimate"));
    }
    EXPECT_TRUE(nlohmann::json::parse(rows[5])["error"].is_null());
}

// A row with all six control columns filled is analysed against them, whatever the shared
// controls are; the CSV echoes its cells and leaves the unused limit columns empty.
TEST_F(BatchTest, RowControlsOverrideTheSharedOnes) {
    // Every control column is filled, so the shared controls given as options (mean 10, n 12 and
    // so on) must have no effect on the result.
    const std::string file = Write("own.csv",
                                   "id,case_x,case_y,mean_x,sd_x,mean_y,sd_y,correlation,n\n"
                                   "own,95,40,100,15,50,10,0.6,30\n");
    const std::vector<std::string> otherControls = {
        "batch",  file, "--mean-x",      "10",  "--sd-x", "2", "--mean-y", "5",
        "--sd-y", "1",  "--correlation", "0.1", "--n",    "12"};
    const Outcome o = RunWith(otherControls);
    ASSERT_EQ(o.status, 0) << o.err;
    const std::vector<std::string> lines = Lines(o.out);
    ASSERT_EQ(lines.size(), 2u);
    // The header repeats the input columns, then the result columns, then error; the default
    // limits are two-sided.
    EXPECT_EQ(lines[0],
              "id,case_x,case_y,mean_x,sd_x,mean_y,sd_y,correlation,n,z_score_x,z_score_y,"
              "p_value,point_estimate,lower_limit,upper_limit,z_dcc,z_dcc_lower,z_dcc_upper,"
              "error\r");
    // Results are written in full, not at the report's three decimals: the p value and point
    // estimate take 21 significant digits, and the doubles take enough to read back. The error
    // cell is empty, so the line ends with a comma and CR.
    EXPECT_EQ(lines[1],
              "own,95,40,100,15,50,10,0.6,30,-0.33333333333333331,-1,0.464942023062680153262,"
              "23.2471011531340076631,11.218123138520212,38.273556590117316,0.7453559924999299,"
              "0.29830402598831962,1.215009513947608,\r");
}

// A batch file that cannot be used is refused as a whole, with the reader's message after the
// program's name, and nothing is written.
TEST_F(BatchTest, UnusableFilesExitWithTwo) {
    // Each file fails at a different stage: an unknown column, an empty file, a header without
    // case_y, a header with no rows, a --keep naming a column the analyses read, and a header over
    // 1 MiB.
    struct Case {
        const char* file;
        std::string content;
        std::vector<std::string> extra;
        std::string message;  // after the file's path
    };
    // The long header is the column names plus 2^20 blanks, so its line passes 1048576 bytes
    // before it ends.
    const std::vector<Case> cases = {
        {"unknown.csv",
         "id,case_x,case_y,agee\na,1,2,3\n",
         {},
         ", line 1, column 4: \"agee\" is neither a column the program reads (id, case_x, "
         "case_y, mean_x, sd_x, mean_y, sd_y, correlation, n, test and limits) nor one to keep."},
        {"empty.csv", "", {}, ": the file is empty; it must start with a line naming the columns."},
        {"no_case_y.csv",
         "id,case_x\na,1\n",
         {},
         ", line 1: the header names no column \"case_y\"; every batch needs the case's scores, "
         "case_x and case_y."},
        {"no_rows.csv",
         "id,case_x,case_y\n",
         {},
         ": the file holds no row after its header; at least one is needed."},
        {"clash.csv",
         "id,case_x,case_y\na,1,2\n",
         {"--keep", "case_x"},
         ": \"case_x\" cannot be a column to keep: the analyses read that column."},
        {"long_header.csv",
         "id,case_x,case_y" + std::string(std::size_t{1} << 20, ' ') + "\na,1,2\n",
         {},
         ", line 1: the header is longer than 1048576 bytes (1 MiB), more than the program "
         "takes."},
    };
    for (const Case& c : cases) {
        const std::string file = Write(c.file, c.content);
        const Outcome o = RunWith(BatchArgs(file, c.extra));
        EXPECT_EQ(o.status, 2) << c.file;
        // The message is the program name, the file's path and the reader's text with one newline;
        // stdout stays empty because no row was analysed.
        EXPECT_EQ(o.err, "talvane-cli: " + file + c.message + "\n") << c.file;
        EXPECT_EQ(o.out, "") << c.file;
    }
}

TEST_F(BatchTest, KeptColumnsFollowTheId) {
    // The kept column comes first in the file but goes right after id in the output. Its cell
    // holds a comma, so it is quoted again in the CSV and appears unquoted in the JSON.
    const std::string file = Write("kept.csv", "group,id,case_x,case_y\n\"a, b\",P1,95,40\n");
    const Outcome csv = RunWith(BatchArgs(file, {"--keep", "group"}));
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(Lines(csv.out)[1].rfind("P1,\"a, b\",95,40,", 0), 0u);
    const Outcome json = RunWith(BatchArgs(file, {"--keep", "group", "--json-lines"}));
    EXPECT_EQ(nlohmann::json::parse(Lines(json.out)[0])["keep"]["group"], "a, b");
}

// A failed write of --output leaves the old file as it was and no temporary file beside it.
TEST_F(BatchTest, FailedOutputKeepsTheOldFile) {
    const std::string file = Write("mixed.csv", kMixedBatch);
    const std::string output = Write("results.csv", "the old results\n");
    // Makes the file writer fail with ENOSPC during this run, and clears that straight after so
    // later writes behave normally.
    InjectWriteFailure(100, ENOSPC);
    const Outcome o = RunWith(BatchArgs(file, {"--output", output}));
    ClearWriteFailure();
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "talvane-cli: " + output + ": Disk full.\n");
    EXPECT_EQ(testing::ReadFileBytes(output), "the old results\n");
    // Two entries, mixed.csv and results.csv, so the failed write created nothing else in the
    // folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);

    // With no injected failure, the same run replaces the file with a header and six rows. The
    // status is still 1 from the failing rows, and stdout is empty because the rows went to the
    // file.
    const Outcome written = RunWith(BatchArgs(file, {"--output", output}));
    EXPECT_EQ(written.status, 1);
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(Lines(testing::ReadFileBytes(output)).size(), 7u);
}

#if !defined(_WIN32)
// The program's command line: talvane-cli itself, or, in a cross build, the emulator that runs
// it (TALVANE_CLI_EMULATOR, its words split at blanks) and then talvane-cli.
std::vector<std::string> CliCommand() {
    std::vector<std::string> command;
#ifdef TALVANE_CLI_EMULATOR
    std::istringstream words(TALVANE_CLI_EMULATOR);
    for (std::string word; words >> word;)
        command.push_back(word);
#endif
    // The program path comes last, so an emulator, if any, gets it as its first argument.
    command.push_back(TALVANE_CLI_PROGRAM);
    return command;
}
#endif

// Ctrl+C stops a running batch with status 130 and leaves an existing output file as it was.
TEST_F(BatchTest, InterruptStopsCleanly) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows has no fork and no kill(SIGINT); its Ctrl+C reaches a process only "
                    "through its console";
#else
    // Enough rows, run with one job, that the batch is meant to still be running when the signal
    // arrives.
    std::string rows = "id,case_x,case_y\n";
    for (int i = 0; i < 400; ++i)
        rows += "r" + std::to_string(i) + ",95,40\n";
    const std::string file = Write("long.csv", rows);
    const std::string output = Write("results.csv", "the old results\n");

    std::vector<std::string> command = CliCommand();
    for (std::string& arg : BatchArgs(file, {"--output", output, "--jobs", "1"}))
        command.push_back(std::move(arg));
    // execvp takes a null-terminated array of mutable char pointers; they point into command,
    // which stays alive in the child until exec.
    std::vector<char*> argv;
    for (std::string& word : command)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // In the child, exec replaces the process; if exec fails, _exit(127) ends it without running
    // atexit handlers or gtest teardown copied from the parent.
    if (child == 0) {
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    // Sends SIGINT to the child alone, after it has had 700 ms to start writing.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ::kill(child, SIGINT);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child must exit normally with 130, not be killed by the signal, so the program handles
    // the interrupt itself before ending.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_EQ(testing::ReadFileBytes(output), "the old results\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
#endif
}

// A line longer than the readers take: a batch row fails alone, a controls file is refused.
TEST_F(BatchTest, OverlongLinesAreRefusedWhereTheyStand) {
    const std::string file =
        Write("long_row.csv", "id,case_x,case_y\nfirst,95,40\nlong,95," +
                                  std::string(std::size_t{1} << 20, '4') + "\nlast,70,52\n");
    const Outcome o = RunWith(BatchArgs(file, {"--json-lines"}));
    EXPECT_EQ(o.status, 1);
    const std::vector<std::string> rows = Lines(o.out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(nlohmann::json::parse(rows[0])["error"].is_null());
    // A row's error names the file and line but carries no "talvane-cli: " prefix, unlike a
    // refusal of the whole file.
    EXPECT_EQ(nlohmann::json::parse(rows[1])["error"],
              file +
                  ", line 3: the row is longer than 1048576 bytes (1 MiB), more than the "
                  "program takes.");
    EXPECT_TRUE(nlohmann::json::parse(rows[2])["error"].is_null());

    // The controls file's fifth line is 2^20 + 1 '#' characters. Its refusal ends the whole run,
    // single analysis or batch, with status 2 and nothing on stdout.
    const std::string controls =
        Write("controls.csv", "x,y\n12,44\n10,56\n14,50\n" + std::string(1 << 20, '#') + "#\n");
    const std::string refusal = "talvane-cli: " + controls +
                                ", line 5: the line is longer than 1048576 bytes (1 MiB), more "
                                "than the program takes.\n";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--controls", controls, "--case-x", "8", "--case-y", "50"},
          std::vector<std::string>{"batch", file, "--controls", controls}}) {
        const Outcome refused = RunWith(args);
        EXPECT_EQ(refused.status, 2) << args[0];
        EXPECT_EQ(refused.out, "") << args[0];
        EXPECT_EQ(refused.err, refusal) << args[0];
    }
}

// The control sample from raw scores: the report lists the computed values and the file, the
// JSON the values the analysis used; a sample with no spread is refused, as is giving both.
TEST_F(BatchTest, ControlsFromRawScores) {
    // X: 12 10 14 10 14 (mean 12, SD 2); Y: 44 56 50 44 56 (mean 50, SD 6); r = 0.25.
    const std::string controls = Write("controls.csv", "x,y\n12,44\n10,56\n14,50\n10,44\n14,56\n");
    const Outcome o = RunWith({"--controls", controls, "--case-x", "8", "--case-y", "50"});
    ASSERT_EQ(o.status, 0) << o.err;
    const std::vector<std::string> lines = Lines(o.out);
    ASSERT_GT(lines.size(), 18u);
    // The controls line sits two lines below INPUTS, as in the report tests. The computed
    // statistics follow it without trailing zeros: 12, 0.25, 5.
    EXPECT_EQ(lines[10], " Controls: " + controls + " (n = 5)");
    EXPECT_EQ(lines[11], " Mean of the control or normative sample on Test X= 12");
    EXPECT_EQ(lines[15], " Correlation between Tests X and Y in normative sample= 0.25");
    EXPECT_EQ(lines[16], " Sample size of the normative sample= 5");
    EXPECT_EQ(lines[17], " Individual's test score on Test X= 8");

    const Outcome json =
        RunWith({"--controls", controls, "--case-x", "8", "--case-y", "50", "--json"});
    const nlohmann::json parsed = nlohmann::json::parse(json.out);
    EXPECT_EQ(parsed["controls"]["n"], 5);
    // SD 6 comes from dividing by n - 1: Y's squared deviations sum to 144, and 144 / 4 = 36. For
    // X, 16 / 4 = 4 gives SD 2, and r = 12 / (4 × 12) = 0.25.
    EXPECT_EQ(parsed["controls"]["sd_y"].get<double>(), 6.0);
    EXPECT_EQ(parsed["controls"]["correlation"].get<double>(), 0.25);
    // The same inputs as summary options give the same results.
    const Outcome summary =
        RunWith({"--mean-x", "12", "--sd-x", "2", "--mean-y", "50", "--sd-y", "6", "--correlation",
                 "0.25", "--n", "5", "--case-x", "8", "--case-y", "50", "--json"});
    // Equal point estimates show the raw scores feed the same analysis as the matching summary
    // options.
    EXPECT_EQ(nlohmann::json::parse(summary.out)["point_estimate"].get<double>(),
              parsed["point_estimate"].get<double>());

    // This file has no header, and every X score is 1, so X has no spread and the file is refused
    // before any analysis.
    const std::string flat = Write("flat.csv", "1,5\n1,6\n1,7\n");
    const Outcome refused = RunWith({"--controls", flat, "--case-x", "8", "--case-y", "50"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err.rfind("talvane-cli: " + flat + ": ", 0), 0u) << refused.err;

    // --n together with --controls is refused, because the raw scores already set the sample size.
    const Outcome both =
        RunWith({"--controls", controls, "--n", "30", "--case-x", "8", "--case-y", "50"});
    EXPECT_EQ(both.status, 2);
    EXPECT_NE(both.err.find("--controls replaces the six summary options"), std::string::npos);
}

TEST_F(BatchTest, EffectSizeIsInTheReportOnlyWhenAsked) {
    std::vector<std::string> args = kSharedControls;
    args.insert(args.end(), {"--case-x", "95", "--case-y", "40"});
    const Outcome plain = RunWith(args);
    args.push_back("--effect-size");
    const Outcome asked = RunWith(args);
    ASSERT_EQ(asked.status, 0);
    // The plain report is a prefix of the extended one, so --effect-size only appends: an empty
    // line, its heading and two value lines.
    EXPECT_EQ(asked.out.substr(0, plain.out.size()), plain.out);
    EXPECT_EQ(asked.out.substr(plain.out.size()),
              "\n Effect size of the case's difference (Z-DCC), with limits from the same "
              "draws:\n Point estimate of Z-DCC    = 0.745\n Bayesian 95% interval      = "
              "0.298 to 1.215\n");
}

}  // namespace
}  // namespace talvane::cli

namespace talvane::cli {
namespace {

// The README's examples run on the sample files as they stand.
TEST(ExampleFiles, TheReadmesExamplesRun) {
    // The expectations below depend on the sample files' contents in this folder, such as n = 20
    // and the age line.
    const std::string examples = TALVANE_EXAMPLES_DIR;
    const Outcome controls = RunWith({"--controls", examples + "/controls.csv", "--case-x", "30",
                                      "--case-y", "20", "--effect-size"});
    ASSERT_EQ(controls.status, 0) << controls.err;
    EXPECT_NE(controls.out.find(" Controls: " + examples + "/controls.csv (n = 20)\n"),
              std::string::npos);
    EXPECT_NE(controls.out.find(" Point estimate of Z-DCC    = "), std::string::npos);

    std::vector<std::string> args = {"batch", examples + "/batch.csv", "--keep", "group"};
    args.insert(args.end(), kSharedControls.begin(), kSharedControls.end());
    const Outcome batch = RunWith(args);
    ASSERT_EQ(batch.status, 0) << batch.err;
    const std::vector<std::string> lines = Lines(batch.out);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].rfind("id,group,case_x,case_y,z_score_x,", 0), 0u);
    // Each row ends with an empty error cell (a comma then CR), so none of the sample rows failed.
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].substr(lines[i].size() - 2), ",\r") << "row " << i << " failed";

    // Named columns: an analysis with covariates, a profile and a batch of covariate columns.
    const std::string named = examples + "/controls_named.csv";
    const Outcome conditioned =
        RunWith({"--controls", named, "--x", "memory", "--y", "speed", "--case-x", "28",
                 "--case-y", "20", "--covariate", "age=78", "--covariate", "education=8",
                 "--deficits"});
    ASSERT_EQ(conditioned.status, 0) << conditioned.err;
    // One covariate line is checked word for word, tying the report's format to the sample file's
    // values.
    EXPECT_NE(conditioned.out.find("   age = 78 (69.7667, SD 8.45142; 56 to 85)\n"),
              std::string::npos)
        << conditioned.out;
    const Outcome profile = RunWith({"profile", "--controls", named, "--tests",
                                     "memory,speed,age", "--case", "memory=28", "--case",
                                     "speed=20", "--case", "age=78"});
    ASSERT_EQ(profile.status, 0) << profile.err;
    const Outcome covariates = RunWith({"batch", examples + "/batch_covariates.csv", "--controls",
                                        named, "--x", "memory", "--y", "speed"});
    ASSERT_EQ(covariates.status, 0) << covariates.err;
    // A header and four rows.
    EXPECT_EQ(Lines(covariates.out).size(), 5u);
}

}  // namespace
}  // namespace talvane::cli

namespace talvane::cli {
namespace {

// --plot writes PNG or SVG after the file's extension; another extension is refused before
// the analysis runs, and a file that cannot be written is a failure with nothing left behind.
TEST_F(BatchTest, PlotFiles) {
    std::vector<std::string> args = kSharedControls;
    args.insert(args.end(), {"--case-x", "95", "--case-y", "40"});
    // Adds --plot and its file after the shared arguments, then any extra options.
    const auto withPlot = [&args](const std::string& file, std::vector<std::string> extra = {}) {
        std::vector<std::string> all = args;
        all.insert(all.end(), {"--plot", file});
        all.insert(all.end(), extra.begin(), extra.end());
        return RunWith(all);
    };
    const std::string png = (dir / "plot.png").string();
    // A build without plots refuses --plot with status 2 and names the build option; the rest of
    // the test needs plots.
    if (!PlotsAvailable()) {
        const Outcome refused = withPlot(png);
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.err,
                  "talvane-cli: this talvane-cli was built without plots "
                  "(TALVANE_BUILD_PLOT)\n");
        return;
    }
    const Outcome drawn = withPlot(png, {"--plot-size", "600x300"});
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    // A PNG file starts with the byte 0x89 followed by "PNG".
    EXPECT_EQ(testing::ReadFileBytes(png).substr(0, 4), "\x89PNG");
    // The report is unchanged by the plot.
    EXPECT_EQ(drawn.out, RunWith(args).out);

    // The upper-case .SVG is still taken as SVG, so the extension check ignores case.
    const std::string svg = (dir / "plot.SVG").string();
    ASSERT_EQ(withPlot(svg).status, 0);
    // The tail's label, on one line or two.
    EXPECT_NE(testing::ReadFileBytes(svg).find(">23.247%"), std::string::npos);
    EXPECT_NE(testing::ReadFileBytes(svg).find("of controls more extreme"), std::string::npos);

    const std::string bmp = (dir / "plot.bmp").string();
    const Outcome refused = withPlot(bmp);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err,
              "talvane-cli: the plot file's name must end in .png or .svg: " + bmp + "\n");
    EXPECT_EQ(refused.out, "");
    // A size with no height after the 'x' is refused as a usage error.
    EXPECT_EQ(withPlot(png, {"--plot-size", "12x"}).status, 2);

    // A folder that does not exist makes the write fail: status 1, with the system's message after
    // the path.
    const std::string missing = (dir / "no such folder" / "plot.png").string();
    const Outcome failed = withPlot(missing);
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err, "talvane-cli: " + missing + ": File not found.\n");
}

}  // namespace
}  // namespace talvane::cli

namespace talvane::cli {
namespace {

// --plots draws each successful row's plot, named after its id, and changes nothing else; a
// bad format is refused before any row runs, an unusable folder fails before any row runs, and
// a plot that cannot be written is its row's error.
TEST_F(BatchTest, PlotsFolder) {
    const std::string file = Write("mixed.csv", kMixedBatch);
    const auto plots = dir / "plots";
    if (!PlotsAvailable()) {
        // A build without plots refuses --plots the same way as --plot.
        const Outcome refused = RunWith(BatchArgs(file, {"--plots", plots.string()}));
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.err,
                  "talvane-cli: this talvane-cli was built without plots "
                  "(TALVANE_BUILD_PLOT)\n");
        return;
    }
    const Outcome plain = RunWith(BatchArgs(file));
    const Outcome drawn =
        RunWith(BatchArgs(file, {"--plots", plots.string(), "--plot-size", "400x200"}));
    EXPECT_EQ(drawn.status, plain.status);
    EXPECT_EQ(drawn.out, plain.out);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(plots))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // Only the three successful rows get plots, named after their ids; the three failing rows (bad
    // score, some controls, extreme) get none.
    EXPECT_EQ(names, (std::vector<std::string>{"after.png", "own.png", "shared.png"}));
    EXPECT_EQ(testing::ReadFileBytes(plots / "own.png").substr(0, 4), "\x89PNG");

    // Each row's plot carries that row's numbers: the shared row is the README's example.
    const Outcome svg = RunWith(BatchArgs(
        file, {"--plots", plots.string(), "--plot-format", "svg", "--json-lines"}));
    EXPECT_EQ(svg.status, 1);
    EXPECT_NE(testing::ReadFileBytes(plots / "shared.svg").find(">23.247%"), std::string::npos);
    // The own row has other controls and scores, so the shared row's percentage must not appear in
    // its plot.
    EXPECT_EQ(testing::ReadFileBytes(plots / "own.svg").find("23.247%"), std::string::npos);

    const auto untouched = dir / "untouched";
    // An unknown format is refused before the folder is created.
    const Outcome badFormat =
        RunWith(BatchArgs(file, {"--plots", untouched.string(), "--plot-format", "gif"}));
    EXPECT_EQ(badFormat.status, 2);
    EXPECT_EQ(badFormat.err, "talvane-cli: unknown plot format 'gif': png or svg\n");
    EXPECT_FALSE(std::filesystem::exists(untouched));
    // --plot-format without --plots is a usage error as well.
    EXPECT_EQ(RunWith(BatchArgs(file, {"--plot-format", "svg"})).status, 2);

    // Giving the batch file as the folder fails with status 1, leaves stdout empty and leaves the
    // file's bytes as they were.
    const Outcome notFolder = RunWith(BatchArgs(file, {"--plots", file}));
    EXPECT_EQ(notFolder.status, 1);
    EXPECT_EQ(notFolder.err, "talvane-cli: " + file + ": not a folder\n");
    EXPECT_EQ(notFolder.out, "");
    EXPECT_EQ(testing::ReadFileBytes(file), kMixedBatch);

    // Every plot write fails: the rows keep their results, with the failure as their error.
    const auto full = dir / "full";
    InjectWriteFailure(0, ENOSPC);
    const Outcome failed = RunWith(BatchArgs(file, {"--plots", full.string()}));
    ClearWriteFailure();
    EXPECT_EQ(failed.status, 1);
    const std::vector<std::string> rows = Lines(failed.out);
    const std::vector<std::string> plainRows = Lines(plain.out);
    // Each plain row's last character is its CR; dropping it and adding the message leaves every
    // cell before the error unchanged.
    ASSERT_EQ(rows.size(), plainRows.size());
    // CSV lines end in CR LF; the error is the last cell.
    EXPECT_EQ(rows[1], plainRows[1].substr(0, plainRows[1].size() - 1) +
                           "plot shared.png: Disk full.\r");
    EXPECT_EQ(rows[3], plainRows[3]);  // a refused row has no plot to fail
    // The folder itself is created, but no partial plot is left inside it.
    EXPECT_TRUE(std::filesystem::is_empty(full));
}

}  // namespace
}  // namespace talvane::cli

namespace talvane::cli {
namespace {

// The further tests' columns come before the error column, filled for a row that succeeded
// and empty for one that failed; JSON Lines carry their objects.
TEST_F(BatchTest, FurtherTestsColumns) {
    const std::string file = Write("mixed.csv", kMixedBatch);
    // --deficits and --dissociation add columns before the error column; the header must have at
    // least 30.
    const Outcome o = RunWith(BatchArgs(file, {"--deficits", "--dissociation"}));
    const std::vector<std::string> rows = Lines(o.out);
    ASSERT_EQ(rows.size(), 7u);
    // Splits at every comma with no quote handling, which is enough here because the two rows
    // checked have no commas in any cell.
    const auto cells = [](std::string line) {
        line.pop_back();  // the CR of the CR LF
        std::vector<std::string> split;
        std::size_t from = 0;
        for (std::size_t comma; (comma = line.find(',', from)) != std::string::npos;
             from = comma + 1)
            split.push_back(line.substr(from, comma - from));
        split.push_back(line.substr(from));
        return split;
    };
    const std::vector<std::string> header = cells(rows[0]);
    ASSERT_GE(header.size(), 30u);
    EXPECT_EQ(header.back(), "error");
    EXPECT_EQ(header[header.size() - 2], "dissociation");
    // Gives header.size() for a name not found, which the ASSERT_LT lines below rule out for the
    // two names used.
    const auto column = [&header](const std::string& name) {
        return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) -
                                        header.begin());
    };
    ASSERT_LT(column("x_t"), header.size());
    ASSERT_LT(column("y_bayes_z_cc_upper"), header.size());

    // "shared" (case 95, 40 against the shared controls) succeeds; "bad score" fails.
    const std::vector<std::string> shared = cells(rows[1]);
    ASSERT_EQ(shared.size(), header.size());
    // The t statistic must equal the library's frequentist deficit test for mean 100, SD 15, case
    // 95 and n 30, written the way DoubleText writes it.
    EXPECT_EQ(shared[column("x_t")],
              DoubleText(FrequentistDeficitTest({100, 15, 95}, 30, DeficitDirection::LowerIsWorse,
                                                "X")
                             .T));
    EXPECT_EQ(shared[column("dissociation")], "no_deficit");
    EXPECT_EQ(shared.back(), "");
    const std::vector<std::string> bad = cells(rows[3]);
    ASSERT_EQ(bad.size(), header.size());
    EXPECT_EQ(bad[column("x_t")], "");
    EXPECT_EQ(bad[column("dissociation")], "");
    EXPECT_NE(bad.back(), "");

    // --frequentist alone adds a frequentist object to each JSON line, and no deficits object.
    const Outcome json = RunWith(BatchArgs(file, {"--frequentist", "--json-lines"}));
    const nlohmann::json first = nlohmann::json::parse(Lines(json.out).at(0));
    EXPECT_TRUE(first.contains("frequentist"));
    EXPECT_FALSE(first.contains("deficits"));
}

// A row whose result is not a finite number (the seam: a stand-in analysis that spoils the row
// with case score 70) is that row's error, in JSON Lines and in CSV, never "nan"; the other
// rows are written as usual and the batch ends with status 1.
TEST_F(BatchTest, ARowWhoseResultIsNotFiniteIsThatRowsError) {
    const std::string file = Write("rows.csv", "id,case_x,case_y\nfirst,95,40\nspoilt,70,52\n");
    // CliAnalysis() returns a reference to the function the CLI calls for each analysis. The old
    // function is saved here and put back after both runs, before any assertion, so the
    // replacement cannot affect later tests.
    const AnalysisFunction saved = CliAnalysis();
    CliAnalysis() = [](const AnalysisInputs& inputs, std::int32_t n, ExtendedReal precision,
                       TestKind kind, AnalysisTrace* trace, int threads, Prior prior) {
        // Runs the real conditioned analysis and spoils ZDccUpper only for the row whose case
        // score on X is 70.
        AnalysisResult r = RunConditionedAnalysis(inputs, n, precision, kind, trace, threads, prior);
        if (inputs.CaseX == 70)
            r.ZDccUpper = std::nan("");
        return r;
    };
    const std::string message =
        "internal error: a result is not a finite number (nan), which the output cannot hold";
    const Outcome json = RunWith(BatchArgs(file, {"--json-lines"}));
    const Outcome csv = RunWith(BatchArgs(file));
    CliAnalysis() = saved;

    EXPECT_EQ(json.status, 1);
    const std::vector<std::string> rows = Lines(json.out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(nlohmann::json::parse(rows[0])["error"].is_null());
    const nlohmann::json spoilt = nlohmann::json::parse(rows[1]);
    EXPECT_EQ(spoilt["error"], message);
    EXPECT_EQ(spoilt["id"], "spoilt");
    EXPECT_FALSE(spoilt.contains("z_dcc_upper"));

    EXPECT_EQ(csv.status, 1);
    EXPECT_EQ(csv.out.find(",nan,"), std::string::npos);
    const std::vector<std::string> lines = Lines(csv.out);
    ASSERT_EQ(lines.size(), 3u);
    // The failed row keeps its id and scores, followed by empty result cells.
    EXPECT_EQ(lines[2].substr(0, 14), "spoilt,70,52,,");
    // The message holds commas, so its cell is quoted.
    EXPECT_EQ(lines[2].substr(lines[2].size() - message.size() - 3), '"' + message + "\"\r");
}

}  // namespace
}  // namespace talvane::cli

namespace talvane::cli {
namespace {

// Ten controls with two tests and two covariates; age runs from 55 to 84.
const std::string kNamedControls =
    "id,memory,speed,age,education\n"
    "c01,49.0,34.5,65,10\nc02,56.7,36.6,81,16\nc03,50.7,32.6,84,16\nc04,58.1,41.0,55,14\n"
    "c05,44.2,30.1,77,9\nc06,61.0,43.2,60,18\nc07,47.5,31.0,72,12\nc08,52.3,36.9,68,11\n"
    "c09,40.8,27.4,83,8\nc10,57.9,39.8,58,20\n";

// Each row of covariate columns is the single analysis at its covariate values: the JSON line,
// the report and the further tests the same, and the CSV's covariate_outside_range column; a
// row without a value, with a non-number or with the unstandardized test is that row's error.
TEST_F(BatchTest, CovariateColumnsConditionEachRow) {
    const std::string controls = Write("named.csv", kNamedControls);
    const std::string file = Write("covariates.csv",
                                   "id,case_x,case_y,covariate:age,covariate:education,test\n"
                                   "inside,38,30,70,9,\n"
                                   "outside,45,30,90,12,standardized\n"
                                   "blank,45,30,,12,\n"
                                   "word,45,30,old,12,\n"
                                   "unstandardized,40,31,70,10,unstandardized\n");
    // --deficits is among the shared options, so the further tests are part of what each row must
    // match.
    const std::vector<std::string> shared = {"--controls", controls, "--x", "memory",
                                             "--y",        "speed",  "--deficits"};
    std::vector<std::string> args = {"batch", file, "--json-lines", "--jobs", "2"};
    args.insert(args.end(), shared.begin(), shared.end());
    const Outcome batch = RunWith(args);
    ASSERT_EQ(batch.status, 1) << batch.err;
    const std::vector<std::string> rows = Lines(batch.out);
    ASSERT_EQ(rows.size(), 5u);
    const std::vector<std::vector<std::string>> singles = {
        {"--case-x", "38", "--case-y", "30", "--covariate", "age=70", "--covariate",
         "education=9"},
        {"--case-x", "45", "--case-y", "30", "--covariate", "age=90", "--covariate",
         "education=12"},
    };
    // Only the first two rows succeed; the second has age 90, above the controls' range of 55 to
    // 84.
    for (std::size_t i = 0; i < singles.size(); ++i) {
        std::vector<std::string> single = shared;
        single.insert(single.end(), singles[i].begin(), singles[i].end());
        single.push_back("--json");
        const Outcome alone = RunWith(single);
        ASSERT_EQ(alone.status, 0) << alone.err;
        nlohmann::json row = nlohmann::json::parse(rows[i]);
        EXPECT_TRUE(row["error"].is_null());
        for (const char* added : {"row", "id", "error", "keep"})
            row.erase(added);
        EXPECT_EQ(row, nlohmann::json::parse(alone.out)) << "row " << i;
    }
    const std::vector<std::string> errors = {
        "the row gives no value in covariate:age",
        "covariate:age: \"old\" is not a number.",
        "the unstandardized test has no form conditioned on covariates: the row's test must be "
        "standardized"};
    // Rows 2 to 4 fail in file order: a blank age, "old" as an age, and the unstandardized test.
    for (std::size_t i = 0; i < errors.size(); ++i)
        EXPECT_EQ(nlohmann::json::parse(rows[2 + i])["error"], errors[i]);

    std::vector<std::string> csv = {"batch", file};
    csv.insert(csv.end(), shared.begin(), shared.end());
    const std::vector<std::string> lines = Lines(RunWith(csv).out);
    ASSERT_EQ(lines.size(), 6u);
    const std::string header = lines[0];
    // In the output, the test column comes before the covariate columns, unlike the file's order.
    EXPECT_EQ(header.substr(0, header.find(",z_score_x")),
              "id,case_x,case_y,test,covariate:age,covariate:education");
    EXPECT_NE(header.find(",z_dcc_upper,covariate_outside_range,x_t,"), std::string::npos);
    // Counts the commas before covariate_outside_range in the header to get its column index, then
    // skips that many commas in the row; no quoting is handled, which works because the cells
    // before it hold no commas.
    const auto outsideCell = [&header](const std::string& line) {
        const auto column = std::count(header.begin(), header.begin() + header.find(
                                                          "covariate_outside_range"), ',');
        std::size_t at = 0;
        for (long i = 0; i < column; ++i)
            at = line.find(',', at) + 1;
        return line.substr(at, line.find(',', at) - at);
    };
    // Age 70 is inside 55 to 84, age 90 is outside, and the failed blank row leaves the cell
    // empty.
    EXPECT_EQ(outsideCell(lines[1]), "false");
    EXPECT_EQ(outsideCell(lines[2]), "true");
    EXPECT_EQ(outsideCell(lines[3]), "");
}

// From a summary file the rows are conditioned alike, and the range is not judged.
TEST_F(BatchTest, CovariateColumnsWithASummaryFile) {
    // The summary gives the means, SDs and a correlation matrix over memory, speed and age, with n
    // taken from --n.
    const std::string summary = Write("summary.csv",
                                      "variable,mean,sd,memory,speed,age\n"
                                      "memory,50,10,1,0.5,-0.4\n"
                                      "speed,30,6,0.5,1,-0.5\n"
                                      "age,68,9,-0.4,-0.5,1\n");
    const std::string file = Write("b.csv", "id,case_x,case_y,covariate:age\np,35,28,80\n");
    const std::vector<std::string> shared = {"--summary", summary, "--n", "40",
                                             "--x",       "memory", "--y", "speed"};
    std::vector<std::string> args = {"batch", file, "--json-lines"};
    args.insert(args.end(), shared.begin(), shared.end());
    const Outcome batch = RunWith(args);
    ASSERT_EQ(batch.status, 0) << batch.err;
    std::vector<std::string> single = shared;
    single.insert(single.end(),
                  {"--case-x", "35", "--case-y", "28", "--covariate", "age=80", "--json"});
    nlohmann::json row = nlohmann::json::parse(batch.out);
    // With only a summary, the controls' range of age is unknown, so the field is null rather than
    // true or false.
    EXPECT_TRUE(row["covariate_outside_range"].is_null());
    for (const char* added : {"row", "id", "error", "keep"})
        row.erase(added);
    EXPECT_EQ(row, nlohmann::json::parse(RunWith(single).out));
}

TEST_F(BatchTest, CovariateColumnsRefusedWithWhatCannotBeConditioned) {
    const std::string controls = Write("named.csv", kNamedControls);
    // Two unnamed columns, so no covariate can be matched to them.
    const std::string two = Write("two.csv", "49,34.5\n56.7,36.6\n50.7,32.6\n");
    const std::string file =
        Write("b.csv", "id,case_x,case_y,covariate:age\np,35,28,80\n");
    const std::string own = Write(
        "own.csv", "id,case_x,case_y,mean_x,sd_x,mean_y,sd_y,correlation,n,covariate:age\n"
                   "p,35,28,50,10,30,6,0.5,40,80\n");
    const std::string m = "talvane-cli: ";
    const std::vector<std::string> named = {"--controls", controls, "--x", "memory", "--y",
                                            "speed"};
    const auto with = [&named](const std::string& batch, std::vector<std::string> extra) {
        std::vector<std::string> args = {"batch", batch};
        args.insert(args.end(), named.begin(), named.end());
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    };
    // Each case refuses the whole run with status 2 before any row. The causes are: raw controls
    // without --x and --y, no controls at all, rows with their own controls, the unstandardized
    // test, the frequentist tests, an unknown covariate, a test given as a covariate, and a
    // covariate column with no name.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"batch", file, "--controls", two},
         m + file +
             ": the covariate columns need the controls' values on the covariates: give them "
             "with --summary, or with --controls and --x and --y naming the tests' columns"},
        {BatchArgs(file),
         m + file +
             ": the covariate columns need the controls' values on the covariates: give them "
             "with --summary, or with --controls and --x and --y naming the tests' columns"},
        {with(own, {}),
         m + own +
             ": the covariate columns need the shared controls' values on the covariates, and "
             "the rows' own control statistics have none: leave out the control columns or the "
             "covariate columns"},
        {with(file, {"--unstandardized"}),
         m + "the unstandardized test has no form conditioned on covariates: leave out "
             "--unstandardized or the covariate columns"},
        {with(file, {"--frequentist"}),
         m + "the frequentist difference tests have no form conditioned on covariates: leave "
             "out --frequentist or the covariate columns"},
        {with(Write("span.csv", "id,case_x,case_y,covariate:span\np,1,2,3\n"), {}),
         m + (dir / "span.csv").string() + ": covariate:span: the controls file " + controls +
             " has no column of that name"},
        {with(Write("test.csv", "id,case_x,case_y,covariate:memory\np,1,2,3\n"), {}),
         m + (dir / "test.csv").string() +
             ": covariate:memory: memory is a test of the analysis, not a covariate"},
        {with(Write("nameless.csv", "id,case_x,case_y,covariate:\np,1,2,3\n"), {}),
         m + (dir / "nameless.csv").string() +
             ", line 1, column 4: the covariate column names no covariate: its name must be "
             "\"covariate:\" followed by the covariate's name."},
    };
    for (const auto& [args, message] : cases) {
        const Outcome o = RunWith(args);
        EXPECT_EQ(o.status, 2) << message;
        // Only the first line of stderr is compared, so any further lines are not pinned.
        EXPECT_EQ(o.err.substr(0, o.err.find('\n')), message);
        EXPECT_EQ(o.out, "");
    }
}

}  // namespace
}  // namespace talvane::cli
