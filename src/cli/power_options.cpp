// A power study's options, their checks and its usage.

#include <CLI/CLI.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "cli/option_parsing.h"

namespace talvane::cli {

// Registers the power subcommand's options with CLI11. Every callback and bound variable refers
// into `given`, so `given` must outlive the parse that fills it.
void AddPowerOptions(CLI::App& power, GivenOptions& given) {
    Options& options = given.options;
    // The plot size goes to GivenOptions::TakePlotSize rather than straight into Options;
    // CheckPowerOptions later reads given.plotSizeGiven beside it.
    const auto takePlotSize = [&given](const std::string& size) { given.TakePlotSize(size); };
    // A positional argument: the first word after the subcommand is the test's name.
    power.add_option("TEST", options.power.test, "the test");
    // Each name in kInputOptions fills the slot of the same index in options.inputs, kept as text;
    // RequestOf copies the slots into the request as given.
    for (std::size_t i = 0; i < kInputOptions.size(); ++i) {
        power.add_option_function<std::string>(
            kInputOptions[i],
            [&options, i](const std::string& text) { options.inputs[i] = text; },
            "a population or case value");
    }
    power.add_option_function<std::string>(
        "--summary", [&options](const std::string& file) { options.summaryFile = file; },
        "the population's variables");
    power.add_option_function<std::string>(
        "--x", [&options](const std::string& name) { options.xName = name; },
        "test X's variable");
    power.add_option_function<std::string>(
        "--y", [&options](const std::string& name) { options.yName = name; },
        "test Y's variable");
    // TakeAll keeps every --covariate given, in order, instead of only the last.
    power.add_option("--covariate", options.covariates, "a covariate and the case's value")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    power.add_option("--alpha", options.power.alpha, "the significance level");
    power.add_option("--studies", options.power.studies, "simulated studies");
    power.add_option("--iterations", options.power.iterations, "each test's draws");
    power.add_option("--seed", options.power.seed, "the studies' seed");
    // CLI11 refuses a job count outside 1 to 4096 at parse time; when it is not above zero,
    // RunPower falls back to the usable CPUs.
    power.add_option("--jobs", options.jobs, "studies at once")->check(CLI::Range(1, 4096));
    // The target power is kept as text in the power choices; nothing here parses it.
    power.add_option_function<std::string>(
        "--target-power",
        [&options](const std::string& text) { options.power.targetPower = text; },
        "the power to reach");
    power.add_option("--step", options.power.step, "the least gain a control is worth");
    // --prior is stored raw in given.prior; ReadPrior turns it into options during the checks.
    power.add_option("--prior", given.prior, "the prior");
    // A flag sets its bool to true when present; when absent, the bool keeps its default.
    power.add_flag("--higher-is-worse", options.power.higherIsWorse,
                    "the deficit's direction");
    power.add_flag("--two-tailed", options.power.twoTailed, "both tails");
    power.add_flag("--json", options.json, "JSON output");
    power.add_flag("--csv", options.power.csv, "CSV output");
    power.add_option_function<std::string>(
        "--plot", [&options](const std::string& file) { options.plotFile = file; },
        "plot file");
    power.add_option_function<std::string>("--plot-size", takePlotSize, "plot size");
    // Kept as the raw "K/N" text; RunPower reads it with ReadShard.
    power.add_option_function<std::string>(
        "--shard", [&options](const std::string& text) { options.shard = text; },
        "one of N parts");
}

ParseResult CheckPowerOptions(GivenOptions& given) {
    Options& options = given.options;
    // Wraps Refuse so each check below returns its message with the subcommand attached.
    const auto refuse = [&options](std::string error) {
        return Refuse(std::move(error), options.command);
    };
    // The prior is read first, so a bad --prior is reported ahead of a missing test.
    if (const std::optional<std::string> problem = ReadPrior(given.prior, options))
        return refuse(*problem);
    // Only the presence of the test's name is checked here; an unknown name passes this check.
    if (options.power.test.empty())
        return refuse(
            "missing the test: deficit, bayesian-deficit, unstandardized, "
            "revised-standardized, bayesian-standardized or bayesian-unstandardized");
    // Only the clash of the two format flags is refused here; --json alone or --csv alone picks
    // the output.
    if (options.json && options.power.csv)
        return refuse("--json and --csv both choose the output; give one");
    // A size without a file has nothing to size, so it is refused rather than ignored.
    if (!options.plotFile && given.plotSizeGiven)
        return refuse("--plot-size is for --plot");
    // All checks passed: the options are returned with an empty error.
    return {options, "", options.command};
}

std::string PowerUsage() {
    // The help text, written by hand. Its option list, defaults and exit statuses must be kept in
    // step with AddPowerOptions and RunPower.
    return R"(Usage: talvane-cli power TEST --n N|FIRST:LAST:STEP [the population and the case] [choices]

The power of TEST for a hypothesised control population and case: the probability, over the
control sample of n and a case drawn from a "case population" (the case's scores for means,
the controls' spread), that the test gives p < alpha. See docs/method.md, "Power".

TEST, in closed form (the non-central t):
  deficit                  the t test for a deficit on test X
  unstandardized           the unstandardized difference test (two-tailed)
TEST, simulated (studies of the program's own tests):
  bayesian-deficit         the Bayesian test for a deficit on test X (one-tailed)
  revised-standardized     the revised standardized difference test (two-tailed)
  bayesian-standardized    the Bayesian standardized difference test (two-tailed)
  bayesian-unstandardized  the Bayesian unstandardized difference test (two-tailed)

The population and the case:
  --mean-x T --sd-x T --case-x T      test X (every test)
  --mean-y T --sd-y T --case-y T --correlation T
                                      test Y (the difference tests)
  --summary FILE --x NAME [--y NAME]  the population's means, SDs and correlations from a
                                      summary file instead (the case's scores still --case-x,
                                      --case-y)
  --covariate NAME=VALUE              condition on a covariate of the summary file
                                      (bayesian-deficit, bayesian-standardized)
Choices:
  --n N | FIRST:LAST:STEP  the control sample's size, or a range of them (the power curve)
  --alpha A                the significance level (default 0.05)
  --higher-is-worse        the deficit tests: higher scores are the poor ones
  --two-tailed             the t test for a deficit: both tails, alpha/2 each
  --prior standard|calibrated   the Bayesian difference tests' prior
  --target-power P         closed forms: the smallest n whose power reaches P
  --step S                 closed forms: the n from which a control adds less than S
                           (default 0.005)
  --studies N              simulated: studies a point (default 1000)
  --iterations N           simulated: each test's draws (default 100000, the analysis's)
  --seed S                 simulated: the studies' seed, 1 to 1000000000 (default 1)
  --jobs N                 simulated: studies at once (default: the CPUs this process may use)
  --shard K/N              simulated: run the K-th of N interleaved parts of the studies and
                           write its partial result, for talvane-cli merge
  --json | --csv           the results as JSON or CSV instead of the table
  --plot FILE              draw the power curve (.png or .svg), --plot-size WxH

Exit status: 0 on success, 1 when the output cannot be made or written, 2 for refused
choices, 130 interrupted (Ctrl+C).
)";
}

}  // namespace talvane::cli
