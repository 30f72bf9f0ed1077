// talvane-cli with a stand-in for the 100,000-draw analysis (stand_in/stand_in_analysis.h):
// every accepted request gets the same fixed results at once. Everything else (options,
// readers, the batch's workers and window, the report, CSV and JSON Lines output, the files) is
// the program's own, so a batch of a million rows shows how memory and time grow with the rows
// without hours of draws.
// tools/limits_measure.sh uses it.

#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "stand_in/stand_in_analysis.h"

int main(int argc, char** argv) {
    talvane::cli::CliAnalysis() = &talvane::stand_in::Analysis;
    return talvane::cli::Run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
