#pragma once
// talvane-cli's whole run in the test's process, with what it printed on each stream.

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_run.h"

namespace talvane::cli {

struct Outcome {
    int status;
    std::string out, err;
};

inline Outcome RunWith(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = Run(args, out, err);
    return {status, out.str(), err.str()};
}

}  // namespace talvane::cli
