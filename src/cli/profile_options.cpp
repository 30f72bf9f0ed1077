// A profile's options, their checks and its usage.

#include <CLI/CLI.hpp>

#include <string>
#include <utility>

#include "cli/option_parsing.h"

namespace talvane::cli {

// Registers the profile subcommand's options; the callbacks write into `given.options`, which must
// outlive the parse.
void AddProfileOptions(CLI::App& profile, GivenOptions& given) {
    Options& options = given.options;
    profile.add_option_function<std::string>(
        "--summary", [&options](const std::string& file) { options.summaryFile = file; },
        "a summary file of the controls' variables");
    profile.add_option_function<std::string>(
        "--controls", [&options](const std::string& file) { options.controlsFile = file; },
        "the controls' raw scores, in named columns");
    // --n goes into the inputs slot at index 5, the slot the checks below test for its presence.
    profile.add_option_function<std::string>(
        "--n", [&options](const std::string& text) { options.inputs[5] = text; },
        "the size of the control sample");
    // Split at commas and kept from every --tests, so "--tests A,B --tests C" gives A, B and C.
    profile.add_option("--tests", options.profileTests, "the tests of the profile")
        ->delimiter(',')
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    // Each --case is kept whole as NAME=VALUE text; only its shape is checked below.
    profile.add_option("--case", options.profileCases, "a test and the case's score")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    profile.add_flag("--json", options.json, "JSON output");
}

ParseResult CheckProfileOptions(GivenOptions& given) {
    Options& options = given.options;
    const auto refuse = [&options](std::string error) {
        return Refuse(std::move(error), options.command);
    };
    // Exactly one source of controls is allowed: giving both and giving neither are each refused.
    if (options.summaryFile && options.controlsFile)
        return refuse("--summary and --controls both give the control sample; give one");
    if (!options.summaryFile && !options.controlsFile)
        return refuse(
            "missing option --summary or --controls: the controls' summary file or their raw "
            "scores");
    // --n goes with --summary only, since the rows of a controls file give the sample's size.
    if (options.summaryFile && !options.inputs[5])
        return refuse("missing option --n: the size of the summary file's control sample");
    if (options.controlsFile && options.inputs[5])
        return refuse("--n is for --summary: the controls file gives its sample's size");
    // Only that some test is named is checked here.
    if (options.profileTests.empty())
        return refuse("missing option --tests: the tests of the profile, as A,B,C");
    for (const std::string& given : options.profileCases) {
        const std::size_t equals = given.find('=');
        // A name is needed before the '=': "=5" and "A5" are refused, while "A=" passes this
        // check.
        if (equals == std::string::npos || equals == 0)
            return refuse("--case takes NAME=VALUE: " + given);
    }
    // No refusal: the options go back with an empty error.
    return {options, "", options.command};
}

std::string ProfileUsage() {
    // The help text, written by hand; it must stay in step with the options and checks above.
    return R"(Usage: talvane-cli profile --summary FILE --n T --tests A,B[,C...] --case A=V --case B=V ...
                           [--json]
       talvane-cli profile --controls FILE --tests A,B[,C...] --case A=V --case B=V ... [--json]

How unusual the case's whole profile on p tests is, taken together: the squared Mahalanobis
distance of the case's scores from the controls' means, with three estimates of the percentage
of the control population with a more unusual profile (Hotelling's T², the maximum-likelihood
chi-square plug-in, and the median estimator with its 95% interval from the distance's
non-central F distribution). See docs/method.md, "The abnormality of a profile".

  --summary FILE    the controls' means, SDs and correlations (the summary file of
                    talvane-cli --help)
  --n T             the size of the control sample (at least p + 1)
  --controls FILE   instead of --summary and --n: the controls' raw scores, one control a
                    line under a first line naming the columns
  --tests A,B,...   the profile's tests, variables of the summary file or columns of the
                    controls file (at most 20)
  --case A=V        the case's score on test A (one for each test)
  --json            the results as one JSON object instead of the report

Exit status: 0 on success, 1 when the computation fails, 2 for refused input.
)";
}

}  // namespace talvane::cli
