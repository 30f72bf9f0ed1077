/*
 * Computes the two frequentist tests of the case's difference between tests X and Y from the
 * control sample's summary statistics. The revised standardized test builds its statistic from the
 * case's two z scores and the correlation, then takes its p value from
 * frequentist::StudentTUpperTail. The unstandardized test makes the case's difference score a
 * single-case comparison against controls with mean 0 and the differences' standard deviation, and
 * takes t, both tails and the intervals from frequentist::CompareWithControls.
 */
#include "analysis/difference_tests.h"

#include <cmath>

#include "analysis/deficit_tests.h"
#include "analysis/posterior_simulation.h"

namespace talvane {

RevisedStandardizedDifferenceResult RevisedStandardizedDifferenceTest(const AnalysisInputs& in,
                                                                      std::int32_t n) {
    // A case so far out that the quotient overflows, or becomes NaN, is refused here, before it
    // reaches the quadratic below.
    const double zx = (in.CaseX - in.MeanX) / in.SdX;
    if (!std::isfinite(zx))
        throw AnalysisError(CaseTooFarMessage("X"));
    const double zy = (in.CaseY - in.MeanY) / in.SdY;
    if (!std::isfinite(zy))
        throw AnalysisError(CaseTooFarMessage("Y"));
    const double r = in.Correlation;
    const double count = static_cast<double>(n);
    const double m = static_cast<double>(n - 1);
    const double dz = zx - zy;
    const double a = (1.0 + r) * (1.0 - r * r);
    const double b = (1.0 - r) * (4.0 * m * m + 4.0 * (1.0 + r) * m + (1.0 + r) * (5.0 + r));
    // d is never positive, because dz², count and m² are not negative; with a > 0 for r strictly
    // between −1 and 1, b² − 4ad is at least b², so the root below is real.
    const double d = -2.0 * (dz * dz) * count * (m * m) / (count + 1.0);
    // (−b + √(b² − 4ad)) / (2a) as −2d / (b + √(b² − 4ad)): the same value without the
    // cancellation of −b against the root when the difference is small (b > 0 and d ≤ 0).
    const double squared = -2.0 * d / (b + std::sqrt(b * b - 4.0 * a * d));
    const double magnitude = std::sqrt(squared);
    // Failing isfinite catches both an overflowing square and a NaN.
    if (!std::isfinite(magnitude))
        throw AnalysisError(RevisedStatisticMessage);

    RevisedStandardizedDifferenceResult result;
    // The root gives only the magnitude, so the sign comes back from dz; equal z scores give +0.
    result.Statistic = dz < 0.0 ? -magnitude : magnitude;
    result.DegreesOfFreedom = n - 1;
    const double above = frequentist::StudentTUpperTail(magnitude, m);
    result.PTwoTailed = 2.0 * above;
    result.PercentMoreExtreme = 100.0 * above;
    return result;
}

UnstandardizedDifferenceResult UnstandardizedDifferenceTest(const AnalysisInputs& in,
                                                            std::int32_t n) {
    const double variance =
        in.SdX * in.SdX + in.SdY * in.SdY - 2.0 * in.Correlation * in.SdX * in.SdY;
    // Written as !(variance > 0) so that a NaN variance fails too, along with zero and negative
    // ones.
    if (!(variance > 0.0) || !std::isfinite(variance))
        throw AnalysisError(DifferenceSdMessage);
    const double sd = std::sqrt(variance);
    const double difference = (in.CaseX - in.MeanX) - (in.CaseY - in.MeanY);
    if (!std::isfinite(difference))
        throw AnalysisError(DifferenceTooFarMessage);
    const frequentist::SingleCaseT t = frequentist::CompareWithControls(
        difference, 0.0, sd, n, DifferenceTooFarMessage, "the case's difference");

    UnstandardizedDifferenceResult result;
    result.T = t.T;
    result.DegreesOfFreedom = t.DegreesOfFreedom;
    // Twice the smaller tail: a PBelow of 0.01 gives a two-tailed p of 0.02.
    result.PTwoTailed = 2.0 * std::fmin(t.PBelow, t.PAbove);
    result.PercentBelow = 100.0 * t.PBelow;
    result.ZDcc = t.Z;
    result.IntervalNote = t.IntervalNote;
    // With a note, the interval fields keep their default 0, as the note's wording in the header
    // says.
    if (result.IntervalNote.empty()) {
        result.ZDccLower = t.ZLower;
        result.ZDccUpper = t.ZUpper;
        result.PercentBelowLower = frequentist::PercentOfNormalBelow(t.ZLower);
        result.PercentBelowUpper = frequentist::PercentOfNormalBelow(t.ZUpper);
    }
    return result;
}

}  // namespace talvane
