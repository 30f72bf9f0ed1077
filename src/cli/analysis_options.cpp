// One analysis's options (most of which a batch shares), their checks and its usage.

#include <CLI/CLI.hpp>

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "cli/option_parsing.h"
#include "requests/named_request.h"

namespace talvane::cli {

namespace {

// Matched exactly against the --limits text in CheckAnalysisOptions; any other spelling is refused
// there as unknown limits.
const std::map<std::string, LimitsKind> kLimits = {
    {"two-sided", LimitsKind::TwoSided},
    {"one-sided-lower", LimitsKind::OneSidedLower},
    {"one-sided-upper", LimitsKind::OneSidedUpper},
};

}  // namespace

// Registers the options one analysis and a batch share. Every callback only stores text or flags
// in `given`, which it captures by reference, so `given` must outlive parsing. Enum choices stay
// strings in `given` until CheckAnalysisOptions turns them into values, and the numeric inputs
// stay raw text, to be read later as the worksheet reads typed text.
void AddAnalysisOptions(CLI::App& app, GivenOptions& given) {
    Options& options = given.options;
    // help[i] is printed beside kInputOptions[i]. The order is the inputs' order: index 5 is --n
    // and 6 and 7 are the case scores, as the checks below use them.
    const char* help[8] = {
        "mean of the control sample on test X",
        "standard deviation of the control sample on test X",
        "mean of the control sample on test Y",
        "standard deviation of the control sample on test Y",
        "correlation between tests X and Y in the control sample",
        "size of the control sample (a whole number greater than 2)",
        "the case's score on test X",
        "the case's score on test Y",
    };
    for (std::size_t i = 0; i < kInputOptions.size(); ++i) {
        // i is captured by value, so each option writes its own slot of options.inputs; an option
        // given twice keeps the text of the last callback run.
        app.add_option_function<std::string>(
            kInputOptions[i], [&options, i](const std::string& text) { options.inputs[i] = text; },
            help[i]);
    }
    app.add_option_function<std::string>(
        "--summary", [&options](const std::string& file) { options.summaryFile = file; },
        "a summary file of the controls' variables");
    app.add_option_function<std::string>(
        "--x", [&options](const std::string& name) { options.xName = name; }, "test X's variable");
    app.add_option_function<std::string>(
        "--y", [&options](const std::string& name) { options.yName = name; }, "test Y's variable");
    app.add_option_function<std::string>(
        "--controls", [&options](const std::string& file) { options.controlsFile = file; },
        "a file of the control sample's raw scores, X then Y on each line");
    // Flags set booleans directly; --limits, --prior, --dissociation-tests and --higher-is-worse
    // stay raw strings in `given`, checked only in CheckAnalysisOptions.
    app.add_flag("--unstandardized", given.unstandardized, "the unstandardized test");
    app.add_option("--limits", given.limits, "which 95% limits");
    app.add_option("--prior", given.prior, "the prior");
    app.add_flag("--deficits", options.further.deficits, "the tests for a deficit");
    app.add_flag("--frequentist", options.further.frequentist, "the frequentist tests");
    app.add_flag("--dissociation", options.further.dissociation, "the dissociation summary");
    app.add_option("--dissociation-tests", given.further.dissociationTests, "the summary's tests");
    app.add_option("--higher-is-worse", given.further.higherIsWorse, "x, y or both");
}

// Options for a single analysis only, added alongside AddAnalysisOptions.
void AddSingleAnalysisOptions(CLI::App& app, GivenOptions& given) {
    Options& options = given.options;
    // TakeAll keeps every --note in the order given, one report line each; --covariate below works
    // the same way.
    app.add_option("--note", options.notes, "a line of notes")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_flag("--json", options.json, "JSON output");
    app.add_flag("--effect-size", options.effectSize, "report the effect size");
    app.add_option_function<std::string>(
        "--draws", [&options](const std::string& file) { options.drawsFile = file; },
        "write the draws");
    app.add_option_function<std::string>(
        "--plot", [&options](const std::string& file) { options.plotFile = file; }, "plot file");
    // The size text goes through given.TakePlotSize, which feeds the plotSizeGiven check in
    // CheckAnalysisOptions.
    const auto takePlotSize = [&given](const std::string& size) { given.TakePlotSize(size); };
    app.add_option_function<std::string>("--plot-size", takePlotSize, "plot size");
    app.add_flag("--version", options.version, "version");
    app.add_option("--covariate", options.covariates, "a covariate and the case's value")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

// Turns the strings kept in `given` into option values, then refuses inconsistent combinations;
// the first refusal in this order is the one reported. On success it returns the options with an
// empty error. For example, "--limits one-sided-lower" becomes LimitsKind::OneSidedLower, while
// "--limits lower" is refused before --prior is even looked at.
ParseResult CheckAnalysisOptions(GivenOptions& given) {
    Options& options = given.options;
    const FurtherChoices& further = given.further;
    const auto refuse = [&options](std::string error) {
        return Refuse(std::move(error), options.command);
    };
    const auto kind = kLimits.find(given.limits);
    if (kind == kLimits.end())
        return refuse("unknown limits '" + given.limits + "'");
    options.limitsKind = kind->second;
    // ReadPrior fills the options on success and returns the problem's text otherwise.
    if (const std::optional<std::string> problem = ReadPrior(given.prior, options))
        return refuse(*problem);
    // An empty value or "bayesian" leaves the option's default; "frequentist" is the only value
    // that changes it.
    if (further.dissociationTests == "frequentist")
        options.further.dissociationTests = TestFamily::Frequentist;
    else if (!further.dissociationTests.empty() && further.dissociationTests != "bayesian")
        return refuse("unknown --dissociation-tests '" + further.dissociationTests +
                      "': bayesian or frequentist");
    // "both" passes both tests, setting X and Y; an unknown value sets neither and is refused just
    // below.
    if (further.higherIsWorse == "x" || further.higherIsWorse == "both")
        options.further.directionX = DeficitDirection::HigherIsWorse;
    if (further.higherIsWorse == "y" || further.higherIsWorse == "both")
        options.further.directionY = DeficitDirection::HigherIsWorse;
    if (!further.higherIsWorse.empty() && further.higherIsWorse != "x" &&
        further.higherIsWorse != "y" && further.higherIsWorse != "both")
        return refuse("unknown --higher-is-worse '" + further.higherIsWorse + "': x, y or both");
    // These placement checks come after the values are understood, so an unknown value is reported
    // before a misplaced one.
    if (!further.dissociationTests.empty() && !options.further.dissociation)
        return refuse("--dissociation-tests is for --dissociation");
    if (!further.higherIsWorse.empty() && !options.further.deficits &&
        !options.further.dissociation)
        return refuse("--higher-is-worse is for --deficits or --dissociation");
    if (given.unstandardized)
        options.testKind = TestKind::Unstandardized;

    // True when any of the control statistics' options (the first kControlOptions inputs) was
    // given; --controls and a batch's all-or-none rule both depend on it.
    bool anySummary = false;
    for (int i = 0; i < kControlOptions; ++i)
        anySummary = anySummary || options.inputs[static_cast<std::size_t>(i)].has_value();
    if (options.controlsFile && anySummary) {
        return refuse(
            "--controls replaces the six summary options (--mean-x, --sd-x, --mean-y, --sd-y, "
            "--correlation, --n); give one or the other");
    }
    if (options.summaryFile) {
        if (options.controlsFile)
            return refuse("--summary and --controls both give the control sample; give one");
        // The loop stops before the last control option, --n, which a summary file cannot give and
        // which is required next.
        for (int i = 0; i < kControlOptions - 1; ++i) {
            if (options.inputs[static_cast<std::size_t>(i)])
                return refuse(std::string("--summary replaces the five summary options (--mean-x, "
                                          "--sd-x, --mean-y, --sd-y, --correlation); ") +
                              kInputOptions[i] + " was given too");
        }
        if (!options.inputs[5])
            return refuse("missing option --n: the size of the summary file's control sample");
        // When both names are missing the message names --x.
        if (!options.xName || !options.yName)
            return refuse(std::string("missing option ") + (options.xName ? "--y" : "--x") +
                          ": the summary file's variable for test " +
                          (options.xName ? "Y" : "X"));
    } else if (options.controlsFile && (options.xName || options.yName)) {
        if (!options.xName || !options.yName)
            return refuse(std::string("missing option ") + (options.xName ? "--y" : "--x") +
                          ": the controls file's column for test " +
                          (options.xName ? "Y" : "X"));
    } else if (options.xName || options.yName) {
        return refuse(
            "--x and --y name variables of a summary file (--summary) or columns of a controls "
            "file (--controls)");
    }
    if (!options.covariates.empty()) {
        // The covariates' control values come only from a summary file or from a named controls
        // file; the branch above has ensured that --x here implies --y.
        if (!options.summaryFile && !(options.controlsFile && options.xName))
            return refuse(
                "--covariate needs the controls' values on the covariates: give them with "
                "--summary, or with --controls and --x and --y naming the tests' columns");
        for (const std::string& covariate : options.covariates) {
            // NAME=VALUE needs a non-empty name before the first '='; the value after it may still
            // be empty here.
            const std::size_t equals = covariate.find('=');
            if (equals == std::string::npos || equals == 0)
                return refuse("--covariate takes NAME=VALUE: " + covariate);
        }
        // Only checked when covariates are given: ConditioningProblem judges the test kind and
        // further choices against conditioning.
        if (const std::optional<std::string> problem =
                ConditioningProblem(options.testKind, options.further))
            return refuse(*problem);
    }
    // --plot-size checks differ by command: one analysis needs --plot, a batch needs --plots for
    // both --plot-format and --plot-size.
    if (options.command == Command::Analysis && given.plotSizeGiven && !options.plotFile)
        return refuse("--plot-size is for --plot");
    if (options.command == Command::Batch && !options.plotsFolder &&
        (options.plotFormat || given.plotSizeGiven))
        return refuse("--plot-format and --plot-size are for --plots");
    if (options.command == Command::Analysis) {
        // A controls or summary file stands in for the control options, so only the case scores
        // from index kControlOptions on are required; --n was already required for a summary file.
        const int first = options.controlsFile || options.summaryFile ? kControlOptions : 0;
        for (int i = first; i < 8; ++i) {
            if (!options.inputs[static_cast<std::size_t>(i)])
                return refuse(std::string("missing option ") + kInputOptions[i]);
        }
    } else {
        // A batch takes its case scores from the batch file, so --case-x and --case-y are refused.
        if (options.inputs[6] || options.inputs[7])
            return refuse(
                "the batch file gives the case scores: --case-x and --case-y are for "
                "one analysis");
        // Shared control statistics given on the command line must come complete unless a summary
        // file or HasSummaryControls already holds them. For example, a batch given --mean-x and
        // --sd-x alone is refused for missing --mean-y.
        if (anySummary && !options.summaryFile && !options.HasSummaryControls()) {
            for (int i = 0; i < kControlOptions; ++i) {
                if (!options.inputs[static_cast<std::size_t>(i)])
                    return refuse(std::string("missing option ") + kInputOptions[i] +
                                  ": the shared control statistics come all six or none");
            }
        }
    }
    // Success: an empty error and the command the options were parsed for.
    return {options, "", options.command};
}

// Returned as written; the raw string keeps its line breaks and indentation.
std::string AnalysisUsage() {
    return R"(Usage: talvane-cli --mean-x T --sd-x T --mean-y T --sd-y T --correlation T --n T
                   --case-x T --case-y T [--unstandardized]
                   [--limits two-sided|one-sided-lower|one-sided-upper]
                   [--prior standard|calibrated] [--note LINE]... [--effect-size]
                   [--deficits] [--frequentist]
                   [--dissociation [--dissociation-tests bayesian|frequentist]]
                   [--higher-is-worse x|y|both] [--json] [--draws FILE]
                   [--plot FILE [--plot-size WxH]]
       talvane-cli --controls FILE --case-x T --case-y T [the same choices]
       talvane-cli --summary FILE --n T --x NAME --y NAME --case-x T --case-y T
                   [--covariate NAME=VALUE]... [the same choices]
       talvane-cli batch FILE [options]      (talvane-cli batch --help)
       talvane-cli profile --summary FILE --n T --tests A,B,... --case A=V ...
                                             (talvane-cli profile --help)
       talvane-cli power TEST --n N|FIRST:LAST:STEP [options]
                                             (talvane-cli power --help)
       talvane-cli deficit --mean-x T --sd-x T --n T --case-x T [options]
                                             (talvane-cli deficit --help)
       talvane-cli battery --tests-count K --mean-correlation R [options]
                                             (talvane-cli battery --help)
       talvane-cli merge PART [PART...] [--output FILE]
                                             (talvane-cli merge --help)
       talvane-cli --help | --version

Compares one case with a control sample, given by its summary statistics, on the difference
between the case's scores on two tests X and Y (Bayesian standardized difference test, or the
unstandardized one with --unstandardized), by 100,000 Monte Carlo draws from the posterior.

Inputs (each is read exactly as the worksheet reads what a user types; both "--opt value" and
"--opt=value" work):
  --mean-x T        mean of the control sample on test X
  --sd-x T          standard deviation of the control sample on test X
  --mean-y T        mean of the control sample on test Y
  --sd-y T          standard deviation of the control sample on test Y
  --correlation T   correlation between tests X and Y in the control sample
  --n T             size of the control sample (a whole number greater than 2)
  --case-x T        the case's score on test X
  --case-y T        the case's score on test Y
  --controls FILE   the control sample's raw scores instead of the six options above: one
                    control a line, the score on X then on Y, separated by a comma, a
                    semicolon, a tab or blanks; an optional header line of column names
  --summary FILE    the controls' means, SDs and correlations of any number of variables
                    instead of the five summary options: a CSV file whose first line is
                    "variable,mean,sd," and the variables' names, then a line a variable (its
                    name, mean, SD and row of the correlation matrix); --n gives the sample's
                    size, --x NAME and --y NAME the variables of tests X and Y
  --covariate NAME=VALUE   compare the case with the controls who have the case's value on
                    the summary file's variable NAME (repeatable, at most 19): the Bayesian
                    tests conditioned on covariates, by the regression of the tests on them
                    in the controls (needs n of at least the number of covariates + 3, + 4
                    with the calibrated prior; not with --unstandardized or --frequentist)

Output:
  (default)         the report, line by line, as the results viewer shows it
  --limits KIND     which 95% limits the report shows (default two-sided)
  --prior P         the prior of the Bayesian test: standard (the default) or calibrated
                    (needs n of at least 4); when given, the report and JSON name it
  --note LINE       a line of notes for the report (repeatable)
  --effect-size     add the effect size (Z-DCC) and its limits to the report
  --deficits        add the tests for a deficit on each test: the t test for a single case
                    (with intervals from the non-central t distribution) and the Bayesian
                    test for a deficit
  --frequentist     add the revised standardized and the unstandardized difference tests
  --dissociation    add the dissociation summary at alpha .05: deficits on X and Y
                    (one-tailed p < .05) and a significant difference (two-tailed p < .05)
  --dissociation-tests T   bayesian (the default) or frequentist tests for the summary; the
                    difference test follows --unstandardized
  --higher-is-worse W      x, y or both: on those tests high scores are the poor ones (times,
                    errors); lower is worse otherwise
  --json            the results as one JSON object instead of the report
  --draws FILE      also write the 100,000 per-draw probabilities, in draw order
  --plot FILE       also draw the plot of the case against the control population, as PNG
                    or SVG after FILE's extension (.png or .svg)
  --plot-size WxH   the plot's size in pixels (default 1200x600)

Exit status: 0 on success, 1 when the analysis or writing FILE fails, 2 for refused input.
)";
}

}  // namespace talvane::cli
