#pragma once
// What one analysis takes and what it gives back.

#include <cstdint>

namespace talvane {

// The eight inputs of one analysis, in worksheet order, exactly as the number reader gave them.
struct AnalysisInputs {
    double MeanX = 0;
    double SdX = 0;
    double MeanY = 0;
    double SdY = 0;
    double Correlation = 0;
    double SampleSize = 0;
    double CaseX = 0;
    double CaseY = 0;
};

enum TestKind : std::int32_t {
    Unstandardized = 1,
    Standardized = 2,
};

// The item index of the worksheet's limits choice.
enum LimitsKind : std::int32_t {
    TwoSided = 0,
    OneSidedLower = 1,
    OneSidedUpper = 2,
};

struct AnalysisResult {
    double ZScoreX = 0;
    double ZScoreY = 0;
    long double PointEstimate = 0;  // percent, never above 50
    long double PValue = 0;         // PointEstimate / 50
    bool Folded = false;            // the raw percentage exceeded 50 and was mirrored
    double LowerLimit = 0;          // two-sided 95% limits, percent
    double UpperLimit = 0;
    double LowerLimitOneSided = 0;  // one-sided 95% limits, percent
    double UpperLimitOneSided = 0;
};

inline constexpr std::int32_t IterationCount = 100000;

}  // namespace talvane
