// Every file talvane-cli writes, with each step of its writing failed in turn: the command
// ends with status 1 and the file error on stderr, prints no results, and leaves the old file
// as it was with no temporary file beside it.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "cli/plot_output.h"
#include "support/temp_dir.h"
#include "support/write_faults.h"
#include "validation/messages.h"

namespace talvane::cli {
namespace {

using testing::CheckWriteFaults;
using testing::WriterUnderTest;

const std::vector<std::string> kExample = {
    "--mean-x",      "100", "--sd-x", "15", "--mean-y", "50", "--sd-y",   "10",
    "--correlation", "0.6", "--n",    "30", "--case-x", "95", "--case-y", "40"};
const std::vector<std::string> kSharedControls(kExample.begin(), kExample.end() - 4);

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Runs talvane-cli with `args`; what the user was told: "" for a run that succeeded quietly,
// else its status and stderr, and whether results went to stdout all the same.
std::string RunTold(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = Run(args, out, err);
    if (status == 0 && err.str().empty())
        return "";
    return "exit " + std::to_string(status) + ": " + err.str() +
           (out.str().empty() ? "" : "(and results on stdout)");
}

enum class Command { Single, Batch };

// A file that talvane-cli writes: the command, with the example's inputs or a batch of one
// row against the same controls, and the options that write the file. In the options, "@"
// at the start stands for the test's folder.
struct CliWriter {
    const char* name;  // an identifier, for the test's name
    const char* file;  // the file written, in the test's folder
    Command command;
    std::vector<std::string> options;
    bool needsPlots = false;
};

void PrintTo(const CliWriter& writer, std::ostream* out) {
    *out << writer.name;
}

// clang-format off
const CliWriter kWriters[] = {
    {"BatchOutput", "out.csv", Command::Batch, {"--output", "@out.csv"}},
    {"BatchJsonLinesOutput", "out.jsonl", Command::Batch, {"--json-lines", "--output", "@out.jsonl"}},
    {"Draws", "draws.txt", Command::Single, {"--draws", "@draws.txt"}},
    {"PlotPng", "plot.png", Command::Single, {"--plot", "@plot.png"}, true},
    {"PlotSvg", "plot.svg", Command::Single, {"--plot", "@plot.svg"}, true},
};
// clang-format on

class CliWriteFaultsTest : public ::testing::TestWithParam<CliWriter> {
  protected:
    testing::TempDir dir;
};

TEST_P(CliWriteFaultsTest, EveryFailingStepEndsWithStatusOneAndKeepsTheOldFile) {
    const CliWriter& writer = GetParam();
    if (writer.needsPlots && !PlotsAvailable())
        GTEST_SKIP() << "this talvane-cli is built without plots";
    std::vector<std::string> args = kExample;
    if (writer.command == Command::Batch) {
        testing::WriteFileBytes(dir / "batch.csv", "id,case_x,case_y\na,95,40\n");
        args = With({"batch", (dir / "batch.csv").string()}, kSharedControls);
    }
    for (const std::string& option : writer.options)
        args.push_back(option.starts_with('@') ? (dir / option.substr(1)).string() : option);
    const std::filesystem::path target = dir / writer.file;
    std::filesystem::create_directories(target.parent_path());

    CheckWriteFaults({writer.name, target, [&args] { return RunTold(args); },
                      [&](const std::string& text) {
                          return "exit 1: talvane-cli: " + target.string() + ": " +
                                 ErrorBoxText(text) + "\n";
                      }});
}

INSTANTIATE_TEST_SUITE_P(Files, CliWriteFaultsTest, ::testing::ValuesIn(kWriters),
                         [](const auto& info) { return std::string(info.param.name); });

// A batch's plots, each step of writing one failed in turn. A failure to make a file in the
// folder stops the batch before any row, naming the folder on stderr; any later step is the
// row's error, in its last cell, with status 1. Either way the old plot stays.
TEST(CliWriteFaults, BatchPlotsKeepTheOldPlotAndSayWhy) {
    if (!PlotsAvailable())
        GTEST_SKIP() << "this talvane-cli is built without plots";
    testing::TempDir dir;
    testing::WriteFileBytes(dir / "batch.csv", "id,case_x,case_y\na,95,40\n");
    const std::filesystem::path plots = dir / "plots";
    std::filesystem::create_directories(plots);
    const std::vector<std::string> args =
        With(With({"batch", (dir / "batch.csv").string()}, kSharedControls),
             {"--plots", plots.string()});
    // The file error as the user read it, wherever it was written; "" when none.
    const auto told = [&] {
        std::ostringstream out, err;
        const int status = cli::Run(args, out, err);
        const std::string folderPrefix = "talvane-cli: " + plots.string() + ": ";
        if (err.str().starts_with(folderPrefix) && status == 1 && out.str().empty())
            return err.str().substr(folderPrefix.size());
        const std::string cellPrefix = ",plot a.png: ";
        const std::size_t cell = out.str().find(cellPrefix);
        if (cell != std::string::npos && status == 1) {
            std::string text = out.str().substr(cell + cellPrefix.size());
            return text.substr(0, text.find('\r')) + "\n";
        }
        return status == 0 && err.str().empty() ? std::string() : "exit " +
                                                                   std::to_string(status) +
                                                                   ": " + err.str();
    };
    CheckWriteFaults({"BatchPlots", plots / "a.png", told,
                      [](const std::string& text) { return ErrorBoxText(text) + "\n"; }});
}

}  // namespace
}  // namespace talvane::cli
