#pragma once
// What every row of a batch shares: the columns of the batch file, the shared controls read
// once, and what the command line's outputs need besides.

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli_options.h"
#include "cli/plot_output.h"
#include "files/batch_file.h"
#include "requests/batch_rows.h"

namespace talvane::cli {

// What every row shares, with what only the command line's outputs need.
struct BatchSetup : BatchSettings {
    bool jsonLines = false;
    std::vector<std::pair<std::string, std::string>> extraJsonFields;
    std::optional<PlotRequest> plots;  // --plots: how to draw each row's plot
    std::filesystem::path plotsFolder;
};

// The batch file's columns and the shared controls (named variables, a controls file or the
// six summary options) into `setup`; false, after printing why, when they are refused.
bool ReadBatchControls(const Options& options, BatchFileReader& reader, BatchSetup& setup,
                       std::ostream& err);

}  // namespace talvane::cli
