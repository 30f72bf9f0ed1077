#pragma once
// `talvane-cli batch`: one analysis for each row of a CSV file, several at once, written in
// the rows' order.

#include <atomic>
#include <ostream>

#include "cli/cli_options.h"
#include "cli/interrupt.h"

namespace talvane::cli {

// Runs the batch the options describe. Returns 0 when every row succeeded, 1 when a row
// failed or the output could not be written, 2 when the batch file or the shared controls are
// unusable, 130 when interrupted. The progress line goes to `err` only when it is the
// program's own standard error and a terminal.
int RunBatch(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace talvane::cli
