// The tests for a deficit on one score: the options, their checks and the usage.

#include <CLI/CLI.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "cli/option_parsing.h"

namespace talvane::cli {

namespace {

// The inputs the command takes: --mean-x, --sd-x, --n and --case-x.
constexpr std::size_t kOneTestInputs[] = {0, 1, 5, 6};
// Those of test Y: read only to be refused by name.
constexpr std::size_t kTestYInputs[] = {2, 3, 4, 7};

}  // namespace

// Registers the deficit command's options. Their callbacks write into given.options through
// references, so `given` must outlive the parsing. Test Y's four inputs and --y are registered
// only so that CheckDeficitOptions can refuse them by name, instead of the parser refusing them as
// unknown options. --covariate keeps every repetition, in the order given, and --higher-is-worse
// is stored on `given` for the check to apply.
void AddDeficitOptions(CLI::App& deficit, GivenOptions& given) {
    Options& options = given.options;
    for (const std::size_t i : kOneTestInputs) {
        deficit.add_option_function<std::string>(
            kInputOptions[i], [&options, i](const std::string& text) { options.inputs[i] = text; },
            "a control statistic or the case's score");
    }
    for (const std::size_t i : kTestYInputs) {
        deficit.add_option_function<std::string>(
            kInputOptions[i], [&options, i](const std::string& text) { options.inputs[i] = text; },
            "test Y's (refused)");
    }
    deficit.add_option_function<std::string>(
        "--controls", [&options](const std::string& file) { options.controlsFile = file; },
        "the control sample's raw scores");
    deficit.add_option_function<std::string>(
        "--summary", [&options](const std::string& file) { options.summaryFile = file; },
        "a summary file of the controls' variables");
    deficit.add_option_function<std::string>(
        "--x", [&options](const std::string& name) { options.xName = name; }, "the variable");
    deficit.add_option_function<std::string>(
        "--y", [&options](const std::string& name) { options.yName = name; },
        "test Y's variable (refused)");
    deficit.add_option("--covariate", options.covariates, "a covariate and the case's value")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    deficit.add_flag("--higher-is-worse", given.higherIsWorse, "the deficit's direction");
    deficit.add_flag("--json", options.json, "JSON output");
}

// Runs after the parsing and turns the given options into a result for the deficit command, or a
// refusal. Each refusal goes through Refuse with the deficit command, so the help line that
// follows it points to the deficit usage. The checks run in a fixed order, so a command line with
// several faults is refused for the first one found.
ParseResult CheckDeficitOptions(GivenOptions& given) {
    Options& options = given.options;
    const auto refuse = [&options](std::string error) {
        return Refuse(std::move(error), options.command);
    };
    // Without the flag, directionX keeps its default, in which lower scores are worse.
    if (given.higherIsWorse)
        options.further.directionX = DeficitDirection::HigherIsWorse;
    // Test Y's inputs, indexes 2, 3, 4 and 7, are refused first, each by its own option name.
    for (const std::size_t i : kTestYInputs) {
        if (options.inputs[i])
            return refuse(std::string(kInputOptions[i]) +
                          " is for the analysis of two tests; deficit compares the case's score "
                          "on one test (--case-x) with the controls");
    }
    if (options.yName)
        return refuse(
            "--y is for the analysis of two tests; deficit takes one variable, named by --x");
    if (options.controlsFile && options.summaryFile)
        return refuse("--summary and --controls both give the control sample; give one");
    // Either file supplies the controls' mean and SD, so --mean-x or --sd-x beside it is refused.
    // The message names whichever file was given.
    if (options.controlsFile || options.summaryFile) {
        const char* const source = options.controlsFile ? "--controls" : "--summary";
        for (const std::size_t i : {std::size_t{0}, std::size_t{1}}) {
            if (options.inputs[i])
                return refuse(std::string(source) + " gives the controls' mean and SD; " +
                              kInputOptions[i] + " was given too");
        }
    }
    // --controls also supplies the sample size, but --summary does not, so --n is refused with one
    // and required with the other.
    if (options.controlsFile && options.inputs[5])
        return refuse("--controls gives the sample's size; --n was given too");
    if (options.summaryFile && !options.inputs[5])
        return refuse("missing option --n: the size of the summary file's control sample");
    if (options.summaryFile && !options.xName)
        return refuse("missing option --x: the summary file's variable");
    // --x names a column or a variable, so it means nothing without one of the two files.
    if (options.xName && !options.controlsFile && !options.summaryFile)
        return refuse(
            "--x names a variable of a summary file (--summary) or a column of a controls file "
            "(--controls)");
    // With --summary, --x was already required above, and --x without a file was refused. So this
    // refusal reaches only --controls without --x, or summary options with no file.
    if (!options.covariates.empty()) {
        if (!options.xName)
            return refuse(
                "--covariate needs the controls' values on the covariates: give them with "
                "--summary, or with --controls and --x naming the test's column");
        for (const std::string& covariate : options.covariates) {
            const std::size_t equals = covariate.find('=');
            // A covariate needs an '=' after at least one character: "age=40" passes, but "=40"
            // and "age" are refused. An empty value such as "age=" passes this check.
            if (equals == std::string::npos || equals == 0)
                return refuse("--covariate takes NAME=VALUE: " + covariate);
        }
    }
    // Works out which inputs are still required. A file drops --mean-x and --sd-x (indexes 0 and
    // 1), and --controls also drops --n (index 5). --case-x is always required, so "--summary F
    // --n 20 --x A" alone is refused as missing --case-x.
    const bool fromFile = options.controlsFile || options.summaryFile;
    for (const std::size_t i : kOneTestInputs) {
        if (fromFile && i < 2)
            continue;
        if (i == 5 && options.controlsFile)
            continue;
        if (!options.inputs[i])
            return refuse(std::string("missing option ") + kInputOptions[i]);
    }
    // On success the options are returned with an empty error, under the deficit command.
    return {options, "", options.command};
}

// The usage that --help prints for deficit. Its three usage lines match the three sources that
// CheckDeficitOptions accepts: the summary options, --controls with an optional --x, and --summary
// with --n and --x.
std::string DeficitUsage() {
    return R"(Usage: talvane-cli deficit --mean-x T --sd-x T --n T --case-x T [choices]
       talvane-cli deficit --controls FILE [--x NAME] --case-x T [choices]
       talvane-cli deficit --summary FILE --n T --x NAME --case-x T [choices]

Compares the case's score on one test with a control (normative) sample: the t test for a
single case, with intervals from the non-central t distribution, and the Bayesian test for a
deficit, by 100,000 Monte Carlo draws from the posterior. Each gives the one-tailed p of a
deficit, the score's percentile rank (the percentage of the control population below it) with
its 95% interval, which reflects the control sample's size, and Z-CC. The numbers are those
that --deficits gives for test X. See docs/method.md, "Tests for a deficit".

The control sample and the case:
  --mean-x T        mean of the control sample
  --sd-x T          standard deviation of the control sample
  --n T             size of the control sample (a whole number greater than 2)
  --case-x T        the case's score
  --controls FILE   the control sample's raw scores instead of --mean-x, --sd-x and --n: one
                    score a line, with an optional header line; or, with --x NAME, the
                    column NAME of a file of named columns
  --summary FILE    the controls' means and SDs of any number of variables instead of
                    --mean-x and --sd-x (a summary file, as the analysis reads it); --n gives
                    the sample's size and --x NAME the variable
  --covariate NAME=VALUE   compare the case with the controls who have the case's value on
                    the variable NAME of the summary file or of the named columns
                    (repeatable, at most 19): the tests conditioned on covariates, by the
                    regression of the test on them in the controls (needs n of at least the
                    number of covariates + 2)

Choices:
  --higher-is-worse high scores are the poor ones (times, errors); lower is worse otherwise
  --json            the results as one JSON object instead of the report

Exit status: 0 on success, 1 when the tests fail, 2 for refused input.
)";
}

}  // namespace talvane::cli
