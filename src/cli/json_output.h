#pragma once
// The results of one analysis as a JSON object.

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/analysis_types.h"

namespace talvane::cli {

struct JsonReport {
    AnalysisResult result;
    long double drawSum = 0;
    std::int32_t seed1 = 0;
    std::int32_t seed2 = 0;
    std::vector<std::string> reportLines;
};

// Doubles with 17 significant digits and extended values with 21, so that every value reads
// back to the same bits.
std::string ToJson(const JsonReport& report);

std::string DoubleText(double value);
std::string ExtendedText(long double value);

}  // namespace talvane::cli
