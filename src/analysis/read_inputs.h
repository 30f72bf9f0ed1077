#pragma once
// Reading and checking the eight worksheet entries of one analysis.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "analysis/analysis_types.h"
#include "validation/refusal.h"

namespace talvane {

// One worksheet entry: the text of its edit box and the caption of its label.
struct InputEntry {
    std::string text;
    std::string label;
};

struct InputsReading {
    // 0 when every entry was accepted; otherwise the number (1 to 8) of the first entry that
    // was rejected, and `refusal` says what to tell the user. `inputs` and `n` then mean
    // nothing.
    int rejected = 0;
    std::optional<Refusal> refusal;
    AnalysisInputs inputs;
    std::int32_t n = 0;  // the sample size as a whole number

    bool accepted() const { return rejected == 0; }
};

// Reads the entries in worksheet order with ReadNumericField, each followed by its range check
// (standard deviations, correlation, sample size), and stops at the first rejection. Shows
// nothing itself. Throws std::overflow_error for a number too long for a double. Entry k
// is read only when inputCount >= k (entry 8 only when inputCount is exactly 8), except the
// sample size, which is always read; a field not read stays 0.
InputsReading ReadAnalysisInputs(const std::array<InputEntry, 8>& entries, int inputCount);

}  // namespace talvane
