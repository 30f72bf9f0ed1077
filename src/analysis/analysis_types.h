#pragma once
// What one analysis takes and what it gives back.

#include <cstdint>
#include <iosfwd>

#include "extended/extended_real.h"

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

enum class TestKind : std::int32_t {
    Unstandardized = 1,
    Standardized = 2,
};

// The prior of the Bayesian difference tests. Standard: the covariance matrix drawn from the
// inverse Wishart with n degrees of freedom and the scatter matrix as scale. Calibrated: with
// n - 2 degrees of freedom and the scatter matrix times (n - 2)/(n - 1) as scale, each draw
// accepted with probability √(1 - ρ²), ρ its correlation; it needs n of at least 4.
enum class Prior : std::int32_t {
    Standard = 1,
    Calibrated = 2,
};

// Which 95% limits a report shows.
enum class LimitsKind : std::int32_t {
    TwoSided = 0,
    OneSidedLower = 1,
    OneSidedUpper = 2,
};

// The limits of the worksheet's limits choice: item 0 two-sided, 1 one-sided lower,
// 2 one-sided upper. Throws std::out_of_range for any other index.
LimitsKind LimitsKindOfItem(int itemIndex);

// "standardized", "unstandardized"; "two-sided", "one-sided lower", "one-sided upper".
std::ostream& operator<<(std::ostream& out, TestKind kind);
std::ostream& operator<<(std::ostream& out, LimitsKind kind);
// "standard", "calibrated".
std::ostream& operator<<(std::ostream& out, Prior prior);

struct AnalysisResult {
    double ZScoreX = 0;
    double ZScoreY = 0;
    ExtendedReal PointEstimate = 0;  // percent, never above 50
    ExtendedReal PValue = 0;         // PointEstimate / 50
    bool Folded = false;            // the raw percentage exceeded 50 and was mirrored
    double LowerLimit = 0;          // two-sided 95% limits, percent
    double UpperLimit = 0;
    double LowerLimitOneSided = 0;  // one-sided 95% limits, percent
    double UpperLimitOneSided = 0;
    // The effect size of the case's difference (Z-DCC) from the sample statistics, and its
    // 95% credible limits: the draws' statistics of the ranks that give the limits above
    // (2500 and 97500, 5000 and 95000), never negated, whether folded or not.
    double ZDcc = 0;
    double ZDccLower = 0;
    double ZDccUpper = 0;
    double ZDccLowerOneSided = 0;
    double ZDccUpperOneSided = 0;
};

inline constexpr std::int32_t IterationCount = 100000;

}  // namespace talvane
