#pragma once
// `talvane-cli merge PART...`: the output of a run split with --shard K/N (power or batch),
// from its parts' partial results, byte for byte the output of the whole run.

#include <ostream>

#include "cli/cli_options.h"
#include "cli/partial_result.h"

namespace talvane::cli {

// Reads the parts, refuses them (exit status 2) unless they are all the shards of one run, each
// once, and writes the whole run's output (to --output FILE, replaced once complete, or `out`).
// Its status is the whole run's: for a batch 1 when a row failed.
int RunMerge(const Options& options, std::ostream& out, std::ostream& err);

// The batch's output from its shards' parts, checked to belong together.
int MergeBatch(const std::vector<PartialResult>& parts, std::string& output, std::ostream& err);

}  // namespace talvane::cli
