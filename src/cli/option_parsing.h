#pragma once
// What the commands' options share while talvane-cli reads its arguments: the texts the options
// write before they are checked, the refusal, the prior's names, and each command's options,
// checks and usage (one file each: analysis_options.cpp, batch_options.cpp, profile_options.cpp,
// power_options.cpp, battery_options.cpp, merge_options.cpp, deficit_options.cpp). Only the
// command line's own sources include it.

#include <array>
#include <optional>
#include <string>

#include "cli/cli_options.h"
#include "validation/texts.h"

namespace CLI {
class App;
}

namespace talvane::cli {

// The eight input options, in worksheet order.
inline constexpr const std::array<const char*, 8>& kInputOptions = InputOptions;
inline constexpr int kControlOptions = 6;

// The choices of the further tests, as given.
struct FurtherChoices {
    std::string dissociationTests;
    std::string higherIsWorse;
};

// What the options write as CLI11 reads them: the options, and the texts that are checked and
// turned into choices after the whole command line is read.
struct GivenOptions {
    Options options;
    std::string limits = "two-sided";
    bool unstandardized = false;
    std::string prior;
    FurtherChoices further;
    bool plotSizeGiven = false;
    // deficit's --higher-is-worse, a switch there.
    bool higherIsWorse = false;

    // --plot-size, of the analysis, a batch's plots or a power study's plot.
    void TakePlotSize(const std::string& size);
};

ParseResult Refuse(std::string error, Command command = Command::Analysis);

// The prior --prior names into `options`, or why the name is refused.
std::optional<std::string> ReadPrior(const std::string& prior, Options& options);

// The options of one analysis that a batch shares: the inputs, the controls, the test, the
// limits and the further tests.
void AddAnalysisOptions(CLI::App& app, GivenOptions& given);
// The options of one analysis alone: notes, outputs, plot, version and covariates.
void AddSingleAnalysisOptions(CLI::App& app, GivenOptions& given);
// The checks of one analysis's or a batch's options, once they are read.
ParseResult CheckAnalysisOptions(GivenOptions& given);
std::string AnalysisUsage();

void AddBatchOptions(CLI::App& batch, GivenOptions& given);
std::string BatchUsage();

void AddProfileOptions(CLI::App& profile, GivenOptions& given);
ParseResult CheckProfileOptions(GivenOptions& given);
std::string ProfileUsage();

void AddPowerOptions(CLI::App& power, GivenOptions& given);
ParseResult CheckPowerOptions(GivenOptions& given);
std::string PowerUsage();

void AddBatteryOptions(CLI::App& battery, GivenOptions& given);
ParseResult CheckBatteryOptions(GivenOptions& given);
std::string BatteryUsage();

void AddMergeOptions(CLI::App& merge, GivenOptions& given);
ParseResult CheckMergeOptions(GivenOptions& given);
std::string MergeUsage();

void AddDeficitOptions(CLI::App& deficit, GivenOptions& given);
ParseResult CheckDeficitOptions(GivenOptions& given);
std::string DeficitUsage();

}  // namespace talvane::cli
