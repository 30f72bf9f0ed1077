#pragma once
// The command line's whole run, on streams of the caller's choosing.

#include <ostream>
#include <string>
#include <vector>

namespace talvane::cli {

// Runs talvane-cli with `args` (without the program name). Returns the exit status:
// 0 done, 1 the analysis or the draws file failed, 2 refused arguments or input.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace talvane::cli
