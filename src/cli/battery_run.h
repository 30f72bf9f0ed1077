#pragma once
// `talvane-cli battery`: how many low scores are normal in a battery of tests.

#include <ostream>

#include "cli/cli_options.h"

namespace talvane::cli {

// Runs the battery the options describe. Returns 0 done, 1 the base rates or the output could
// not be made, 2 refused choices or files, 130 interrupted.
int RunBattery(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace talvane::cli
