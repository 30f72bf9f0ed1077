#pragma once
// One row of a batch on its way through a worker: its analysis (and further tests and plot,
// when asked) run, and its CSV or JSON line made.

#include <cstddef>
#include <string>

#include "cli/batch_setup.h"
#include "files/batch_file.h"

namespace talvane::cli {

// A row on its way to a worker: its place in the output and, with --plots, its plot's file.
struct RowTask {
    std::size_t index = 0;
    BatchRow row;
    std::string plotFile;
    bool inShard = true;  // with --shard, whether the row is this shard's to run
};

struct RowOutput {
    std::string text;  // the row's CSV line or JSON line
    bool failed = false;
    bool skipped = false;  // another shard's row
};

// The row's line, or nothing but `skipped` for another shard's row.
RowOutput RunTask(const RowTask& task, const BatchSetup& setup);

}  // namespace talvane::cli
