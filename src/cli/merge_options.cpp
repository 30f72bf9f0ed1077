// The options of merge, which combines a sharded run's parts, their checks and its usage.

#include <CLI/CLI.hpp>

#include <string>
#include <utility>

#include "cli/option_parsing.h"

namespace talvane::cli {

// Registers the positional parts, collecting every one given, and --output, which stores the file
// name in the options.
void AddMergeOptions(CLI::App& merge, GivenOptions& given) {
    Options& options = given.options;
    merge.add_option("PART", options.mergeFiles, "the parts")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    merge.add_option_function<std::string>(
        "--output", [&options](const std::string& file) { options.outputFile = file; },
        "output file");
}

// This checks only that parts were given. Whether they are all the shards of one run is checked
// when RunMerge reads them.
ParseResult CheckMergeOptions(GivenOptions& given) {
    Options& options = given.options;
    const auto refuse = [&options](std::string error) {
        return Refuse(std::move(error), options.command);
    };
    if (options.mergeFiles.empty())
        return refuse("missing the parts to merge: talvane-cli merge PART PART ...");
    return {options, "", options.command};
}

// The usage text lists the refusals that RunMerge and MergeBatch make when reading the parts.
std::string MergeUsage() {
    return R"(Usage: talvane-cli merge PART [PART...] [--output FILE]

Combines the partial results of a run split with --shard K/N (talvane-cli power or batch) into
the whole run's output, byte for byte. Refused: parts of different runs (other arguments or
number of shards), a shard given twice or missing.
)";
}

}  // namespace talvane::cli
