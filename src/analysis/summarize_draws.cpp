#include "analysis/summarize_draws.h"

#include <cmath>

#include "analysis/matrix_handling.h"

namespace talvane {

namespace {

constexpr long double kFoldThreshold = 50.0L;

// The k-th smallest draw (k counted from 1, k = IterationCount × q rounded to nearest, ties
// to even) times 100.
double Percentile(std::span<const double> sorted, long double q) {
    const long long k = std::llrint(static_cast<long double>(IterationCount) * q);
    return static_cast<double>(static_cast<long double>(sorted[k - 1]) * 100.0L);
}

double Mirrored(double percent) {
    return static_cast<double>(100.0L - percent);
}

}  // namespace

void SummarizeDraws(std::span<double> draws, long double drawSum, AnalysisResult& result) {
    long double p = drawSum / static_cast<long double>(IterationCount) * 100.0L;
    result.Folded = p > kFoldThreshold;
    if (result.Folded)
        p = 100.0L - p;
    result.PointEstimate = p;
    result.PValue = p / 50.0L;

    SortValues(1, IterationCount, draws);
    result.LowerLimit = Percentile(draws, 0.025L);
    result.UpperLimit = Percentile(draws, 0.975L);
    result.LowerLimitOneSided = Percentile(draws, 0.05L);
    result.UpperLimitOneSided = Percentile(draws, 0.95L);

    if (result.Folded) {
        const AnalysisResult unfolded = result;
        result.LowerLimit = Mirrored(unfolded.UpperLimit);
        result.UpperLimit = Mirrored(unfolded.LowerLimit);
        result.LowerLimitOneSided = Mirrored(unfolded.UpperLimitOneSided);
        result.UpperLimitOneSided = Mirrored(unfolded.LowerLimitOneSided);
    }
}

void CaseZScores(const AnalysisInputs& inputs, AnalysisResult& result) {
    result.ZScoreX =
        static_cast<double>((static_cast<long double>(inputs.CaseX) - inputs.MeanX) / inputs.SdX);
    result.ZScoreY =
        static_cast<double>((static_cast<long double>(inputs.CaseY) - inputs.MeanY) / inputs.SdY);
}

}  // namespace talvane
