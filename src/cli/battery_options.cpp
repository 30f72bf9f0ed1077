// The options of battery, how many low scores are normal in a battery of tests, their checks
// and its usage.

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <utility>

#include "cli/option_parsing.h"

namespace talvane::cli {

// Registers battery's options. Most values are stored as raw text in options.battery, and
// PlanBattery checks them later.
void AddBatteryOptions(CLI::App& battery, GivenOptions& given) {
    Options& options = given.options;
    BatteryRequest& request = options.battery;
    // Each option made by this helper stores its text in an optional, so an option never given
    // stays distinguishable from one given an empty value.
    const auto text = [&battery](const char* name, std::optional<std::string>& into,
                                 const char* help) {
        battery.add_option_function<std::string>(
            name, [&into](const std::string& value) { into = value; }, help);
    };
    text("--summary", request.summaryFile, "a summary file of the tests");
    // The values are split at commas and every occurrence is kept, so "--tests A,B --tests C"
    // gives A, B and C.
    battery.add_option("--tests", request.tests, "the tests of the battery")
        ->delimiter(',')
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    text("--tests-count", request.testsCount, "the number of tests");
    text("--mean-correlation", request.meanCorrelation, "the tests' mean correlation");
    text("--cutoff-percentile", request.cutoffPercentile, "the cutoff as a percentile");
    text("--cutoff-z", request.cutoffZ, "the cutoff as a z score");
    text("--cutoff-score", request.cutoffScore, "the cutoff as a score on a scale");
    text("--scale-mean", request.scaleMean, "the scale's mean");
    text("--scale-sd", request.scaleSd, "the scale's standard deviation");
    // This works like --tests: the comma-separated test names accumulate across repetitions.
    battery.add_option("--higher-is-worse", request.higherIsWorse, "tests where high is poor")
        ->delimiter(',')
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    // There is no delimiter here, so each occurrence adds one whole entry such as "A=V".
    battery.add_option("--case", request.cases, "a test and the case's score")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    text("--case-low", request.caseLow, "the case's number of low scores");
    // The flag records that the option was given, apart from the text itself.
    battery.add_option_function<std::string>(
        "--iterations",
        [&request](const std::string& value) {
            request.iterations = value;
            request.iterationsGiven = true;
        },
        "the Monte Carlo's draws");
    // As with --iterations, seedGiven marks that a seed was given.
    battery.add_option_function<std::string>(
        "--seed",
        [&request](const std::string& value) {
            request.seed = value;
            request.seedGiven = true;
        },
        "the Monte Carlo's seed");
    // A value outside 1 to 4096 is refused while parsing. RunBattery uses the usable CPU count
    // when jobs is not positive.
    battery.add_option("--jobs", options.jobs, "blocks of draws at once")
        ->check(CLI::Range(1, 4096));
    battery.add_flag("--json", options.json, "JSON output");
}

// What PlanBattery cannot see: the options are read from the texts there.
ParseResult CheckBatteryOptions(GivenOptions& given) {
    // Returns the options unchanged with no error, because every battery check is left to
    // PlanBattery.
    Options& options = given.options;
    return {options, "", options.command};
}

// The exit statuses listed here correspond to RunBattery's returns: 2 for a refused plan, 1 for a
// failed computation or output, 130 for an interrupt.
std::string BatteryUsage() {
    return R"(Usage: talvane-cli battery --summary FILE --tests A,B[,C...] [cutoff] [case] [choices]
       talvane-cli battery --tests-count K --mean-correlation R [cutoff] [--case-low J] [choices]

How many low scores are normal: for a battery of K correlated tests, the percentage of the
healthy population with at least j low scores, for j = 0 to K, and how common the case's
number of low scores is. The norms are taken as the population: no sample size enters the
base rates. See docs/method.md, "Low scores in a battery".

Exact where the correlations allow it: independent tests by the binomial distribution, equal
correlations (never below 0) by the integral over the tests' common factor; otherwise a Monte
Carlo of the tests' multivariate normal, each percentage with its standard error.

The tests:
  --summary FILE --tests A,B,...  the tests' correlations (and, for --case, their means and SDs)
                                  from a summary file's variables
  --tests-count K --mean-correlation R
                                  K tests (1 to 100) whose every pair is correlated R, from 0
                                  up to, not including, 1
  --higher-is-worse A,B           the tests (of --tests) on which high scores are the poor ones
The cutoff (a score is low at or below it, on every test):
  --cutoff-percentile P    a percentile between 0 and 100 (default 5)
  --cutoff-z Z             a z score
  --cutoff-score S --scale-mean M --scale-sd SD
                           a score at or below S on a whole-number scale (computed with the
                           half-point continuity correction: z = (S + 0.5 - M)/SD)
The case:
  --case A=V               the case's score on each test (with --summary: its z from the
                           file's mean and SD)
  --case-low J             or the case's number of low scores
Choices:
  --iterations N           the Monte Carlo's draws (default 1000000, at most 100000000)
  --seed S                 the Monte Carlo's seed, 1 to 1000000000 (default 1)
  --jobs N                 blocks of draws at once (default: the CPUs this process may use);
                           the counts are the same for any number
  --json                   the results as JSON instead of the table

Exit status: 0 on success, 1 when the output cannot be made, 2 for refused choices or files,
130 interrupted (Ctrl+C).
)";
}

}  // namespace talvane::cli
