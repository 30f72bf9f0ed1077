#pragma once
// The command line's whole run, on streams of the caller's choosing.

#include <ostream>
#include <string>
#include <vector>

#include "validation/refusal.h"

namespace talvane::cli {

// Runs talvane-cli with `args` (without the program name). Returns the exit status:
// 0 done, 1 the analysis or writing a file failed (in a batch: a row failed too), 2 refused
// arguments or input, 130 a batch interrupted.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// A refused entry's warning, each '\r' as a line break.
void PrintRefusal(std::ostream& err, const Refusal& refusal);

}  // namespace talvane::cli
