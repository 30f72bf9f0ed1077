#pragma once
// From the simulated per-draw probabilities to the results, and the case's z scores.

#include <array>
#include <cstdint>
#include <span>

#include "analysis/analysis_types.h"
#include "extended/extended_real.h"

namespace talvane {

// The values of ranks 2500, 5000, 95000 and 97500 (from 1, in ascending order), in that order:
// the draws that give the two-sided and one-sided 95% limits. `values` holds IterationCount
// values, which it reorders.
std::array<double, 4> SelectLimitRanks(std::span<double> values);

// U / iterations × 100, the percentage of the control population below the case's statistic
// estimated from the draws' sum U, folded at 50 (100 less it when it is above 50, `folded`).
// The two-tailed p value is `percent` / 50.
struct FoldedPercent {
    ExtendedReal percent = 0;
    bool folded = false;
};
FoldedPercent FoldedPercentOfDrawSum(ExtendedReal drawSum, std::int32_t iterations);

// The point estimate (U / IterationCount × 100, folded at 50), the p value and the four
// limits, the draws of ranks 2500, 97500, 5000 and 95000 in ascending order. Fills those
// fields of `result`. `draws` holds IterationCount values, which it reorders.
void SummarizeDraws(std::span<double> draws, ExtendedReal drawSum, AnalysisResult& result);

// The Z-DCC limits: the statistics of ranks 2500, 97500, 5000 and 95000 in ascending order.
// `statistics` holds IterationCount values, which it reorders.
void SummarizeStatistics(std::span<double> statistics, AnalysisResult& result);

// The end of Z-DCC's interval that gives a one-sided limit of the percentage (`kind` is one of
// the one-sided kinds): the same end, or the other one when the percentage is folded.
struct EffectSizeEnd {
    bool upper = false;  // the upper end (rank 95000), else the lower (rank 5000)
    double value = 0;
};
EffectSizeEnd OneSidedEffectSizeEnd(const AnalysisResult& result, LimitsKind kind);

// (CaseX − MeanX) / SdX and (CaseY − MeanY) / SdY, in extended precision, stored as doubles.
void CaseZScores(const AnalysisInputs& inputs, AnalysisResult& result);

// The case's effect size (Z-DCC) from the sample statistics, in extended precision, stored as
// a double. Standardized: (zX − zY) / √(2 − 2r), with zX = (CaseX − MeanX) / SdX and zY alike.
// Unstandardized: (CaseX − CaseY − (MeanX − MeanY)) / √(SdX² + SdY² − 2 r SdX SdY).
double CaseEffectSize(const AnalysisInputs& inputs, TestKind kind);

}  // namespace talvane
