#pragma once
// The results of one analysis as a JSON object.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis_types.h"
#include "extended/extended_real.h"
#include "files/control_scores.h"
#include "files/json_text.h"
#include "requests/named_controls.h"

namespace talvane::cli {

struct JsonReport {
    AnalysisResult result;
    ExtendedReal drawSum = 0;
    std::int32_t seed1 = 0;
    std::int32_t seed2 = 0;
    std::vector<std::string> reportLines;
    // The control sample's statistics, when they came from its raw scores.
    std::optional<ControlScores> controls;
    // Fields after the results and before the report's lines (the prior, further tests), as
    // name and JSON text.
    std::vector<std::pair<std::string, std::string>> extraFields;
};

// Fields written before the results (a batch row's number and id) and after them (its kept
// columns), as name and JSON text.
struct JsonFrame {
    std::vector<std::pair<std::string, std::string>> before;
    std::vector<std::pair<std::string, std::string>> after;
};

// Doubles with 17 significant digits and extended values with 21, so that every value reads
// back to the same bits. Indented over several lines, or all on one line when `oneLine`
// (JSON Lines); both end with a line break.
std::string ToJson(const JsonReport& report, bool oneLine = false, const JsonFrame& frame = {});

// The covariates an analysis was conditioned on, as the JSON's conditioned_on array.
std::string ConditionedOnJson(const std::vector<ConditionedOn>& covariates);

// JSON strings, numbers' texts and one-line objects come from the core (files/json_text.h),
// which the web page shares.
using talvane::DoubleText;
using talvane::ExtendedText;
using talvane::JsonObjectLine;
using talvane::JsonString;
using talvane::NonFiniteNumberError;

}  // namespace talvane::cli
