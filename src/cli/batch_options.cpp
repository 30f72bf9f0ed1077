// A batch's options (besides those it shares with one analysis: analysis_options.cpp) and its
// usage.

#include <CLI/CLI.hpp>

#include <string>

#include "cli/option_parsing.h"

namespace talvane::cli {

// Registers the batch command's own options on top of those it shares with a single analysis. Each
// value is only stored into given.options here, apart from the plot size, which goes through
// given; RunBatch checks and interprets the values later.
void AddBatchOptions(CLI::App& batch, GivenOptions& given) {
    Options& options = given.options;
    // The plot size is handed to GivenOptions::TakePlotSize instead of being stored as text. The
    // lambda holds `given` by reference, so `given` must outlive the parsing.
    const auto takePlotSize = [&given](const std::string& size) { given.TakePlotSize(size); };
    // The shared analysis options are registered first, so the batch command accepts every option
    // a single analysis accepts.
    AddAnalysisOptions(batch, given);
    // FILE is a required positional, so CLI11 refuses the command line when it is missing.
    batch.add_option("FILE", options.batchFile, "the batch file")->required();
    batch.add_flag("--json-lines", options.jsonLines, "JSON Lines output");
    // outputFile is set only when --output is given. Left empty, it makes Sink write to standard
    // output as rows come.
    batch.add_option_function<std::string>(
        "--output", [&options](const std::string& file) { options.outputFile = file; },
        "output file");
    // CLI::Range(1, 4096) refuses 0 or more than 4096 at parse time. When --jobs is absent and
    // jobs is not positive, RunBatch uses the usable CPU count instead.
    batch.add_option("--jobs", options.jobs, "analyses at once")->check(CLI::Range(1, 4096));
    // With ',' as delimiter and TakeAll, "--keep a,b --keep c" gives {a, b, c}.
    batch.add_option("--keep", options.keep, "extra columns")
        ->delimiter(',')
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    batch.add_option_function<std::string>(
        "--plots", [&options](const std::string& folder) { options.plotsFolder = folder; },
        "plots folder");
    // The format is only stored here. RunBatch checks it through ReadBatchPlotRequest, using "png"
    // when it is absent.
    batch.add_option_function<std::string>(
        "--plot-format",
        [&options](const std::string& format) { options.plotFormat = format; },
        "plot format");
    batch.add_option_function<std::string>("--plot-size", takePlotSize, "plot size");
    // The K/N text is kept raw; RunBatch parses it with ReadShard and exits with 2 when it is
    // unusable.
    batch.add_option_function<std::string>(
        "--shard", [&options](const std::string& text) { options.shard = text; },
        "one of N parts");
}

// The text is returned verbatim, so it must be kept in step with the options registered in
// AddBatchOptions.
std::string BatchUsage() {
    return R"(Usage: talvane-cli batch FILE [--controls FILE | --mean-x T --sd-x T --mean-y T --sd-y T
                         --correlation T --n T]
                   [--controls FILE --x NAME --y NAME | --summary FILE --n N --x NAME --y NAME]
                   [--unstandardized] [--limits two-sided|one-sided-lower|one-sided-upper]
                   [--prior standard|calibrated] [--deficits] [--frequentist]
                   [--dissociation [--dissociation-tests bayesian|frequentist]]
                   [--higher-is-worse x|y|both]
                   [--json-lines] [--output FILE] [--jobs N] [--keep NAME[,NAME...]]
                   [--plots FOLDER [--plot-format png|svg] [--plot-size WxH]] [--shard K/N]

Runs one analysis for each row of FILE, a CSV file with a header naming its columns:
  case_x, case_y    the case's scores (required)
  id                a name for the row (optional)
  mean_x, sd_x, mean_y, sd_y, correlation, n
                    the row's own control statistics (optional: all six columns or none; a
                    row with all six filled uses them, a row with all six empty the shared
                    controls given by --controls or the six summary options)
  test              standardized or unstandardized (optional; empty: --unstandardized decides)
  limits            two-sided, one-sided-lower or one-sided-upper (optional)
  covariate:NAME    the case's value on the covariate NAME (optional, one column a covariate):
                    the row's tests are conditioned on the covariates, with the shared controls
                    of named variables (--controls with --x and --y, or --summary), and the
                    output gains the column covariate_outside_range
Any other column is refused unless --keep names it; kept columns are copied to the output.
--deficits, --frequentist and --dissociation add their columns before the error column
(x_..., y_..., rsdt_..., udt_..., dissociation) and their fields to --json-lines.
Cells are read exactly as the worksheet reads what a user types.

Output, one row per input row in input order:
  (default)         CSV: id, the kept columns, the input cells, the results and an error
                    column that is empty when the row succeeded
  --json-lines      one JSON object per row, with the fields of --json plus row, id, error
  --output FILE     write to FILE (replaced only once complete) instead of standard output
  --jobs N          run N analyses at once (default: as many as the CPUs this process may use)
  --plots FOLDER    also draw each successful row's plot into FOLDER (made when missing), in a
                    file named after the row's id: letters, digits, '-', '_' and '.' kept,
                    anything else '_'; "row-N" (N the row's line) for an empty or repeated id.
                    A plot that cannot be written is that row's error. Existing files of the
                    same names are replaced.
  --plot-format F   png (default) or svg
  --plot-size WxH   the plots' size in pixels (default 1200x600)

Exit status: 0 every row succeeded, 1 a row failed or FILE could not be written, 2 the batch
file or the arguments are unusable, 130 interrupted (Ctrl+C).
)";
}

}  // namespace talvane::cli
