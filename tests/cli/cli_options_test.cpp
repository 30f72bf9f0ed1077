#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvane::cli {
namespace {

std::string Joined(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& arg : args)
        text += "[" + arg + "] ";
    return text;
}

// The commands' options are made only where they can matter; reading any arguments with them
// made for every command must give the same options, or the same refusal. The arguments: each
// option of any command (and an unknown one), as "--name NEXT" and "--name=NEXT", after each
// command's start, with a next argument that is a value, nothing, another option of the
// analysis, an option only a command has, or a command's name.
TEST(CliOptions, CommandsOptionsMadeOnlyWhereTheyMatterGiveTheSameResult) {
    const std::vector<std::string> example = {
        "--mean-x", "100", "--sd-x", "15",    "--mean-y", "50",      "--sd-y", "10",
        "--correlation", "0.6", "--n", "30", "--case-x", "95", "--case-y", "40"};
    const std::vector<std::vector<std::string>> starts = {
        example, {"--x", "X"}, {"batch", "rows.csv"}, {"profile", "--n", "30"},
        {"power", "deficit"}, {"merge", "a.part"}, {"battery", "--tests-count", "3"},
        {"deficit", "--n", "30"}};
    const char* const names[] = {
        "--mean-x", "--sd-x", "--mean-y", "--sd-y", "--correlation", "--n", "--case-x",
        "--case-y", "--summary", "--x", "--y", "--controls", "--unstandardized", "--limits",
        "--prior", "--deficits", "--frequentist", "--dissociation", "--dissociation-tests",
        "--higher-is-worse", "--note", "--json", "--effect-size", "--draws", "--plot",
        "--plot-size", "--help", "-h", "--version", "--covariate", "--json-lines", "--output",
        "--jobs", "--keep", "--plots", "--plot-format", "--shard", "--tests", "--case",
        "--alpha", "--studies", "--iterations", "--seed", "--target-power", "--step",
        "--two-tailed", "--csv", "--tests-count", "--mean-correlation", "--cutoff-percentile",
        "--cutoff-z", "--cutoff-score", "--scale-mean", "--scale-sd", "--case-low", "--bogus"};
    const char* const nexts[] = {"1", "", "--json", "--limits", "--jobs", "--tests", "batch"};

    std::vector<std::vector<std::string>> cases = {
        {},        {"stray"}, {"--help"},  {"--version"}, {"batch"},
        {"power"}, {"merge"}, {"profile"}, {"battery"}, {"deficit"}};
    for (const auto& start : starts) {
        for (const char* name : names) {
            for (const char* next : nexts) {
                std::vector<std::string> spaced = start;
                spaced.insert(spaced.end(), {name, next});
                cases.push_back(spaced);
                std::vector<std::string> joined = start;
                joined.push_back(std::string(name) + "=" + next);
                cases.push_back(joined);
            }
        }
    }
    for (const auto& args : cases) {
        const ParseResult asNeeded = ParseArguments(args);
        const ParseResult all = ParseArguments(args, CommandOptions::All);
        EXPECT_EQ(asNeeded.error, all.error) << Joined(args);
        EXPECT_EQ(asNeeded.command, all.command) << Joined(args);
        EXPECT_EQ(asNeeded.options.has_value(), all.options.has_value()) << Joined(args);
        EXPECT_TRUE(asNeeded.options == all.options) << Joined(args);
    }
}

}  // namespace
}  // namespace talvane::cli
