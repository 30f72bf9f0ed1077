#pragma once
// The size of a summary file's sample, from --n.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace talvane::cli {

// `text` as a whole number from `least` up; nothing, after printing why to `err`, otherwise.
std::optional<std::int32_t> SummarySampleSize(const std::string& text, std::int32_t least,
                                              std::ostream& err);

}  // namespace talvane::cli
