#pragma once
// The command line's options: what was asked for, or why the arguments are refused.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis_types.h"

namespace talvane::cli {

struct Options {
    // The eight input texts in worksheet order, exactly as given.
    std::array<std::string, 8> inputs;
    TestKind testKind = TestKind::Standardized;
    LimitsKind limitsKind = LimitsKind::TwoSided;
    std::vector<std::string> notes;
    bool json = false;
    std::optional<std::string> drawsFile;
    bool help = false;
    bool version = false;
};

struct ParseResult {
    std::optional<Options> options;  // empty when the arguments are refused
    std::string error;               // why, for the user
};

// Accepts "--name value" and "--name=value" (so that a value may begin with a minus sign).
// Refuses a missing, unknown or repeated option, a missing value, and an unknown limits kind.
ParseResult ParseArguments(const std::vector<std::string>& args);

std::string UsageText();

}  // namespace talvane::cli
