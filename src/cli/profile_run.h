#pragma once
// `talvane-cli profile`: the abnormality of a case's profile of scores on several tests.

#include <ostream>

#include "cli/cli_options.h"

namespace talvane::cli {

// Runs the profile the options describe. Returns 0 done, 1 the output could not be made,
// 2 refused input.
int RunProfile(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace talvane::cli
