#pragma once
// The results of one analysis as a JSON object.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis_types.h"
#include "extended/extended_real.h"
#include "files/control_scores.h"
#include "files/named_controls.h"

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

// An object of the given fields (name and JSON text), on one line with its line break.
std::string JsonObjectLine(const std::vector<std::pair<std::string, std::string>>& fields);

// The covariates an analysis was conditioned on, as the JSON's conditioned_on array.
std::string ConditionedOnJson(const std::vector<ConditionedOn>& covariates);

// `text` as a JSON string, quotes included.
std::string JsonString(const std::string& text);

// A number's text for JSON and the batch's CSV: the shortest text with 17 (21) significant
// digits that reads back to the same bits. A value that is not finite has no JSON text: both
// raise NonFiniteNumberError instead of writing "nan" or "inf".
std::string DoubleText(double value);
std::string ExtendedText(ExtendedReal value);

// A result that is not a finite number reached the writer: an internal error, never written.
// Its message names the value's text ("nan", "inf" or "-inf").
class NonFiniteNumberError : public std::runtime_error {
  public:
    explicit NonFiniteNumberError(const std::string& text);
};

}  // namespace talvane::cli
