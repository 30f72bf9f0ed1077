/*
 * Turns the simulated per-draw values into the reported percentage, p value and limits, and
 * computes the case's z scores and effect size. The point estimate comes from the draws' sum. The
 * limits come from four order statistics found by partial selection, which reorders the span it is
 * given. A percentage above 50 is folded to 100 less it, and its limits are mirrored and swapped
 * to match; OneSidedEffectSizeEnd accounts for that when it picks an end of the Z-DCC interval.
 */
#include "analysis/summarize_draws.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "extended/extended_real.h"

namespace talvane {

namespace {

// Only percentages strictly above 50 are folded; exactly 50 stays and gives a p value of 1.
constexpr ExtendedReal kFoldThreshold = 50.0_ext;

// k = IterationCount × q rounded to nearest, ties to even: the rank (from 1) of the draw
// that gives the q limit.
std::size_t Rank(ExtendedReal q) {
    return static_cast<std::size_t>(Llrint(static_cast<ExtendedReal>(IterationCount) * q));
}

// The draw of rank k (from 1) times 100.
double Percent(double draw) {
    return static_cast<double>(static_cast<ExtendedReal>(draw) * 100.0_ext);
}

double Mirrored(double percent) {
    return static_cast<double>(100.0_ext - percent);
}

}  // namespace

// Only four ranks are read, so each is selected rather than the whole sorted: every selection
// leaves the smaller values before its rank and the larger after it, so the next rank up is
// selected among those after. A rank holds the same value as in a full sort.
std::array<double, 4> SelectLimitRanks(std::span<double> values) {
    // With 100,000 draws, 100,000 × 0.025 rounds to rank 2500, the 2500th smallest draw. The ranks
    // rise, which the selection loop relies on.
    const std::size_t ranks[4] = {Rank(ExtendedConstant(0.025L, 0xcccccccccccccccd, 0x3ff9)),
                                   Rank(ExtendedConstant(0.05L, 0xcccccccccccccccd, 0x3ffa)),
                                   Rank(ExtendedConstant(0.95L, 0xf333333333333333, 0x3ffe)),
                                   Rank(ExtendedConstant(0.975L, 0xf99999999999999a, 0x3ffe))};
    std::array<double, 4> selected{};
    auto from = values.begin();
    for (int i = 0; i < 4; ++i) {
        const auto at = values.begin() + static_cast<std::ptrdiff_t>(ranks[i] - 1);
        // Selecting only within [from, end) is enough: every value before from is no larger than
        // any value after it, so the rank still lands on its sorted value.
        std::nth_element(from, at, values.end());
        selected[static_cast<std::size_t>(i)] = *at;
        from = at + 1;
    }
    return selected;
}

FoldedPercent FoldedPercentOfDrawSum(ExtendedReal drawSum, std::int32_t iterations) {
    FoldedPercent f;
    // For example, a draw sum of 96,880 over 100,000 iterations gives 96.88, which is folded to
    // 3.12; the p value is then 3.12 / 50 = 0.0624.
    f.percent = drawSum / static_cast<ExtendedReal>(iterations) * 100.0_ext;
    f.folded = f.percent > kFoldThreshold;
    if (f.folded)
        f.percent = 100.0_ext - f.percent;
    return f;
}

void SummarizeDraws(std::span<double> draws, ExtendedReal drawSum, AnalysisResult& result) {
    const FoldedPercent p = FoldedPercentOfDrawSum(drawSum, IterationCount);
    result.Folded = p.folded;
    result.PointEstimate = p.percent;
    result.PValue = p.percent / 50.0_ext;

    const std::array<double, 4> selected = SelectLimitRanks(draws);
    result.LowerLimit = Percent(selected[0]);
    result.LowerLimitOneSided = Percent(selected[1]);
    result.UpperLimitOneSided = Percent(selected[2]);
    result.UpperLimit = Percent(selected[3]);

    // x → 100 − x reverses order, so each folded lower limit comes from the mirrored upper one.
    // For example, unfolded limits of 60 and 80 around 70 become 20 and 40 around the folded 30;
    // the copy keeps the unfolded values readable while they are overwritten.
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
        static_cast<double>((static_cast<ExtendedReal>(inputs.CaseX) - inputs.MeanX) / inputs.SdX);
    result.ZScoreY =
        static_cast<double>((static_cast<ExtendedReal>(inputs.CaseY) - inputs.MeanY) / inputs.SdY);
}

void SummarizeStatistics(std::span<double> statistics, AnalysisResult& result) {
    const std::array<double, 4> selected = SelectLimitRanks(statistics);
    result.ZDccLower = selected[0];
    result.ZDccLowerOneSided = selected[1];
    result.ZDccUpperOneSided = selected[2];
    result.ZDccUpper = selected[3];
}

EffectSizeEnd OneSidedEffectSizeEnd(const AnalysisResult& result, LimitsKind kind) {
    // Not folded, OneSidedLower takes the lower end and OneSidedUpper the upper. Folding mirrors
    // the percentage but not Z-DCC, so each kind takes the opposite end.
    const bool upper = (kind == LimitsKind::OneSidedLower) == result.Folded;
    return {upper, upper ? result.ZDccUpperOneSided : result.ZDccLowerOneSided};
}

double CaseEffectSize(const AnalysisInputs& in, TestKind kind) {
    const ExtendedReal r = in.Correlation;
    if (kind == TestKind::Standardized) {
        const ExtendedReal zx = (static_cast<ExtendedReal>(in.CaseX) - in.MeanX) / in.SdX;
        const ExtendedReal zy = (static_cast<ExtendedReal>(in.CaseY) - in.MeanY) / in.SdY;
        return static_cast<double>((zx - zy) / Sqrt(2.0_ext - 2.0_ext * r));
    }
    const ExtendedReal sdX = in.SdX;
    const ExtendedReal sdY = in.SdY;
    const ExtendedReal difference = static_cast<ExtendedReal>(in.CaseX) - in.CaseY -
                                   (static_cast<ExtendedReal>(in.MeanX) - in.MeanY);
    return static_cast<double>(difference /
                               Sqrt(sdX * sdX + sdY * sdY - 2.0_ext * r * sdX * sdY));
}

}  // namespace talvane
