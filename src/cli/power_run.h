#pragma once
// `talvane-cli power TEST`: the power of a test for a hypothesised control population and case,
// at one sample size or over a range of them: in closed form for the t test for a deficit and
// the unstandardized difference test (analysis/power_closed_form.h), by simulated studies for
// the others (analysis/power_simulation.h). The study's planning, its checks and refusals and
// its output are the core's (requests/power_request.h), which the web page shares; here the options
// become its request, and the run has its progress, Ctrl+C, shards, plot and writing.

#include <ostream>
#include <string>

#include "cli/cli_options.h"
#include "cli/partial_result.h"

namespace talvane::cli {

// Runs the power study the options describe and writes its table, JSON or CSV (with --shard,
// its partial result). Returns 0 on success, 1 when the output cannot be made or written, 2 for
// refused choices, 130 when interrupted.
int RunPower(const Options& options, std::ostream& out, std::ostream& err);

// The whole run's output from its shards' partial results (cli/merge_run.h has checked that
// they belong together and that each shard is there once).
int MergePower(const std::vector<PartialResult>& parts, std::ostream& out, std::ostream& err);

}  // namespace talvane::cli
