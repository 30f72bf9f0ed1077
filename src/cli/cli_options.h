#pragma once
// The command line's options: what was asked for, or why the arguments are refused.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis_types.h"
#include "analysis/further_tests.h"
#include "requests/battery_request.h"
#include "requests/power_request.h"

namespace talvane::cli {

enum class Command { Analysis, Batch, Profile, Power, Merge, Battery, Deficit };

// talvane-cli power TEST: the choices as given, which the core reads (requests/power_request.h).
using talvane::PowerChoices;

struct Options {
    Command command = Command::Analysis;
    // The eight input texts in worksheet order, exactly as given; nothing for one not given.
    std::array<std::optional<std::string>, 8> inputs;
    // A file of the control sample's raw scores, in place of the six summary options.
    std::optional<std::string> controlsFile;
    // A summary file of any number of variables (files/summary_file.h), in place of the five
    // summary options; --n gives its sample's size and --x and --y name its two tests.
    std::optional<std::string> summaryFile;
    std::optional<std::string> xName, yName;
    // --covariate NAME=VALUE, in the order given: a variable of the summary file and the case's
    // value on it.
    std::vector<std::string> covariates;
    TestKind testKind = TestKind::Standardized;
    LimitsKind limitsKind = LimitsKind::TwoSided;
    // The prior of the Bayesian difference test, when --prior chose one; the standard prior
    // otherwise, and the outputs do not name it.
    std::optional<Prior> prior;
    // --deficits, --frequentist, --dissociation and their choices; for deficit, directionX.
    FurtherTestsRequest further;
    std::vector<std::string> notes;
    bool json = false;
    bool effectSize = false;
    std::optional<std::string> drawsFile;
    std::optional<std::string> plotFile;
    std::string plotSize = "1200x600";

    // batch
    std::string batchFile;
    bool jsonLines = false;
    std::optional<std::string> outputFile;
    int jobs = 0;  // 0: as many as this process has CPUs
    std::vector<std::string> keep;
    std::optional<std::string> plotsFolder;  // --plots: a plot for each successful row
    std::optional<std::string> plotFormat;   // png (when not given) or svg

    // profile: --tests A,B,C and --case NAME=VALUE for each (the summary file is summaryFile,
    // its size inputs[5])
    std::vector<std::string> profileTests;
    std::vector<std::string> profileCases;

    // power TEST: its own choices; the population and the case come from the summary options
    // (inputs, --n a size or FIRST:LAST:STEP) or --summary, --x, --y and --covariate; --json,
    // --plot, --plot-size, --prior and --jobs as above.
    PowerChoices power;
    // batch and power: --shard K/N, the K-th of N interleaved parts, written as a partial result
    std::optional<std::string> shard;
    // merge: the partial results to combine
    std::vector<std::string> mergeFiles;

    // battery: its option texts (--summary, --json and --jobs as above)
    BatteryRequest battery;

    // The arguments as given, for a shard's partial result.
    std::vector<std::string> arguments;

    bool help = false;
    bool version = false;

    // The six control options all given (their texts are inputs 1 to 6).
    bool HasSummaryControls() const;

    bool operator==(const Options&) const = default;
};

struct ParseResult {
    std::optional<Options> options;       // empty when the arguments are refused
    std::string error;                    // why, for the user
    Command command = Command::Analysis;  // whose help to point to with the error
};

// Accepts "--name value" and "--name=value"; a value may begin with a minus sign either way.
// Refuses an unknown or repeated option, a missing value, a value given to a switch, an
// unknown limits kind, a summary option beside --controls, a missing input, and a plot choice
// without the plot it is for.
//
// The options of the commands (batch, profile, power, merge) are made only for a command named
// among the arguments, or for all when an argument is none of the analysis's options: the
// result is the same. `CommandOptions::All` makes every command's options always, for tests
// that hold the result to that. The command deficit is read only where it is named first: its
// name is also one of power's tests ("power deficit"), which a command of that name among
// power's arguments would take.
enum class CommandOptions { AsNeeded, All };
ParseResult ParseArguments(const std::vector<std::string>& args,
                           CommandOptions commands = CommandOptions::AsNeeded);

// The usage of the analysis, or of a command: what --help prints.
std::string UsageText(Command command = Command::Analysis);

// The line printed after a refusal of the arguments: how to see the options of the analysis,
// or of `command`.
std::string HelpLine(Command command = Command::Analysis);

// The option names of the eight inputs, in worksheet order ("--mean-x", ..., "--case-y").
const std::array<const char*, 8>& InputOptionNames();

}  // namespace talvane::cli
