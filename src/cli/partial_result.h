#pragma once
// The partial result of one shard of a run split with --shard K/N, which `talvane-cli merge`
// combines with the other shards' into the whole run's output.
//
// A text file of lines:
//     talvane-cli partial result 1
//     command power
//     argument 2d2d6e            one a line: the run's arguments in order, in hexadecimal, bar
//     ...                        --shard, --jobs and --output and their values
//     shard 2 of 5               K from 1
//     <the command's own lines: words without blanks inside, and hexadecimal texts>
//     end
// The run's arguments say everything about it, so parts whose arguments differ do not belong
// together.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace talvane::cli {

struct PartialResult {
    std::string command;                 // "power" or "batch"
    std::vector<std::string> arguments;  // as described above
    std::int64_t shard = 0;              // from 0
    std::int64_t shards = 1;
    std::vector<std::string> lines;      // the command's own
};

// The shard K/N of --shard: K from 1 to N, N from 1 to 1,000,000; nothing after printing why
// (the error's text, for "talvane-cli: " to precede) into `error` when it is not one.
std::optional<std::pair<std::int64_t, std::int64_t>> ReadShard(const std::string& text,
                                                               std::string& error);

// The arguments without --shard, --jobs and --output and their values, whichever way given.
std::vector<std::string> ArgumentsOfTheWhole(const std::vector<std::string>& arguments);

std::string PartialResultText(const PartialResult& part);

// The part in `content`, or why it is not one ("not a partial result of talvane-cli", with
// the line).
std::variant<PartialResult, std::string> ReadPartialResult(std::string_view content);

std::string HexText(std::string_view bytes);
// The bytes of a hexadecimal text; nothing when it is not one.
std::optional<std::string> HexBytes(std::string_view hex);

}  // namespace talvane::cli
