#pragma once
// talvane-cli deficit: the tests for a deficit on one score, their report and JSON.

#include <ostream>

#include "cli/cli_options.h"

namespace talvane::cli {

// Runs the t test for a single case and the Bayesian test for a deficit on the case's score,
// against the controls the options give, and writes the report or the JSON. Returns the exit
// status: 0 done, 1 a test failed, 2 refused input.
int RunDeficit(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace talvane::cli
