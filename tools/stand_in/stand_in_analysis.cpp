/*
 * Returns one fixed AnalysisResult for every call, and throws AnalysisError with TooExtremeMessage
 * when the inputs' CaseX equals FailingCaseX. Only the inputs and the trace are read; the other
 * arguments are unnamed and ignored.
 */
#include "stand_in/stand_in_analysis.h"

namespace talvane::stand_in {

AnalysisResult Analysis(const AnalysisInputs& inputs, std::int32_t, ExtendedReal, TestKind,
                        AnalysisTrace* trace, int, Prior) {
    // The comparison is exact, so only a CaseX of exactly 13 fails; 13.0001 gets the fixed
    // results.
    if (inputs.CaseX == FailingCaseX)
        throw AnalysisError(TooExtremeMessage);
    // The README example's results (Bayesian standardized difference test), to double precision.
    AnalysisResult result;
    result.ZScoreX = -0.33333333333333331;
    result.ZScoreY = -1.0;
    result.PointEstimate = ExtendedReal(23.247101153134007);
    result.PValue = ExtendedReal(0.46494202306268015);
    result.Folded = true;
    result.LowerLimit = 11.218123138520212;
    result.UpperLimit = 38.273556590117316;
    result.LowerLimitOneSided = 12.7;
    result.UpperLimitOneSided = 35.6;
    result.ZDcc = 0.7453559924999299;
    result.ZDccLower = 0.29830402598831962;
    result.ZDccUpper = 1.215009513947608;
    result.ZDccLowerOneSided = 0.37;
    result.ZDccUpperOneSided = 1.14;
    // A null trace is allowed and leaves the result unchanged; draws and statistics are filled
    // only when their keep flags are set.
    if (trace != nullptr) {
        trace->drawSum = ExtendedReal(23247.101153134007);
        if (trace->keepDraws)
            trace->draws = {0.25, 0.5};
        if (trace->keepStatistics)
            trace->statistics = {-0.67, 0.0};
    }
    return result;
}

}  // namespace talvane::stand_in
