#pragma once
// The command line's whole run, on streams of the caller's choosing.

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "analysis/posterior_simulation.h"
#include "cli/cli_options.h"
#include "validation/refusal.h"

namespace talvane::cli {

// The analysis that Run calls for one analysis and for each row of a batch:
// RunConditionedAnalysis (with `precision` n it is RunAnalysis), unless a test has put another
// in its place (the fuzzing of the arguments does, to skip the 100,000 draws). Set it only
// while no run is under way.
AnalysisFunction& CliAnalysis();

// The JSON fields that the options add to an analysis's results (the prior when one was chosen).
std::vector<std::pair<std::string, std::string>> ExtraJsonFields(const Options& options);

// Runs talvane-cli with `args` (without the program name). Returns the exit status:
// 0 done, 1 the analysis or writing a file failed (in a batch: a row failed too), 2 refused
// arguments or input, 130 a batch interrupted.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// A refused entry's warning, each '\r' as a line break.
void PrintRefusal(std::ostream& err, const Refusal& refusal);

}  // namespace talvane::cli
